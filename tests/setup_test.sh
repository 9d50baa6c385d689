#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get, sudo, id and clang on a PATH of
# their own: what it asks apt-get to install, as whom, and what it says when it cannot.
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

# run NAME [--installed] [--user] [--sudo] [--sudo-refuses] [--no-apt] [--clang VERSION]
#     [--rerun COMMAND] -- ARGS...: runs setup.sh with the stand-ins; their calls go to
# $work/NAME.calls, its output to $work/NAME.out.
run() {
  local name=$1 installed=0 user=0 sudo=0 apt=1 clang="" rerun=""
  cases=$((cases + 1))
  shift
  while [[ $1 != -- ]]; do
    case $1 in
      --installed) installed=1 ;;
      --user) user=1 ;;
      --sudo) sudo=1 ;;
      --sudo-refuses) sudo=2 ;;
      --no-apt) apt=0 ;;
      --clang) clang=$2 && shift ;;
      --rerun) rerun=$2 && shift ;;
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
  # sudo's own -p PROMPT comes first; a sudo that refuses says so as sudo does.
  if ((sudo == 1)); then
    printf '#!/bin/bash\n[[ $1 == -p ]] && shift 2\necho "sudo $1" >>%q\nexec "$@"\n' \
      "$calls" >"$bin/sudo"
  elif ((sudo == 2)); then
    printf '#!/bin/bash\necho "[sudo] password for tester:" >&2\necho "tester is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo"
  fi
  if [[ -n $clang ]]; then
    printf '#!/bin/bash\n[[ $1 == -dumpversion ]] && echo %q\n' "$clang" >"$bin/clang"
  fi
  chmod +x "$bin"/*
  if [[ -n $rerun ]]; then
    PATH=$bin FIGEDIT_SETUP_RERUN=$rerun "$bin/bash" "$setup" "$@" >"$work/$name.out" 2>&1
  else
    PATH=$bin "$bin/bash" "$setup" "$@" >"$work/$name.out" 2>&1
  fi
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
installs running "cmake make g\+\+ libsdl2-dev libpng-dev libgif-dev$"
for p in googletest libgtest-dev libbenchmark-dev xvfb emscripten lintian; do no_install_of running " $p( |$)"; done
grep -q '^sudo' "$work/running.calls" && fail running "root ran sudo"

run testing -- --test; expect testing 0
for p in libsdl2-dev googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool emscripten \
  chromium chromium-sandbox dpkg-dev lintian appstream shared-mime-info xdg-utils \
  libfile-mimeinfo-perl; do
  installs testing " $p( |$)"
done

run quick -- --quick; expect quick 0
installs quick "libgif-dev googletest libgtest-dev libgmock-dev$"
for p in libbenchmark-dev xvfb emscripten lintian; do no_install_of quick " $p( |$)"; done

# The runtime of the clang there is, else of Debian's default clang.
for case in "19.1.7 libclang-rt-19-dev" "14.0.6 libclang-rt-14-dev" "- libclang-rt-dev"; do
  version=${case% *} runtime=${case#* }
  name=clang_${version%%.*}
  name=${name/-/none}
  if [[ $version == - ]]; then run "$name" -- --test; else run "$name" --clang "$version" -- --test; fi
  expect "$name" 0
  installs "$name" " $runtime( |$)"
  no_install_of "$name" " libclang-rt-[0-9-]*dev( |$)(.*)libclang-rt"
done

# Says which packages before sudo asks for a password; after sudo refuses, how to install them
# and which command to run again: the one the user ran.
for case in "direct:" "direct_test:--test" "from_run:scripts/run.sh" "from_test:scripts/test.sh --quick"; do
  name=refused_${case%%:*} rerun=${case#*:}
  if [[ $name == refused_direct* ]]; then
    run "$name" --user --sudo-refuses -- $rerun
    want_rerun="$setup${rerun:+ $rerun}"
  else
    run "$name" --user --sudo-refuses --rerun "$rerun" --
    want_rerun=$rerun
  fi
  expect "$name" 1
  out=$work/$name.out
  list_at=$(grep -n "    cmake make g++ libsdl2-dev libpng-dev libgif-dev" "$out" | head -n 1 | cut -d: -f1)
  prompt_at=$(grep -n "^\[sudo\] password" "$out" | cut -d: -f1)
  [[ -n $list_at && -n $prompt_at ]] && ((list_at < prompt_at)) ||
    fail "$name" "the packages are not named before sudo asks: $(cat "$out")"
  grep -qF "apt-get install cmake make g++ libsdl2-dev libpng-dev libgif-dev" "$out" ||
    fail "$name" "does not say how to install them: $(cat "$out")"
  tail -n 1 "$out" | grep -qxF "then run $want_rerun again." ||
    fail "$name" "does not name '$want_rerun' to run again: $(cat "$out")"
done
run rerun_escaped --user --rerun "$(printf 'scripts/run.sh\e[31m')" --
tail -n 1 "$work/rerun_escaped.out" | grep -q $'\e' && fail rerun_escaped "echoed a control character"

run installed --installed -- --test; expect installed 0
[[ -s $work/installed.calls ]] && fail installed "called apt-get though all is installed: $(cat "$work/installed.calls")"

run with_sudo --user --sudo -- ; expect with_sudo 0
grep -q '^sudo apt-get' "$work/with_sudo.calls" || fail with_sudo "apt-get not through sudo: $(cat "$work/with_sudo.calls")"
installs with_sudo "libsdl2-dev"

run no_sudo --user -- ; expect no_sudo 1
[[ -s $work/no_sudo.calls ]] && fail no_sudo "called apt-get without root: $(cat "$work/no_sudo.calls")"
grep -q "root or sudo" "$work/no_sudo.out" || fail no_sudo "does not say root or sudo is needed"
grep -q "cmake make g++ libsdl2-dev libpng-dev libgif-dev" "$work/no_sudo.out" || fail no_sudo "does not name the packages"

run no_apt --no-apt -- ; expect no_apt 1
grep -q "libsdl2-dev" "$work/no_apt.out" || fail no_apt "does not name the packages"

run bad_argument -- --tests; expect bad_argument 64
[[ -s $work/bad_argument.calls ]] && fail bad_argument "called apt-get"

echo "setup: $((cases - ${#failed_cases[@]})) passed, ${#failed_cases[@]} failed"
((${#failed_cases[@]} == 0))
