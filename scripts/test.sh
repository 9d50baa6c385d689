#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and editor tests, the end-to-end tests in a
# real window, the browser page (built with em++) in headless Chromium, the same suite,
# window tests included, under AddressSanitizer and UndefinedBehaviorSanitizer, a short run
# of each fuzzer, the Debian package with its checks, and scripts/run.sh with an install after
# it. This full run is what CI runs.
# Every stage runs even when an earlier one failed; the run ends on one summary of them all
# and fails when any stage did.
#
#   scripts/test.sh                  every stage, as CI runs it
#   scripts/test.sh --quick          the build and the unit and editor tests only
#   scripts/test.sh --stage NAME     one stage (repeatable), with the build it needs
#   scripts/test.sh --list [...]     the stages a selection would run, without running them
# JOBS=N sets the build's and CTest's parallel jobs (the number of processors by default).
set -uo pipefail
cd "$(dirname "$0")/.."

# The stages in the order they run: name, then its title in the summary.
stage_names=(wasm build package run unit window windows browser asan-build asan fuzz bench)
declare -A stage_titles=(
  [wasm]="browser build (em++)" [build]="build" [package]="Debian package"
  [run]="run script and install"
  [unit]="unit and editor tests" [window]="window tests" [browser]="browser tests"
  [asan-build]="sanitizer build" [asan]="sanitizer tests" [fuzz]="fuzzers (short run)"
  [bench]="benchmarks (brief run)" [windows]="Windows build (wine)"
)
# What a stage needs to have run before it (the browser tests compare the page's pictures
# with the program's own replay).
declare -A stage_needs=([unit]=build [window]=build [windows]=build [browser]="wasm build"
  [asan]=asan-build)

usage() {
  echo "usage: $0 [--quick | --stage NAME...] [--list]" >&2
  echo "stages: ${stage_names[*]}" >&2
  exit 64
}

# How this run was asked for, for set-up's advice on what to run again.
this_command="$0${*:+ $*}"
declare -A selected=()
list=0
quick=0
while (($#)); do
  case $1 in
    --quick)
      quick=1
      selected[build]=1
      selected[unit]=1
      ;;
    --stage)
      (($# >= 2)) && [[ -n ${stage_titles[$2]+set} ]] || {
        echo "$0: unknown stage '${2:-}'" >&2
        usage
      }
      selected[$2]=1
      shift
      ;;
    --list) list=1 ;;
    *) usage ;;
  esac
  shift
done
if ((${#selected[@]} == 0)); then
  for name in "${stage_names[@]}"; do selected[$name]=1; done
fi
for name in "${!selected[@]}"; do
  for need in ${stage_needs[$name]:-}; do selected[$need]=1; done
done
if ((list)); then
  for name in "${stage_names[@]}"; do
    [[ -z ${selected[$name]:-} ]] || printf '%-11s %s\n' "$name" "${stage_titles[$name]}"
  done
  exit 0
fi

# The quick run needs the compiler and the test libraries only; any other selection may
# need everything the full run does.
if ((quick)) && ((${#selected[@]} == 2)); then
  FIGEDIT_SETUP_RERUN=$this_command scripts/setup.sh --quick || exit 1
else
  FIGEDIT_SETUP_RERUN=$this_command scripts/setup.sh --test || exit 1
fi
jobs=${JOBS:-$(nproc)}
mkdir -p build-logs

summary=()
failures=0

# stage NAME COMMAND...: runs one stage with its output also kept in build-logs/NAME.log.
# Its line in the summary says how long it took. Its count is CTest's "out of N" (the tests CTest skipped, which it counts among those that
# passed, told apart), else the last line of the form "count: N WHAT" it printed, else the
# number of targets a build made.
tests_passed=0
tests_failed=0
tests_skipped=0
stage() {
  local name=${stage_titles[$1]}
  [[ -n ${selected[$1]:-} ]] || return 0
  shift
  local log="build-logs/$name.log"
  echo "=== $name"
  local status=passed started=$SECONDS
  if ! "$@" 2>&1 | tee "$log"; then
    status=FAILED
    failures=$((failures + 1))
  fi
  local count ctest
  ctest=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -n "$ctest" ]]; then
    local failed=${ctest%% *} total=${ctest##* } skipped
    # CTest's list of the tests that did not run, after its last summary line.
    skipped=$(awk '/tests failed out of/ { n = 0 } /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/ { n++ }
                   END { print n + 0 }' "$log")
    tests_passed=$((tests_passed + total - failed - skipped))
    tests_failed=$((tests_failed + failed))
    tests_skipped=$((tests_skipped + skipped))
    count="$total tests"
    ((failed == 0)) || count="$count, $failed failed"
    ((skipped == 0)) || count="$count, $skipped skipped"
  else
    count=$(grep -E '^count: ' "$log" | tail -n 1 | cut -d' ' -f2-)
    if [[ -z "$count" ]]; then
      local targets
      targets=$(grep -c 'Built target' "$log")
      ((targets == 0)) || count="$targets targets built"
    fi
  fi
  summary+=("$(printf '%-28s %-7s %5d s  %s' "$name" "$status" $((SECONDS - started)) "$count")")
}

build_wasm() {
  emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null &&
    cmake --build build-wasm -j "$jobs"
}
# The page in Chromium: playwright-core as the lock file pins it, the page from the em++
# build.
browser_tests() {
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error) || return 1
  local log status
  log=$(mktemp)
  FIGEDIT_PAGE_DIR="$PWD/build-wasm/page" FIGEDIT_PROGRAM="$PWD/build/figedit" \
    node --test --test-reporter=tap tests/browser/ 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  echo "count: $(grep -oE '^# pass [0-9]+' "$log" | grep -oE '[0-9]+$') browser tests"
  rm -f "$log"
  return "$status"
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

# The fuzzers (clang's libFuzzer with ASan and UBSan): each replays its corpus, the kept
# regression inputs included, then fuzzes for a bounded time. New inputs go to a scratch
# folder, so the tree stays as it is; a finding is kept in build-logs/.
fuzz_seconds=15
fuzz_short() {
  cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFIGEDIT_FUZZ=ON -DFIGEDIT_WINDOW=OFF -DFIGEDIT_WERROR=ON >/dev/null &&
    cmake --build build-fuzz -j "$jobs" || return 1
  local total=0 target scratch runs
  for target in editor surface recording; do
    scratch=$(mktemp -d)
    build-fuzz/fuzz/${target}_fuzzer -max_total_time="$fuzz_seconds" -timeout=10 \
      -print_final_stats=1 -artifact_prefix=build-logs/ "$scratch" "fuzz/corpus/$target" \
      >"build-logs/fuzz-$target.log" 2>&1
    local status=$?
    rm -rf "$scratch"
    tail -n 8 "build-logs/fuzz-$target.log"
    ((status == 0)) || return 1
    runs=$(grep -oE 'number_of_executed_units: [0-9]+' "build-logs/fuzz-$target.log" | grep -oE '[0-9]+$')
    total=$((total + ${runs:-0}))
  done
  echo "count: $total fuzzer runs"
}

# The benchmarks, built and run once each, briefly, so they cannot rot; their figures come
# from longer runs (see the README's Performance section).
benchmarks_brief() {
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DFIGEDIT_BENCHMARKS=ON -DFIGEDIT_TESTS=OFF \
    -DFIGEDIT_WINDOW=OFF -DFIGEDIT_WERROR=ON >/dev/null &&
    cmake --build build-bench -j "$jobs" || return 1
  local bench total=0 ran
  for bench in build-bench/bench/*_bench; do
    "$bench" --benchmark_min_time=0.001 | tee "build-logs/$(basename "$bench").log" || return 1
    ran=$(grep -cE '^BM_' "build-logs/$(basename "$bench").log")
    total=$((total + ran))
  done
  echo "count: $total benchmarks"
}

stage wasm build_wasm
stage build build_main
stage package scripts/package.sh
stage run tests/run_script_test.sh
stage unit ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" -LE window
stage window ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs" -L window
# The Windows build under wine, its pictures compared with this build's.
# Bounded, so that a wine that hangs cannot take the whole run's time.
stage windows timeout 1800 scripts/windows-test.sh build/figedit
stage browser browser_tests
stage asan-build build_asan
stage asan ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs"
stage fuzz fuzz_short
stage bench benchmarks_brief

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
if ((failures)); then
  echo "$failures stage(s) failed; their output is in build-logs/"
else
  echo "every stage passed"
fi
# The tests CTest ran, over every stage, on one line.
echo "tests: $tests_passed passed, $tests_failed failed, $tests_skipped skipped"
((failures == 0))
