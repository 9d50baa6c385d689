#!/usr/bin/env bash
# check-install.sh PREFIX VERSION: fails unless PREFIX holds an installed figedit of VERSION:
# the program (which must say that version), its desktop entry, an icon at every size, the
# manual page, the licence and the changelog, and what makes the desktop know its drawings
# (the MIME type, the thumbnailer, the AppStream entry, the bash completion), each as it
# should be, and each used as the desktop uses it. Prints one line per check
# and "count: N checks" at the end.
set -euo pipefail

root=${1:?usage: check-install.sh PREFIX VERSION}
version=${2:?usage: check-install.sh PREFIX VERSION}
sizes=(16 22 24 32 48 64 128 256)
out=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$out" "$scratch"' EXIT
# A drawing to show to the desktop's tools, from a recording the tests keep.
recordings=$(cd "$(dirname "$0")/../tests/recordings" && pwd)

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
  grep -qx -e "Exec=figedit %f" "$root/share/applications/figedit.desktop"
check "the desktop entry opens drawings" \
  grep -qx -e "MimeType=application/x-figedit;" "$root/share/applications/figedit.desktop"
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
# The MIME type as a desktop sees it: in a scratch home whose own MIME database holds the
# package's, a drawing is known by its extension and by its first line.
mime_types() {
  local home=$scratch/home
  rm -rf "$home" && mkdir -p "$home/.local/share/mime/packages" &&
    cp "$root/share/mime/packages/figedit.xml" "$home/.local/share/mime/packages/" &&
    update-mime-database "$home/.local/share/mime" &&
    cp "$recordings/editing.rec" "$home/picture.figedit" &&
    cp "$recordings/editing.rec" "$home/unnamed" &&
    printf 'figedit recordings\n' >"$home/notes.txt" || return 1
  local file type want
  for file in picture.figedit:application/x-figedit unnamed:application/x-figedit \
    notes.txt:text/plain; do
    want=${file#*:}
    type=$(env -i HOME="$home" PATH=/usr/bin:/bin XDG_DATA_HOME="$home/.local/share" \
      xdg-mime query filetype "$home/${file%%:*}")
    [[ $type == "$want" ]] || { echo "${file%%:*} is $type, not $want"; return 1; }
  done
}
check "xdg-mime knows drawings by their extension and their first line" mime_types
# The thumbnailer as a file manager runs it: its Exec with the size, input and output put in,
# without a display, and the PNG it writes of the size asked.
thumbnail() {
  local entry=$root/share/thumbnailers/figedit.thumbnailer command
  grep -qx "MimeType=application/x-figedit;" "$entry" || { echo "no MimeType"; return 1; }
  command=$(sed -n 's/^Exec=//p' "$entry")
  cp "$recordings/editing.rec" "$scratch/drawing.figedit"
  command=${command//%s/128}
  command=${command//%i/$scratch/drawing.figedit}
  command=${command//%o/$scratch/thumbnail.png}
  command=${command//%u/file://$scratch/drawing.figedit}
  # shellcheck disable=SC2086 # the Exec line is split into words, as the desktop splits it
  env -i PATH="$root/bin:/usr/bin:/bin" $command &&
    file -b "$scratch/thumbnail.png" | grep -q "PNG image data, 128 x 96,"
}
check "the thumbnailer writes a 128-pixel PNG of a drawing, without a display" thumbnail
check "the AppStream entry is valid" \
  appstreamcli validate --no-net "$root/share/metainfo/io.github.figedit.metainfo.xml"
check "the AppStream entry is of version $version" \
  grep -qF "<release version=\"$version\"" "$root/share/metainfo/io.github.figedit.metainfo.xml"
completion() {
  local completions=$root/share/bash-completion/completions/figedit
  mkdir -p "$scratch/complete" && touch "$scratch/complete/a.figedit" "$scratch/complete/b.png"
  (cd "$scratch/complete" && bash -c '
    source "$1" || exit 1
    words() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _figedit; echo "${COMPREPLY[*]}"; }
    [[ $(words figedit --co) == --continue ]] || { echo "--co: $(words figedit --co)"; exit 1; }
    [[ $(words figedit --no) == --no-keep ]] || { echo "--no: $(words figedit --no)"; exit 1; }
    [[ $(words figedit "") == a.figedit ]] || { echo "a drawing: $(words figedit "")"; exit 1; }
  ' _ "$completions")
}
check "bash completes the options and drawings' names" completion
check "the licence is there" grep -q "MIT\|Expat" "$root/share/doc/figedit/copyright"
check "the changelog's latest entry is version $version" bash -c \
  'zcat "$1" | head -n 1 | grep -qF "figedit ($2)"' _ "$root/share/doc/figedit/changelog.gz" "$version"

echo "count: $checks checks"
if ((failed)); then
  echo "$failed of $checks install checks failed"
  exit 1
fi
