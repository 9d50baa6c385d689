#!/usr/bin/env bash
# scripts/check-binaries.sh on small checkouts: a large binary at the top (under the name "-"),
# in a folder or added but not committed is found; one in docs/ or tests/recordings/, a large
# text file, a small binary and an untracked one are not.
set -uo pipefail
# Without git (sources from a tarball) there is nothing the check could look at: skipped.
if ! command -v git >/dev/null 2>&1; then
  echo "no git here: skipped"
  exit 77
fi
check=$(cd "$(dirname "$0")/.." && pwd)/scripts/check-binaries.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
cases=0

# tree NAME... : a new checkout in which each NAME (path:kind, kind big|text|small) is tracked.
tree() {
  rm -rf "$work/tree"
  git init -q "$work/tree"
  local spec name kind
  for spec in "$@"; do
    name=${spec%:*}
    kind=${spec##*:}
    mkdir -p "$work/tree/$(dirname -- "$name")"
    case $kind in
      big) head -c $((1024 * 1024 + 1)) /dev/urandom >"$work/tree/$name" ;;
      small) head -c 4096 /dev/urandom >"$work/tree/$name" ;;
      text) yes 'a line of text' | head -c $((3 * 1024 * 1024)) >"$work/tree/$name" ;;
    esac
    git -C "$work/tree" add -- "$name"
  done
}
# expect PASS|FAIL WHAT: the check's verdict on the tree as it is.
expect() {
  cases=$((cases + 1))
  local out rc
  out=$(bash "$check" "$work/tree" 2>&1)
  rc=$?
  if [[ $1 == PASS && $rc != 0 || $1 == FAIL && $rc == 0 ]]; then
    echo "FAIL $2: exit code $rc: $out"
    failed=$((failed + 1))
  fi
}

tree "-:big" "README.md:text"
expect FAIL "a program at the top named -"
tree "app/figedit.exe:big"
expect FAIL "a program in a folder"
tree "docs/picture.png:big" "tests/recordings/long.rec:big" "notes.txt:text" "icon.png:small"
expect PASS "docs/, the kept recordings, large text and a small binary"
head -c $((2 * 1024 * 1024)) /dev/urandom >"$work/tree/untracked.bin"
expect PASS "an untracked binary"
git -C "$work/tree" add untracked.bin
expect FAIL "a binary added but not committed"

echo "binaries check: $((cases - failed)) passed, $failed failed"
((failed == 0))
