#!/usr/bin/env bash
# check-deb.sh PACKAGE.deb: fails unless the package depends on SDL2 and installs under /usr
# all that check-install.sh looks for, of the package's version. Prints one line per check
# and "count: N checks" at the end.
set -euo pipefail

deb=${1:?usage: check-deb.sh PACKAGE.deb}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -x "$deb" "$work/root"
if grep -q "libsdl2-2.0-0" <(dpkg-deb -f "$deb" Depends); then
  echo "ok      Depends names libsdl2"
  status=0
else
  echo "FAILED  Depends names libsdl2"
  echo "        Depends: $(dpkg-deb -f "$deb" Depends)"
  status=1
fi
"$here/check-install.sh" "$work/root/usr" "$(dpkg-deb -f "$deb" Version)" >"$work/log" || status=1
grep -v '^count: ' "$work/log"
echo "count: $(($(grep -oE '^count: [0-9]+' "$work/log" | grep -oE '[0-9]+') + 1)) checks"
exit "$status"
