#!/usr/bin/env bash
# The Windows build, tested under wine: cross-builds figedit with mingw-w64 (the dependencies
# come from scripts/windows-deps.sh's cache), runs the unit and editor tests under wine,
# replays the kept recordings with figedit.exe and with the Linux build and compares the
# pictures byte for byte (and the page's code, em++ under node, pixel for pixel), drives the window under wine on Xvfb with openbox, and makes the zip
# and the 64-bit installer, installs it silently, replays with the installed program and
# uninstalls it. Prints "count: N Windows checks" at the end.
#
#   scripts/windows-test.sh LINUX_FIGEDIT       (the Linux build's program, build/figedit)
#
# Needs what scripts/setup.sh --test installs. Everything wine writes stays in a prefix of
# its own under build-win-deps/; nothing goes into the home folder.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=$(realpath "${1:?usage: $0 LINUX_FIGEDIT}")
jobs=${JOBS:-6}
# The stage's own environment, whatever the caller's: no display but the virtual X servers the
# window checks start themselves, and a UTF-8 locale, in which wine names its Unix files (in
# a 7-bit one a Cyrillic name has no Unix spelling).
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C.UTF-8

checks=0
failed=0
check() { # check WHAT COMMAND...: one check, reported whichever way it goes.
  local what=$1
  shift
  checks=$((checks + 1))
  local out
  out=$(mktemp)
  if "$@" >"$out" 2>&1; then
    echo "ok      $what"
  else
    failed=$((failed + 1))
    echo "FAILED  $what"
    sed 's/^/        /' "$out" | tail -n 40
  fi
  rm -f "$out"
}
finish() {
  echo "count: $checks Windows checks"
  ((failed == 0)) || {
    echo "$failed of $checks Windows checks failed"
    exit 1
  }
  exit 0
}
timed() { # timed WHAT COMMAND...: runs it and says how long it took.
  local start=$SECONDS
  "$@"
  local status=$?
  echo "--- $1: $((SECONDS - start)) s"
  return $status
}

echo "--- dependencies"
start=$SECONDS
mkdir -p build-logs
if ! prefix=$(scripts/windows-deps.sh 2>build-logs/windows-deps.log); then
  tail -n 40 build-logs/windows-deps.log
  echo "FAILED  the Windows dependencies could not be built (build-logs/windows-deps.log)"
  checks=1 failed=1
  finish
fi
echo "--- dependencies: $((SECONDS - start)) s ($prefix)"

# wine's own state: a prefix of its own (scripts/wine-run.sh makes it on first use), and one
# wine server kept running for the whole stage, so that the many short test programs do not
# each start and stop one.
export FIGEDIT_WINEPREFIX=$root/build-win-deps/wine
wine_run=$root/scripts/wine-run.sh
# The server first, then wineboot in it, which starts wine's services; test programs started
# while those still start up can fail to start or to end.
mkdir -p "$FIGEDIT_WINEPREFIX"
WINEPREFIX=$FIGEDIT_WINEPREFIX wineserver -p
"$wine_run" wineboot >/dev/null 2>&1
trap 'WINEPREFIX=$FIGEDIT_WINEPREFIX wineserver -k 2>/dev/null' EXIT
# Ended from outside (the test command's time limit): the server goes too.
trap 'exit 124' TERM INT

echo "--- cross-build"
start=$SECONDS
build() {
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DFIGEDIT_TESTS=ON -DFIGEDIT_WERROR=ON &&
    cmake --build build-win -j "$jobs"
}
check "figedit.exe and its tests cross-build with mingw-w64" build
echo "--- cross-build: $((SECONDS - start)) s"
exe=$root/build-win/figedit.exe
[[ -f $exe ]] || finish

imports() {
  x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print tolower($3) }'
}
# Only Windows' own DLLs: no compiler runtime, SDL or libpng beside the program.
only_system_dlls() {
  local dll bad=0
  for dll in $(imports); do
    case $dll in
      advapi32.dll | gdi32.dll | imm32.dll | kernel32.dll | msvcrt.dll | ole32.dll | oleaut32.dll | \
        setupapi.dll | shell32.dll | user32.dll | version.dll | winmm.dll) ;;
      *)
        echo "imports $dll"
        bad=1
        ;;
    esac
  done
  return $bad
}
check "figedit.exe needs no DLL but Windows' own" only_system_dlls
check "figedit.exe is a GUI program" grep -q 'Subsystem.*Windows GUI' \
  <(x86_64-w64-mingw32-objdump -p "$exe")
check "figedit.exe carries a UTF-8 code page manifest, its icon and its version" bash -c '
  strings -a "$1" | grep -q "<activeCodePage.*UTF-8</activeCodePage>" &&
  strings -a "$1" | grep -q "PerMonitorV2" &&
  x86_64-w64-mingw32-objdump -h "$1" | grep -q "\.rsrc" &&
  strings -a -el "$1" | grep -qx "'"$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)"'"
' _ "$exe"
x86_64-w64-mingw32-strip -o "$root/build-win/figedit-stripped.exe" "$exe"
echo "exe: $(stat -c %s "$exe") bytes, stripped (as packaged) $(stat -c %s build-win/figedit-stripped.exe) bytes"

echo "--- unit and editor tests under wine"
start=$SECONDS
# CTest's own summary line is the stage's count of tests.
# A test that wine could not start once (no output, no time) is run again; one that fails
# twice has failed.
ctest --test-dir build-win -LE window -j "$jobs" --timeout 120 --repeat until-pass:2 ||
  failed=$((failed + 1))
echo "--- unit and editor tests: $((SECONDS - start)) s"

echo "--- the kept recordings: figedit.exe under wine and the Linux build, byte for byte"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; WINEPREFIX=$FIGEDIT_WINEPREFIX wineserver -k 2>/dev/null' EXIT
same_picture() { # same_picture RECORDING: the two builds' pictures are the same bytes
  local name
  name=$(basename "$1" .rec)
  "$linux" --replay "$1" --png "$scratch/$name-linux.png" &&
    "$wine_run" "$exe" --replay "$1" --png "$scratch/$name-wine.png" &&
    cmp "$scratch/$name-linux.png" "$scratch/$name-wine.png" &&
    cmp "$scratch/$name-wine.png" "${1%.rec}.png"
}
for recording in tests/recordings/*.rec; do
  check "$(basename "$recording"): the same PNG from both builds and as kept" \
    same_picture "$recording"
done
same_story() { # same_story RECORDING: the two builds' GIFs of it are the same bytes
  local name
  name=$(basename "$1" .rec)
  "$linux" --replay "$1" --gif "$scratch/$name-linux.gif" &&
    "$wine_run" "$exe" --replay "$1" --gif "$scratch/$name-wine.gif" &&
    cmp "$scratch/$name-linux.gif" "$scratch/$name-wine.gif"
}
for recording in tests/recordings/*.rec; do
  check "$(basename "$recording"): the same GIF from both builds" same_story "$recording"
done
# The third build: the page's editor and surface, compiled by em++ and run by node.
echo "--- the kept recordings: the page's code (em++, under node)"
page_replayer() {
  [[ -f build-wasm/CMakeCache.txt ]] ||
    emcmake cmake -S . -B build-wasm -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
  cmake --build build-wasm -j "$jobs" --target figedit_replay_node
}
check "the page's code builds as a node program that replays" page_replayer
page_picture() { # page_picture RECORDING: the page's code draws the kept picture
  local ppm
  ppm="$scratch/$(basename "$1" .rec)-page.ppm"
  node build-wasm/web/replay/figedit_replay_node.js "$1" "$ppm" &&
    python3 tests/e2e/same_picture.py "$ppm" "${1%.rec}.png"
}
for recording in tests/recordings/*.rec; do
  check "$(basename "$recording"): the page's code draws the same pixels" page_picture "$recording"
done
# Names in any script: the program's code page is UTF-8.
cp tests/recordings/editing.rec "$scratch/тест.rec"
check "a recording named in Cyrillic replays (the UTF-8 manifest)" \
  "$wine_run" "$exe" --replay "$scratch/тест.rec" --png "$scratch/тест.png"
check "the command line under wine: --version, and 64 for an unknown option" bash -c '
  "$1" "$2" --version | grep -q "^figedit " && { "$1" "$2" --bogus; test $? -eq 64; }
' _ "$wine_run" "$exe"

# Started from a Command Prompt, a window program is handed no standard handles: what it
# writes must still reach that console. console_parent stands in for the Command Prompt; its
# console needs an X server under wine.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
from_console() { # from_console CODE TEXT... -- ARGS...: figedit.exe ARGS ends with CODE, TEXT shown
  local code=$1 out
  shift
  local want=()
  while [[ $1 != -- ]]; do
    want+=("$1")
    shift
  done
  shift
  out=$(mktemp -p "$scratch")
  xvfb-run -a "$wine_run" "$root/build-win/tests/console_parent.exe" "$(windows_path "$out")" \
    "$(windows_path "$exe")" "$@" || return 1
  cat "$out"
  [[ $(head -n 1 "$out") == "$code" ]] || { echo "exit code not $code"; return 1; }
  local line
  for line in "${want[@]}"; do
    grep -qF -- "$line" "$out" || { echo "not shown: $line"; return 1; }
  done
}
check "from a Command Prompt: --version" from_console 0 "figedit " -- --version
check "from a Command Prompt: --help" from_console 0 "Usage: figedit" "Exit codes:" -- --help
check "from a Command Prompt: a usage error" from_console 64 "figedit: unknown option '--bogus'" \
  "Try 'figedit --help'" -- --bogus
check "from a Command Prompt: a replay's error" from_console 66 \
  "figedit: cannot read the recording" -- --replay "$(windows_path "$scratch/none.rec")"
# No graphics (SDL given a video driver it does not have): the editor's lines in Russian, each
# with its English, the reason, and the key that ends the wait read from the console.
SDL_VIDEODRIVER=none check "from a Command Prompt: the start-up messages and their English" \
  from_console 2 "Не смог войти в графический режим" "(Could not enter graphics mode)" \
  "figedit: no window could be opened" "Нажмите любую клавишу" "(Press any key)" --
# Started from Explorer there is no console at all: the start-up messages, their English and
# the reason show in a message box (its text read from wine's trace of it), whose OK is the key.
from_explorer() {
  local out trace
  out=$(mktemp -p "$scratch")
  trace=$(mktemp -p "$scratch")
  # shellcheck disable=SC2016
  xvfb-run -a bash -c '
    WINEDEBUG=+msgbox SDL_VIDEODRIVER=none "$1" "$2" --detached "$3" "$4" 2>"$5" &
    started=$!
    for _ in $(seq 1 150); do
      box=$(xdotool search --name "^figedit\$" 2>/dev/null | head -n 1)
      [[ -n $box ]] && break
      sleep 0.2
    done
    [[ -n $box ]] && xdotool windowfocus --sync "$box" key Return
    wait "$started"
  ' _ "$wine_run" "$root/build-win/tests/console_parent.exe" "$(windows_path "$out")" \
    "$(windows_path "$exe")" "$trace" || return 1
  grep -a 'msgbox' "$trace"
  [[ $(head -n 1 "$out") == 2 ]] || { echo "exit code not 2: $(cat "$out")"; return 1; }
  # The box's text as wine traces it: UTF-16 past ASCII as \XXXX.
  local line
  for line in '\041d\0435 \0441\043c\043e\0433' "(Could not enter graphics mode)" \
    "figedit: no window could be opened"; do
    grep -a 'msgbox' "$trace" | grep -qF -- "$line" || { echo "not in the box: $line"; return 1; }
  done
}
check "from Explorer: the start-up messages and their English in a message box" from_explorer

echo "--- the window under wine (Xvfb, openbox)"
for scenario in smoke break; do
  check "window under wine: $scenario" timeout 300 python3 tests/e2e/wine_window_test.py \
    "$scenario" "$wine_run" "$exe" "$linux"
done

echo "--- packages"
start=$SECONDS
rm -f build-win/figedit-*-win64.zip build-win/figedit-*-win64.exe
# A figedit and a figedit.exe on one shared drawing: each sees the other's lock.
shared_lock() {
  local folder
  folder=$(mktemp -d)
  local drawing=$folder/shared.fig
  printf 'figedit recording 2\nseed 1\n' >"$drawing"
  build/tests/lock_holder hold "$drawing" 8 &
  local holder=$!
  sleep 1
  "$wine_run" build-win/tests/lock_holder.exe probe "Z:$drawing" || {
    kill "$holder"
    echo "figedit.exe did not see the lock figedit holds"
    return 1
  }
  wait "$holder"
  "$wine_run" build-win/tests/lock_holder.exe hold "Z:$drawing" 8 &
  holder=$!
  local seen=1
  for _ in $(seq 40); do
    if build/tests/lock_holder probe "$drawing" >/dev/null 2>&1; then
      seen=0
      break
    fi
    sleep 0.2
  done
  wait "$holder"
  rm -rf "$folder"
  ((seen == 0)) || echo "figedit did not see the lock figedit.exe holds"
  return "$seen"
}
check "a figedit and a figedit.exe on one drawing see each other's lock" shared_lock

check "cpack makes the zip and the installer" bash -c 'cd build-win && cpack'
zip=$(ls build-win/figedit-*-win64.zip 2>/dev/null)
installer=$(ls build-win/figedit-*-win64.exe 2>/dev/null)
check "the zip holds the program, the licence and the read-me" bash -c '
  unzip -Z1 "$1" | sed "s|^[^/]*/||" | sort | tr "\n" " " | grep -qx "LICENSE.txt README.txt figedit.exe "
' _ "$zip"
check "the installer is a 64-bit Windows program" bash -c 'file "$1" | grep -q "PE32+.*x86-64"' \
  _ "$installer"
drive_c=$FIGEDIT_WINEPREFIX/drive_c
installed="$drive_c/Program Files/figedit"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\figedit'
registered() { "$wine_run" reg query "$uninstall_key" >/dev/null 2>&1; }
classes='HKLM\Software\Classes'
# .figedit is figedit's drawing, which opens with the installed program.
associated() {
  "$wine_run" reg query "$classes\.figedit" /ve 2>/dev/null | grep -q "figedit.drawing" &&
    "$wine_run" reg query "$classes\figedit.drawing\shell\open\command" /ve 2>/dev/null |
    tr -d '\r' | grep -qF '"C:\Program Files\figedit\figedit.exe" "%1"'
}
associated_at_all() {
  "$wine_run" reg query "$classes\.figedit" >/dev/null 2>&1 ||
    "$wine_run" reg query "$classes\figedit.drawing" >/dev/null 2>&1
}
check "a silent install puts the program in Program Files" bash -c '
  "$1" "$2" /S && test -f "$3/figedit.exe" -a -f "$3/Uninstall.exe" -a -f "$3/LICENSE.txt"
' _ "$wine_run" "$installer" "$installed"
check "the install makes a Start-menu entry" bash -c 'ls "$1"/*/figedit.lnk' _ "$start_menu"
check "the install registers its uninstaller" registered
check "the install makes .figedit drawings open with figedit" associated
check "the installed program replays to the kept picture" bash -c '
  "$1" "C:\\Program Files\\figedit\\figedit.exe" --replay "$2" --png "$3/installed.png" &&
    cmp "$3/installed.png" "${2%.rec}.png"
' _ "$wine_run" "$root/tests/recordings/editing.rec" "$scratch"
# The uninstaller copies itself away and runs from there: wait until it has done its work.
uninstalled() {
  "$wine_run" "$installed/Uninstall.exe" /S || return 1
  local i
  for i in $(seq 1 100); do
    [[ -e $installed ]] || break
    sleep 0.2
  done
  ! [[ -e $installed ]] && ! ls "$start_menu"/*/figedit.lnk 2>/dev/null && ! registered &&
    ! associated_at_all
}
check "a silent uninstall takes the program, its entry, its registration and .figedit away" \
  uninstalled
echo "--- packages: $((SECONDS - start)) s"
ls -l "$zip" "$installer"

finish
