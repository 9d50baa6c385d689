#!/usr/bin/env bash
# Sets up, builds and starts figedit.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target figedit
exec build/figedit
