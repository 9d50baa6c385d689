#!/usr/bin/env bash
# Builds the Debian package in build-deb/ with Debian's hardening flags, checks what it holds
# and depends on, checks that those checks catch broken packages, and runs lintian. Needs
# dpkg-dev, lintian, desktop-file-utils, file and man-db (scripts/setup.sh --test).
set -euo pipefail
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# As Debian's own CMake packages are built: build type None, so that dpkg-buildflags alone
# set the optimisation and hardening. Warnings are the build stages' business, not this one's.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=None -DFIGEDIT_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build build-deb -j "$(nproc)"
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

checks=$(grep -oE '^count: [0-9]+' build-deb/check.log | grep -oE '[0-9]+')
faults=$(grep -oE '^count: [0-9]+' build-deb/faults.log | grep -oE '[0-9]+')
echo "count: $((checks + faults)) package checks ($checks on the package, $faults broken packages caught, lintian clean)"
