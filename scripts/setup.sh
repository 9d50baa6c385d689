#!/usr/bin/env bash
# Installs what building, running and testing figedit needs, from Debian's packages.
# Packages already present are not fetched again.
set -euo pipefail

packages=(cmake make g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libsdl2-dev)
if [[ "${1:-}" == "--test" ]]; then
  # The end-to-end tests drive the real window on a virtual X server (xdotool types and
  # clicks, xwd from x11-apps reads the window) in python3; locales lets them make a code
  # page 866 locale for the console's messages.
  packages+=(xvfb xdotool x11-apps x11-utils procps python3 locales)
  # The shared code must also build for the browser.
  packages+=(emscripten)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi
