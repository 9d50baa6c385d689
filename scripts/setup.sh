#!/usr/bin/env bash
# Installs from Debian's packages what figedit needs: to build and run it by default, with
# --quick also the test libraries of the quick test run (scripts/test.sh --quick), and with
# --test everything the full test command uses. Packages already present are not fetched again.
# Names the missing packages first, then runs apt-get as root, or through sudo when not root;
# when neither can install them it says how to and exits with 1. The script that called this
# one may name itself in FIGEDIT_SETUP_RERUN, so the advice says to run that again.
set -euo pipefail

# Building and running: a C++20 compiler, CMake, SDL2 for the window, libpng for pictures,
# giflib for the animated GIF of a replay.
run_packages=(cmake make g++ libsdl2-dev libpng-dev libgif-dev)

# The unit and editor tests, on top of running.
unit_test_packages=(googletest libgtest-dev libgmock-dev)

# The rest of testing. Add a package to the line of the stage that needs it.
test_packages=(
  libbenchmark-dev                      # benchmarks
  # The end-to-end tests drive the real window on a virtual X server (xdotool types and
  # clicks, xwd from x11-apps reads the window) in python3; locales lets them make a code
  # page 866 locale for the console's messages. xvfb-run, which the Windows stage runs its
  # console checks in, needs xauth.
  xvfb xauth xdotool x11-apps x11-utils procps python3 locales
  openbox                               # a window manager, for the full-screen test
  emscripten                            # the shared code must also build for the browser
  # The page's tests, driven by playwright-core from npm; Chromium's sandbox helper, without
  # which it does not start for a user who is not root.
  chromium chromium-sandbox
  clang                                 # fuzzers: libFuzzer, ASan and UBSan of clang (with its
                                        # runtime, below)
  # The Debian package: dpkg-shlibdeps finds its dependencies, CPack needs file to make it,
  # lintian checks it, and its desktop entry, icons and manual page are checked; so are its
  # AppStream entry and its MIME type, through xdg-mime (which asks mimetype) in a scratch
  # MIME database.
  dpkg-dev lintian desktop-file-utils file man-db
  appstream shared-mime-info xdg-utils libfile-mimeinfo-perl
  # The Windows build: mingw-w64 with POSIX threads, zlib built for it, wine to run its tests
  # and program, NSIS for its installer, zip for its zip; dpkg-dev (above) unpacks the
  # dependencies' Debian sources.
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis zip unzip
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
    # The runtime libraries of the clang that builds the fuzzers: of the installed one, whose
    # version names them (libclang-rt-14-dev on Debian 12, -19- on Debian 13), else those of
    # the distribution's default clang, the one the clang package above brings.
    if command -v clang >/dev/null 2>&1 && version=$(clang -dumpversion 2>/dev/null) &&
      [[ $version =~ ^[0-9]+ ]]; then
      packages+=("libclang-rt-${BASH_REMATCH[0]}-dev")
    else
      packages+=(libclang-rt-dev)
    fi
    ;;
  *) usage ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]})) || exit 0

# What to run again once the packages are in: the caller's command, printable characters only.
rerun=${FIGEDIT_SETUP_RERUN:-"$0${1:+ $1}"}
rerun=${rerun//[^[:print:]]/}
by_hand() {
  echo "Install them as root, or ask whoever looks after this machine to:" >&2
  echo "    apt-get install ${missing[*]}" >&2
  echo "then run $rerun again." >&2
}

echo "figedit needs these Debian packages, which are not installed yet:" >&2
echo "    ${missing[*]}" >&2
if ! command -v apt-get >/dev/null 2>&1; then
  echo "There is no apt-get here: install them, or your system's equivalents, by hand." >&2
  exit 1
fi
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Installing them needs root or sudo, and there is no sudo here." >&2
    by_hand
    exit 1
  fi
  echo "Installing them with sudo apt-get; sudo may ask for your password." >&2
  sudo=(sudo -p "[sudo] password for %p, to install figedit's packages: ")
fi
if ! "${sudo[@]}" apt-get update -q ||
  ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
    install -y -q "${missing[@]}"; then
  echo "The packages were not installed (see above: sudo may have refused, or apt-get failed)." >&2
  by_hand
  exit 1
fi
