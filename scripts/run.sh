#!/usr/bin/env bash
# Sets up, builds and starts figedit; its arguments go to the program (figedit --help). The
# build happens in the checkout, but the program starts in the folder this was started from,
# so that F12's screenshots and the files its arguments name are where the user is.
set -euo pipefail
here=$PWD
checkout=$(cd "$(dirname "$0")/.." && pwd)
cd "$checkout"

FIGEDIT_SETUP_RERUN=$0 scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The program, and with it all that cmake --install puts in place.
cmake --build build -j "${JOBS:-$(nproc)}" --target figedit
cd "$here"
exec "$checkout/build/figedit" "$@"
