#!/usr/bin/env bash
# check-install.sh PREFIX VERSION: fails unless PREFIX holds an installed figedit of VERSION:
# the program (which must say that version), its desktop entry, an icon at every size, the
# manual page, the licence and the changelog, each as it should be. Prints one line per check
# and "count: N checks" at the end.
set -euo pipefail

root=${1:?usage: check-install.sh PREFIX VERSION}
version=${2:?usage: check-install.sh PREFIX VERSION}
sizes=(16 22 24 32 48 64 128 256)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

checks=0
failed=0
check() {  # check WHAT COMMAND...: one check, reported whichever way it goes.
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@" >"$out" 2>&1; then
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
    sed 's/^/        /' "$out"
  fi
}

check "the program is bin/figedit, executable" test -f "$root/bin/figedit" -a -x "$root/bin/figedit"
check "the program is linked with SDL2" grep -q "libSDL2" <(readelf -d "$root/bin/figedit" 2>&1)
check "the program says it is version $version" \
  grep -qx "figedit $version" <("$root/bin/figedit" --version 2>&1)
check "the desktop entry is there and valid" \
  desktop-file-validate "$root/share/applications/figedit.desktop"
check "the desktop entry starts figedit" \
  grep -qx -e "Exec=figedit" "$root/share/applications/figedit.desktop"
check "the desktop entry names the icon" \
  grep -qx -e "Icon=figedit" "$root/share/applications/figedit.desktop"
for size in "${sizes[@]}"; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/figedit.png
  check "the icon of $size pixels is a PNG of $size x $size" \
    grep -q "PNG image data, $size x $size," <(file -b "$icon" 2>&1)
done
check "the manual page is compressed" gzip -t "$root/share/man/man1/figedit.1.gz"
check "the manual page renders without warnings" bash -c \
  '[[ -s "$1" ]] && out=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null) &&
   [[ -z "$out" ]] || { echo "$out"; false; }' _ "$root/share/man/man1/figedit.1.gz"
# ... and without warnings or blanks where the Russian would be in the C locale, whose
# terminal has no Cyrillic.
check "the manual page renders without warnings or blanks in the C locale" bash -c \
  'out=$(LC_ALL=C man --warnings -l -Z "$1" 2>&1 >/dev/null) && [[ -z "$out" ]] ||
     { echo "$out" | head -n 5; exit 1; }
   page=$(LC_ALL=C man --nh --nj -l "$1" 2>/dev/null | tr -s " \n" "  ") &&
     ! grep -oE "\(\" *\"" <<<"$page"' _ "$root/share/man/man1/figedit.1.gz"
# In an ASCII locale the Russian messages render as blanks: their English must stand beside
# them, and the sections a new user looks for must be there.
check "the manual page gives the messages' English in the C locale" bash -c \
  'page=$(LC_ALL=C man --nh --nj -l "$1" 2>/dev/null | tr -s " \n" "  ") &&
   for m in "No mouse was found on the computer" "Could not enter graphics mode" "Press any key"; do
     grep -qF "\"$m\"" <<<"$page" || { echo "missing: $m"; exit 1; }
   done' _ "$root/share/man/man1/figedit.1.gz"
check "the manual page has FILES, EXAMPLES and SEE ALSO" bash -c \
  'page=$(LC_ALL=C man -l "$1" 2>/dev/null) &&
   for s in FILES EXAMPLES "SEE ALSO"; do
     grep -qx "$s" <<<"$page" || { echo "no section $s"; exit 1; }
   done' _ "$root/share/man/man1/figedit.1.gz"
check "the manual page is of version $version" bash -c \
  'zcat "$1" | head -n 1 | grep -qF "\"figedit $2\""' _ "$root/share/man/man1/figedit.1.gz" "$version"
check "the licence is there" grep -q "MIT\|Expat" "$root/share/doc/figedit/copyright"
check "the changelog's latest entry is version $version" bash -c \
  'zcat "$1" | head -n 1 | grep -qF "figedit ($2)"' _ "$root/share/doc/figedit/changelog.gz" "$version"

echo "count: $checks checks"
if ((failed)); then
  echo "$failed of $checks install checks failed"
  exit 1
fi
