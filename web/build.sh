#!/usr/bin/env bash
# Builds the browser page with Debian's emscripten into build-wasm/page: index.html, page.js,
# drawing.js, figedit.js, figedit.wasm, the manifest, the icons and the service worker, for any
# static web server.
set -euo pipefail
cd "$(dirname "$0")/.."
emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-wasm -j "$(nproc)" --target figedit_page figedit_page_sw
ls -l build-wasm/page
echo "serve it with: python3 -m http.server --bind 127.0.0.1 -d build-wasm/page 8000"
