#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and editor tests, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the end-to-end tests in a real window, and
# a build of everything but the window adapter with em++ (the browser build's compiler).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test
jobs=$(nproc)

# The browser build's compiler must take everything but the window adapter.
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-wasm -j "$jobs"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFIGEDIT_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE window
