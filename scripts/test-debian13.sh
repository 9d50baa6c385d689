#!/usr/bin/env bash
# Builds and tests figedit on Debian 13 (trixie) from nothing, as a new user there would: makes
# a fresh trixie root with mmdebstrap from Debian's mirror, copies the sources in, and inside
# it runs scripts/setup.sh --test (everything the test command installs), the plain build,
# the -DFIGEDIT_WERROR=ON build with the tests, the tests that need no display (the replays
# of tests/recordings among them), the plain build's replays against their pictures, and the
# fuzzers built with clang. Each step says how long it took.
# With --user it runs instead what the README tells a developer to, as one would: a normal
# user with sudo and a umask of 0002 runs scripts/test.sh --quick, then scripts/test.sh (every
# stage, each timed in its summary), installing what they need through sudo.
#
#   scripts/test-debian13.sh [--user]   # as root, on a Debian machine that reaches the mirror
#   JOBS=6 MIRROR=http://deb.debian.org/debian scripts/test-debian13.sh
#
# It takes several minutes, most of them downloading packages, so scripts/test.sh leaves it
# out. The root lives in build-debian13/ while it runs and is removed at the end; KEEP=1
# keeps it (build-debian13/root) to look into.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
mirror=${MIRROR:-http://deb.debian.org/debian}
jobs=${JOBS:-$(nproc)}
as_user=0
case ${1:-} in
  "") ;;
  --user) as_user=1 ;;
  *)
    echo "usage: $0 [--user]" >&2
    exit 64
    ;;
esac

if [[ $(id -u) -ne 0 ]]; then
  echo "$0: making and entering a Debian root needs root (sudo $0)" >&2
  exit 1
fi
for tool in mmdebstrap unshare chroot; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$0: needs $tool (apt-get install mmdebstrap util-linux coreutils)" >&2
    exit 1
  fi
done

work=$source_dir/build-debian13
root=$work/root
# The root's mounts live in a mount namespace of their own (below) and end with it, so what
# is removed here is the root's own files only.
cleanup() { [[ ${KEEP:-0} == 1 ]] || rm -rf --one-file-system "$work"; }
trap cleanup EXIT
rm -rf --one-file-system "$work"
mkdir -p "$work"

started=$SECONDS
step_started=$SECONDS
step() {
  echo "--- $1 ($((SECONDS - step_started)) s)"
  step_started=$SECONDS
}

# sudo and useradd for the user's run: what a developer's machine has beyond apt.
extra=()
((as_user == 0)) || extra=(--include=sudo,passwd)
mmdebstrap --variant=apt "${extra[@]}" trixie "$root" "$mirror"
step "a Debian 13 root made"

# The sources as a checkout has them: tracked and new files, no builds.
mkdir -p "$root/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$root/src"
else
  tar --exclude='./build*' -cf - . | tar -C "$root/src" -xf -
fi

# inside COMMAND: runs COMMAND with bash in the root, with /proc, /dev and /sys as a machine
# has them, in a mount namespace that ends with it.
inside() {
  unshare --mount --pid --fork --propagation private bash -c '
    set -e
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    mount -t sysfs sysfs "$1/sys"
    exec chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
      JOBS="$2" bash -c "cd /src && $3"' _ "$root" "$jobs" "$1"
}

inside 'grep PRETTY_NAME /etc/os-release'
if ((as_user)); then
  inside 'useradd -m -s /bin/bash -U dev &&
          echo "dev ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/dev && chmod 440 /etc/sudoers.d/dev &&
          chown -R dev:dev /src'
  as_dev() { inside "sudo -u dev env HOME=/home/dev JOBS=\$JOBS bash -c 'umask 0002 && $1'"; }
  # Both run, whichever way the first goes; the summaries say what failed.
  failed=0
  as_dev 'scripts/test.sh --quick' || failed=$((failed + 1))
  step "scripts/test.sh --quick as a user (with its set-up)"
  as_dev 'scripts/test.sh' || failed=$((failed + 1))
  step "scripts/test.sh as a user"
  echo "Debian 13, as a user: $((2 - failed)) of 2 commands passed in $((SECONDS - started)) s"
  exit $((failed == 0 ? 0 : 1))
fi
inside 'scripts/setup.sh --test'
step "scripts/setup.sh --test"
inside 'cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Release && cmake --build build-plain -j "$JOBS"'
step "the plain build"
inside 'cmake -S . -B build -DFIGEDIT_TESTS=ON -DFIGEDIT_WERROR=ON && cmake --build build -j "$JOBS"'
step "the -DFIGEDIT_WERROR=ON build"
inside 'ctest --test-dir build --no-tests=error --output-on-failure -j "$JOBS" -LE window'
step "the tests without a display, the replays among them"
inside 'for rec in tests/recordings/*.rec; do
          build-plain/figedit --replay "$rec" --png /tmp/out.png &&
            cmp /tmp/out.png "${rec%.rec}.png" && echo "same picture: $rec" || exit 1
        done'
step "the plain build's replays against their pictures"
# The fuzzers: clang with the runtime libraries setup.sh chose for it, each fuzzer replaying
# its corpus once.
inside 'cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DFIGEDIT_FUZZ=ON -DFIGEDIT_WINDOW=OFF \
          -DFIGEDIT_WERROR=ON >/dev/null && cmake --build build-fuzz -j "$JOBS" &&
        clang++ --version | head -n 1 &&
        for target in editor surface; do
          build-fuzz/fuzz/${target}_fuzzer -runs=0 "fuzz/corpus/$target" 2>&1 | tail -n 1
          test "${PIPESTATUS[0]}" = 0 || exit 1
        done'
step "the fuzzers built with clang and run on their corpora"
echo "Debian 13: every step passed in $((SECONDS - started)) s"
