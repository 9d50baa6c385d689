#!/usr/bin/env bash
# Builds figedit in build-deb/ as Debian builds packages, checks what cmake --install puts in
# place and that its desktop entry starts it in a window (on Xvfb), makes the Debian package
# and checks what it holds and depends on, checks that those checks catch broken packages, and
# runs lintian. Needs dpkg-dev, lintian, desktop-file-utils, file, man-db, appstream,
# shared-mime-info, xdg-utils, libfile-mimeinfo-perl, Xvfb, xdotool and
# x11-utils (scripts/setup.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# As Debian's own CMake packages are built: build type None, so that dpkg-buildflags alone
# set the optimisation and hardening. Warnings are the build stages' business, not this one's.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DFIGEDIT_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-deb -j "${JOBS:-$(nproc)}"

# The plain build: no test library looked for, and cmake --install puts everything in place.
echo "--- cmake --install"
if grep -qE '^(GTest|benchmark)_DIR' build-deb/CMakeCache.txt; then
  echo "FAILED  a build without options looked for a test library"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build-deb --prefix "$prefix"
packaging/check-install.sh "$prefix" "$version" | tee build-deb/install.log
# Whatever this shell's umask: folders rwxr-xr-x, nothing writable but by its owner.
loose=$(find "$prefix" -mindepth 1 \( -type d ! -perm 755 \) -o \( -perm /022 \) -printf '%M %P\n')
if [[ -n $loose ]]; then
  echo "FAILED  the install's folders are rwxr-xr-x and no file is writable by others (umask $(umask))"
  sed 's/^/        /' <<<"$loose"
  exit 1
fi
echo "ok      the install's folders are rwxr-xr-x and no file is writable by others (umask $(umask))"
echo "--- started from the desktop entry"
packaging/check-launch.py "$prefix" | tee build-deb/launch.log

rm -f build-deb/*.deb
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/figedit_*.deb)

echo "--- $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

echo "--- contents and dependencies"
packaging/check-deb.sh "$deb" | tee build-deb/check.log
echo "--- broken packages"
packaging/check-deb-faults.sh "$deb" | tee build-deb/faults.log

# The findings listed in the README's Install section, with the reason each is left.
echo "--- lintian"
lintian --fail-on error,warning --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog \
  --info --display-info "$deb"

count() { grep -oE '^count: [0-9]+' "$1" | grep -oE '[0-9]+'; }
installed=$(($(count build-deb/install.log) + $(count build-deb/launch.log) + 1))
checks=$(count build-deb/check.log)
faults=$(count build-deb/faults.log)
echo "count: $((installed + checks + faults)) package checks ($installed on the install," \
  "$checks on the package, $faults broken packages caught; lintian clean)"
