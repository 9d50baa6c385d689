#!/usr/bin/env bash
# Checks the folders' layers: a source file includes headers of its own folder and of the
# folders in layers below its own, never of a folder above it or beside it, so that no two
# folders include each other. A folder that holds sources but has no layer below fails the
# check until it is given one. Every include that breaks the rule is named with its line.
#
#   scripts/check-includes.sh [SOURCE_DIR]     (the tree this script is in by default)
set -uo pipefail

# The layers, lowest first. Folders on one line share a layer and include none of each other.
layers=(
  "platform/raster"
  "platform"
  "geometry mouse"
  "figures"
  "figurelist"
  "editor"
  "replay"
  "document"
  # The hosts sit above the whole core, which never includes one; only what wires them in
  # (app/, the page, the tests) does.
  "platform/console platform/headless platform/sdl platform/web"
  "app web web/replay packaging/icon"
  "packaging/windows web/icons"
  "tests/support"
  "tests fuzz bench"
)

root=${1:-$(dirname "$0")/..}
cd "$root" || {
  echo "check-includes: cannot enter $root" >&2
  exit 2
}

declare -A layer=()
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do layer[$folder]=$i; done
done

# The sources: those git knows of in a checkout (build trees left out), else every one found.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.cc' '*.hpp'
  else
    find . -mindepth 1 -type d \( -name 'build*' -o -name '.*' -o -name node_modules \) -prune \
      -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.cc' -o -name '*.hpp' \) \
      -print | sed 's|^\./||'
  fi
}

faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

declare -A unplaced=()
files=0
while IFS= read -r file; do
  [[ -f $file ]] || continue # listed by git, deleted in the tree
  files=$((files + 1))
  folder=.
  [[ $file == */* ]] && folder=${file%/*}
  if [[ -z ${layer[$folder]+set} ]]; then
    [[ -n ${unplaced[$folder]+set} ]] ||
      fault "$file: its folder $folder/ has no layer; give it one in scripts/check-includes.sh"
    unplaced[$folder]=1
    continue
  fi
  own=${layer[$folder]}
  while IFS=: read -r line text; do
    [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    included=${BASH_REMATCH[1]}
    # A header named without a folder is one beside the file.
    [[ $included == */* ]] || continue
    to=${included%/*}
    [[ $to == "$folder" ]] && continue
    if [[ -z ${layer[$to]+set} ]]; then
      fault "$file:$line: includes \"$included\", from $to/, a folder in no layer"
    elif ((layer[$to] > own)); then
      fault "$file:$line: includes \"$included\": $to/ lies above $folder/"
    elif ((layer[$to] == own)); then
      fault "$file:$line: includes \"$included\": $to/ lies beside $folder/, in its layer"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(sources)

if ((files == 0)); then
  echo "check-includes: no sources found under $root" >&2
  exit 2
fi
if ((faults > 0)); then
  echo "check-includes: $faults include(s) against the layers in $files files"
  exit 1
fi
echo "check-includes: $files files, every include within its layers"
