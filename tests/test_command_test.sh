#!/usr/bin/env bash
# scripts/test.sh's choice of stages: which stages a selection runs (with the stages they
# need), and that a selection it cannot use is turned down before anything runs.
set -uo pipefail

test_sh=$(cd "$(dirname "$0")/.." && pwd)/scripts/test.sh
failed=0
cases=0

# selects "ARGS" "STAGES": --list with ARGS names exactly STAGES, in the order they run.
selects() {
  cases=$((cases + 1))
  local got
  # shellcheck disable=SC2086
  got=$(bash "$test_sh" --list $1 | cut -d' ' -f1 | tr '\n' ' ')
  if [[ $got != "$2 " ]]; then
    echo "FAIL '$1': runs '$got', expected '$2 '"
    failed=$((failed + 1))
  fi
}
selects "" "wasm build package run unit window windows browser asan-build asan fuzz bench"
selects "--stage windows" "build windows"
selects "--quick" "build unit"
selects "--stage unit" "build unit"
selects "--stage window --stage package" "build package window"
selects "--stage asan" "asan-build asan"
selects "--stage browser" "wasm build browser"
selects "--stage fuzz" "fuzz"
selects "--quick --stage window" "build unit window"

# turned_down "ARGS": exit code 64 and a message, and nothing run (no setup, no build).
turned_down() {
  cases=$((cases + 1))
  local out rc
  # shellcheck disable=SC2086
  out=$(bash "$test_sh" $1 2>&1)
  rc=$?
  if [[ $rc != 64 || $out != *usage:* || $out == *===* ]]; then
    echo "FAIL '$1': exit code $rc, output: $out"
    failed=$((failed + 1))
  fi
}
turned_down "--stage"
turned_down "--stage nonsense"
turned_down "--fast"
turned_down "--list --stage units"

echo "test command: $((cases - failed)) passed, $failed failed"
((failed == 0))
