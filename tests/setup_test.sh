#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get, sudo and id on a PATH of their
# own: what it asks apt-get to install, as whom, and what it says when it cannot.
set -uo pipefail

setup=$(cd "$(dirname "$0")/.." && pwd)/scripts/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=0
failed_cases=()

fail() {  # fail CASE WHY
  echo "FAIL $1: $2"
  [[ " ${failed_cases[*]} " == *" $1 "* ]] || failed_cases+=("$1")
}

# run NAME [--installed] [--user] [--sudo] [--no-apt] -- ARGS...: runs setup.sh with the
# stand-ins; their calls go to $work/NAME.calls, its output to $work/NAME.out.
run() {
  local name=$1 installed=0 user=0 sudo=0 apt=1
  cases=$((cases + 1))
  shift
  while [[ $1 != -- ]]; do
    case $1 in
      --installed) installed=1 ;;
      --user) user=1 ;;
      --sudo) sudo=1 ;;
      --no-apt) apt=0 ;;
    esac
    shift
  done
  shift
  local bin=$work/$name.bin calls=$work/$name.calls
  mkdir -p "$bin"
  : >"$calls"
  for tool in bash grep env cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
  if ((installed)); then
    printf '#!/bin/bash\necho -n "install ok installed"\n' >"$bin/dpkg-query"
  else
    printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
  fi
  printf '#!/bin/bash\necho %s\n' "$((user ? 1000 : 0))" >"$bin/id"
  if ((apt)); then
    printf '#!/bin/bash\necho "apt-get $*" >>%q\n' "$calls" >"$bin/apt-get"
  fi
  if ((sudo)); then
    printf '#!/bin/bash\necho "sudo $1" >>%q\nexec "$@"\n' "$calls" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  PATH=$bin "$bin/bash" "$setup" "$@" >"$work/$name.out" 2>&1
  echo $? >"$work/$name.rc"
}

expect() {  # expect NAME RC: the exit code
  local rc
  rc=$(cat "$work/$1.rc")
  [[ $rc == "$2" ]] || fail "$1" "exit code $rc, expected $2; output: $(cat "$work/$1.out")"
}
installs() {  # installs NAME PATTERN: the install call matches the extended regex
  grep -qE "apt-get .*install .*$2" "$work/$1.calls" || fail "$1" "no install of $2 in: $(cat "$work/$1.calls")"
}
no_install_of() {
  ! grep -qE "apt-get .*install .*$2" "$work/$1.calls" || fail "$1" "installs $2: $(cat "$work/$1.calls")"
}

run running -- ; expect running 0
installs running "cmake make g\+\+ libsdl2-dev libpng-dev$"
for p in googletest libgtest-dev libbenchmark-dev xvfb emscripten lintian; do no_install_of running " $p( |$)"; done
grep -q '^sudo' "$work/running.calls" && fail running "root ran sudo"

run testing -- --test; expect testing 0
for p in libsdl2-dev googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool emscripten dpkg-dev lintian; do
  installs testing " $p( |$)"
done

run quick -- --quick; expect quick 0
installs quick "libpng-dev googletest libgtest-dev libgmock-dev$"
for p in libbenchmark-dev xvfb emscripten lintian; do no_install_of quick " $p( |$)"; done

run installed --installed -- --test; expect installed 0
[[ -s $work/installed.calls ]] && fail installed "called apt-get though all is installed: $(cat "$work/installed.calls")"

run with_sudo --user --sudo -- ; expect with_sudo 0
grep -q '^sudo apt-get' "$work/with_sudo.calls" || fail with_sudo "apt-get not through sudo: $(cat "$work/with_sudo.calls")"
installs with_sudo "libsdl2-dev"

run no_sudo --user -- ; expect no_sudo 1
[[ -s $work/no_sudo.calls ]] && fail no_sudo "called apt-get without root: $(cat "$work/no_sudo.calls")"
grep -q "root or sudo" "$work/no_sudo.out" || fail no_sudo "does not say root or sudo is needed"
grep -q "cmake make g++ libsdl2-dev libpng-dev" "$work/no_sudo.out" || fail no_sudo "does not name the packages"

run no_apt --no-apt -- ; expect no_apt 1
grep -q "libsdl2-dev" "$work/no_apt.out" || fail no_apt "does not name the packages"

run bad_argument -- --tests; expect bad_argument 64
[[ -s $work/bad_argument.calls ]] && fail bad_argument "called apt-get"

echo "setup: $((cases - ${#failed_cases[@]})) passed, ${#failed_cases[@]} failed"
((${#failed_cases[@]} == 0))
