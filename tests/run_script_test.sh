#!/usr/bin/env bash
# scripts/run.sh as a new user meets it, in a fresh copy of the sources: it builds and starts
# the program in the user's own folder (so files the program writes land there, not in the
# checkout), and `cmake --install` of that build afterwards puts everything in place.
# Needs what scripts/setup.sh installs, and what packaging/check-install.sh checks with.
set -uo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
checks=0
fail() {
  echo "FAILED  $1"
  failed=$((failed + 1))
}
ok() { echo "ok      $1"; }

# The sources as a checkout would have them: the tracked files and any new ones, no builds.
mkdir "$work/checkout" "$work/user"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$work/checkout" 2>/dev/null)
else
  tar -C "$source_dir" --exclude='./build*' -cf - . | tar -C "$work/checkout" -xf -
fi

# Started from the user's folder with paths relative to it: a replay into a picture needs no
# display and writes where the user is.
cp "$source_dir/tests/recordings/editing.rec" "$work/user/"
checks=$((checks + 1))
if (cd "$work/user" && ../checkout/scripts/run.sh --replay editing.rec --png out.png) \
  >"$work/run.log" 2>&1; then
  if [[ -f $work/user/out.png && ! -e $work/checkout/out.png ]]; then
    ok "run.sh starts figedit in the user's folder"
  else
    fail "run.sh did not start figedit in the user's folder: $(ls "$work/user" "$work/checkout")"
  fi
else
  fail "run.sh failed: $(tail -n 20 "$work/run.log")"
fi

# Installing what run.sh built, into the user's home as the README says.
checks=$((checks + 1))
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/checkout/build/CMakeCache.txt")
if cmake --install "$work/checkout/build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
  ok "cmake --install after run.sh"
  if "$source_dir/packaging/check-install.sh" "$work/prefix" "$version" >"$work/check.log"; then
    count=$(sed -n 's/^count: \([0-9]*\).*/\1/p' "$work/check.log")
    checks=$((checks + count))
    ok "everything installed in place ($count checks)"
  else
    grep -v '^ok' "$work/check.log"
    fail "the install after run.sh is not complete"
  fi
else
  fail "cmake --install after run.sh failed: $(tail -n 5 "$work/install.log")"
fi

echo "count: $checks run and install checks"
((failed == 0))
