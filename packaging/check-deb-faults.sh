#!/usr/bin/env bash
# check-deb-faults.sh PACKAGE.deb: makes broken copies of a good package, one fault each, and
# fails unless check-deb.sh turns every one of them down. Prints "count: N faults caught".
set -euo pipefail

deb=${1:?usage: check-deb-faults.sh PACKAGE.deb}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

share=usr/share
faults=(
  "no program|rm usr/bin/figedit"
  "no desktop entry|rm $share/applications/figedit.desktop"
  "an invalid desktop entry|echo 'Colour=green' >>$share/applications/figedit.desktop"
  "no icon of 48 pixels|rm $share/icons/hicolor/48x48/apps/figedit.png"
  "a 16-pixel icon in the 64-pixel place|cp $share/icons/hicolor/16x16/apps/figedit.png $share/icons/hicolor/64x64/apps/figedit.png"
  "no manual page|rm $share/man/man1/figedit.1.gz"
  "a manual page that is not compressed|gunzip $share/man/man1/figedit.1.gz"
  "no licence|rm $share/doc/figedit/copyright"
  "a changelog of another version|gunzip $share/doc/figedit/changelog.gz && sed -i '1s/(.*)/(0.9)/' $share/doc/figedit/changelog && gzip -9n $share/doc/figedit/changelog"
  "a group-writable folder|chmod 775 $share/doc/figedit"
  "a group-writable manual page|chmod 664 $share/man/man1/figedit.1.gz"
  "a desktop entry that opens no drawing|sed -i 's/^Exec=figedit %f/Exec=figedit/' $share/applications/figedit.desktop"
  "no MIME type|rm $share/mime/packages/figedit.xml"
  "a MIME type without the first line|sed -i '/<magic/,/<\\/magic>/d' $share/mime/packages/figedit.xml"
  "a thumbnailer that writes the whole picture|sed -i 's/--thumbnail %s //' $share/thumbnailers/figedit.thumbnailer"
  "an invalid AppStream entry|sed -i 's/<summary>.*<\\/summary>//' $share/metainfo/io.github.figedit.metainfo.xml"
  "no bash completion|rm $share/bash-completion/completions/figedit"
  "SDL2 missing from Depends|sed -i 's/libsdl2-2.0-0[^,]*, *//; s/, *libsdl2-2.0-0[^,]*//' DEBIAN/control"
  "giflib missing from Depends|sed -i 's/libgif7[^,]*, *//; s/, *libgif7[^,]*//' DEBIAN/control"
)

caught=0
missed=0
for fault in "${faults[@]}"; do
  what=${fault%%|*}
  change=${fault#*|}
  rm -rf "$work/tree"
  dpkg-deb -R "$deb" "$work/tree"
  (cd "$work/tree" && bash -c "$change")
  dpkg-deb --root-owner-group -b "$work/tree" "$work/broken.deb" >/dev/null
  if "$here/check-deb.sh" "$work/broken.deb" >"$work/out" 2>&1; then
    missed=$((missed + 1))
    echo "MISSED  $what"
  else
    caught=$((caught + 1))
    echo "caught  $what: $(grep -m1 '^FAILED' "$work/out" | sed 's/^FAILED  //')"
  fi
done

echo "count: $caught faults caught"
if ((missed)); then
  echo "$missed faulty packages passed the checks"
  exit 1
fi
