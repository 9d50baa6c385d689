#!/usr/bin/env bash
# check-deb.sh PACKAGE.deb: fails unless the package depends on SDL2 and giflib and installs under /usr
# all that check-install.sh looks for, of the package's version. Prints one line per check
# and "count: N checks" at the end.
set -euo pipefail

deb=${1:?usage: check-deb.sh PACKAGE.deb}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -x "$deb" "$work/root"
status=0
for library in libsdl2-2.0-0 libgif7; do
  if grep -q "$library" <(dpkg-deb -f "$deb" Depends); then
    echo "ok      Depends names $library"
  else
    echo "FAILED  Depends names $library"
    echo "        Depends: $(dpkg-deb -f "$deb" Depends)"
    status=1
  fi
done
# The modes the archive itself gives, whatever the umask of whoever packed it: folders and
# the program rwxr-xr-x, every other file rw-r--r--, everything root's.
modes=$(dpkg-deb --contents "$deb" | awk '
  { kind = substr($1, 1, 1); name = $6 }
  kind == "d" && $1 != "drwxr-xr-x" { print "folder " name " is " $1 }
  kind == "-" && name ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print "program " name " is " $1 }
  kind == "-" && name !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print "file " name " is " $1 }
  $2 != "root/root" { print name " belongs to " $2 }')
if [[ -z $modes ]]; then
  echo "ok      folders are rwxr-xr-x, files rw-r--r--, the program rwxr-xr-x, all root's"
else
  echo "FAILED  folders are rwxr-xr-x, files rw-r--r--, the program rwxr-xr-x, all root's"
  sed 's/^/        /' <<<"$modes"
  status=1
fi
"$here/check-install.sh" "$work/root/usr" "$(dpkg-deb -f "$deb" Version)" >"$work/log" || status=1
grep -v '^count: ' "$work/log"
echo "count: $(($(grep -oE '^count: [0-9]+' "$work/log" | grep -oE '[0-9]+') + 2)) checks"
exit "$status"
