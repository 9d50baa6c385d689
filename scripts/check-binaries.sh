#!/usr/bin/env bash
# check-binaries.sh [TREE]: fails when the git checkout at TREE (the sources by default) tracks
# a binary file of more than 1 MiB outside docs/ and the kept recordings (tests/recordings/):
# programs, archives and pictures of that size are build results, not sources. Names each one.
# Exits with 77 (skipped) outside a git checkout.
set -euo pipefail
tree=${1:-$(cd "$(dirname "$0")/.." && pwd)}
limit=$((1024 * 1024))
cd "$tree"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # A copy of the sources without git's records (a tarball): nothing tracked to look at.
  echo "check-binaries.sh: $tree is not a git checkout; skipped" >&2
  exit 77
fi
found=0
checked=0
while IFS= read -r -d '' name; do
  case $name in docs/* | tests/recordings/*) continue ;; esac
  [[ -f $name && ! -L $name ]] || continue
  name=./$name  # "-" is a name here, not standard input
  checked=$((checked + 1))
  size=$(stat -c %s "$name")
  ((size > limit)) || continue
  # grep -I takes a file with a NUL byte (or one not text in the C locale) for binary.
  if ! LC_ALL=C grep -qI "" "$name"; then
    printf "a binary file of %d bytes is tracked: %q\\n" "$size" "${name#./}"
    found=$((found + 1))
  fi
done < <(git ls-files -z)
if ((found)); then
  echo "$found tracked binary file(s) over $limit bytes; build results belong in no commit"
  exit 1
fi
echo "no tracked binary over $limit bytes among $checked files"
