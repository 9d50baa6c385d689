#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and editor tests, the end-to-end tests in a
# real window, the same suite, window tests included, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a build of everything but the window adapter with em++
# (the browser build's compiler).
# Every stage runs even when an earlier one failed; the run ends on one summary of them all
# and fails when any stage did.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test || exit 1
jobs=$(nproc)
mkdir -p build-logs

summary=()
failures=0

# stage NAME COMMAND...: runs one stage with its output also kept in build-logs/NAME.log.
# Its count is CTest's "out of N", or the last line of the form "count: N WHAT" it printed.
stage() {
  local name=$1
  shift
  local log="build-logs/$name.log"
  echo "=== $name"
  local status=passed
  if ! "$@" 2>&1 | tee "$log"; then
    status=FAILED
    failures=$((failures + 1))
  fi
  local count
  count=$(grep -oE 'tests failed out of [0-9]+' "$log" | tail -n 1 | grep -oE '[0-9]+$')
  if [[ -n "$count" ]]; then
    count="$count tests"
  else
    count=$(grep -E '^count: ' "$log" | tail -n 1 | cut -d' ' -f2-)
  fi
  summary+=("$(printf '%-28s %-7s %s' "$name" "$status" "$count")")
}

build_wasm() {
  emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build build-wasm -j "$jobs"
}
build_main() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIGEDIT_TESTS=ON -DFIGEDIT_WERROR=ON &&
    cmake --build build -j "$jobs"
}
build_asan() {
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFIGEDIT_SANITIZE=ON -DFIGEDIT_TESTS=ON \
    -DFIGEDIT_WERROR=ON &&
    cmake --build build-asan -j "$jobs"
}

stage "browser build (em++)" build_wasm
stage "build" build_main
stage "unit and editor tests" ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" -LE window
stage "window tests" ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" -L window
stage "sanitizer build" build_asan
stage "sanitizer tests" ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs"

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if ((failures)); then
  echo "$failures stage(s) failed; their output is in build-logs/"
  exit 1
fi
echo "every stage passed"
