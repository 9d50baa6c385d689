#!/usr/bin/env bash
# Installs from Debian's packages what figedit needs: to build and run it by default, with
# --quick also the test libraries of the quick test run (scripts/test.sh --quick), and with
# --test everything the full test command uses. Packages already present are not fetched again.
# Runs apt-get as root, or through sudo when not root; with neither it prints what to install
# by hand and exits with 1.
set -euo pipefail

# Building and running: a C++20 compiler, CMake, SDL2 for the window, libpng for pictures.
run_packages=(cmake make g++ libsdl2-dev libpng-dev)

# The unit and editor tests, on top of running.
unit_test_packages=(googletest libgtest-dev libgmock-dev)

# The rest of testing. Add a package to the line of the stage that needs it.
test_packages=(
  libbenchmark-dev                      # benchmarks
  # The end-to-end tests drive the real window on a virtual X server (xdotool types and
  # clicks, xwd from x11-apps reads the window) in python3; locales lets them make a code
  # page 866 locale for the console's messages.
  xvfb xdotool x11-apps x11-utils procps python3 locales
  openbox                               # a window manager, for the full-screen test
  emscripten                            # the shared code must also build for the browser
  chromium                              # the page's tests, driven by playwright-core from npm
  clang libclang-rt-14-dev              # fuzzers: libFuzzer, ASan and UBSan of clang 14
  # The Debian package: dpkg-shlibdeps finds its dependencies, lintian checks it, and its
  # desktop entry, icons and manual page are checked.
  dpkg-dev lintian desktop-file-utils file man-db
)

usage() {
  echo "usage: $0 [--quick | --test]" >&2
  exit 64
}

packages=("${run_packages[@]}")
case "${1:-}" in
  "") ;;
  --quick) packages+=("${unit_test_packages[@]}") ;;
  --test)
    packages+=("${unit_test_packages[@]}" "${test_packages[@]}")
    # npm fetches playwright-core; node comes with emscripten, npm is a package of its own
    # unless the installed node brings it.
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "figedit needs these Debian packages, and installing them needs root or sudo:" >&2
    echo "    ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run $0 again." >&2
    exit 1
  fi
fi
if ! command -v apt-get >/dev/null 2>&1; then
  echo "No apt-get here. Install these packages, or your system's equivalents, by hand:" >&2
  echo "    ${missing[*]}" >&2
  exit 1
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q \
  "${missing[@]}"
