#!/usr/bin/env bash
# Sets up, builds and starts figedit; its arguments go to the program (figedit --help).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target figedit
exec build/figedit "$@"
