#!/usr/bin/env bash
# Builds what the Windows cross-build links, once, into a cache folder: SDL2, libpng and giflib
# from their Debian source packages and GoogleTest from /usr/src/googletest, static, with Debian's
# mingw-w64 (zlib comes built, from libz-mingw-w64-dev). The cache is built again only when
# one of their versions, the compiler's or this script changes.
#
#   scripts/windows-deps.sh [CACHE]      CACHE defaults to build-win-deps; prints its prefix
#
# The sources come through apt with a configuration of its own under CACHE (the machine's
# apt set-up is not touched): the deb-src twins of the machine's Debian entries, signed by
# the same keys, so apt checks each file against the archive's signed index.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cache=$(realpath -m "${1:-build-win-deps}")
prefix=$cache/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${JOBS:-6}

# The versions the cache is made of, from the machine's package lists: no network needed to
# see that it is still good.
candidate() {
  apt-cache policy "$1" | awk '/Candidate:/ { print $2 }'
}
installed() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null
}
key="sdl2 $(candidate libsdl2-dev)
png $(candidate libpng-dev)
gif $(candidate libgif-dev)
googletest $(installed googletest)
zlib $(installed libz-mingw-w64-dev)
compiler $(installed g++-mingw-w64-x86-64-posix)
script $(sha256sum "$0" "$toolchain" | cut -c1-16 | tr '\n' ' ')"
if [[ -f $cache/stamp ]] && [[ "$(cat "$cache/stamp")" == "$key" ]]; then
  echo "$prefix"
  exit 0
fi

echo "building the Windows dependencies into $cache" >&2
rm -rf "$cache"
mkdir -p "$cache/apt/sources.list.d" "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial" \
  "$cache/src" "$prefix"

# deb-src entries for the Debian archives the machine uses, in either of apt's formats.
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /debian/ && /(^|\n)Types:[^\n]*deb/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
         }' "$f"
  done
} >"$cache/apt/sources.list.d/debian-src.sources"
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    grep -E '^deb[[:space:]].*debian' "$f" | sed -E 's/^deb[[:space:]]/deb-src /' || true
  done
} >"$cache/apt/sources.list.d/debian-src.list"

apt_private=(-o Dir::Etc::SourceList=/dev/null
  -o Dir::Etc::SourceParts="$cache/apt/sources.list.d"
  -o Dir::State::Lists="$cache/apt/lists"
  -o Dir::Cache="$cache/apt/cache"
  -o Debug::NoLocking=1
  -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" -q update >&2
# The newest version of each that the archive serves, unpacked into the source folder. A
# mirror may lack the newest files of an index (an update not copied yet): then the one before.
fetch_source() {
  local versions v
  versions=$(apt-cache "${apt_private[@]}" showsrc "$1" | awk '/^Version:/ { print $2 }' |
    sort -u -r -V)
  for v in $versions; do
    if (cd "$cache/src" && apt-get "${apt_private[@]}" -q source "$1=$v" >&2); then
      echo "$1 $v" >>"$cache/versions"
      return 0
    fi
    echo "$0: $1 $v could not be fetched; trying an older version" >&2
  done
  echo "$0: no source of $1 could be fetched" >&2
  return 1
}
fetch_source libsdl2
fetch_source libpng1.6
fetch_source giflib

build() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$cache/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$cache/build-$name" -j "$jobs" >&2
  cmake --install "$cache/build-$name" >&2
}
one_folder() {
  local found=("$cache"/src/$1-*/)
  [[ -d ${found[0]} ]] || {
    echo "$0: no unpacked source for $1 in $cache/src" >&2
    exit 1
  }
  echo "${found[0]%/}"
}

export FIGEDIT_WINDOWS_DEPS=$prefix
build sdl2 "$(one_folder libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_TESTS=OFF
build png "$(one_folder libpng1.6)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
build googletest /usr/src/googletest -Dgtest_force_shared_crt=ON

# giflib is built by its Makefile, for the build machine: its library's few C files are
# compiled here instead, and the header goes beside them.
gif_source=$(one_folder giflib)
mkdir -p "$cache/build-gif" "$prefix/include" "$prefix/lib"
gif_objects=()
for part in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
  x86_64-w64-mingw32-gcc-posix -O2 -c "$gif_source/$part.c" -o "$cache/build-gif/$part.o" >&2
  gif_objects+=("$cache/build-gif/$part.o")
done
rm -f "$prefix/lib/libgif.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libgif.a" "${gif_objects[@]}"
cp "$gif_source/gif_lib.h" "$prefix/include/"

printf '%s\n' "$key" >"$cache/stamp"
echo "$prefix"
