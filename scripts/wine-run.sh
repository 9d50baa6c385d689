#!/usr/bin/env bash
# Runs a Windows program under wine in a wine prefix of its own, so that nothing is written
# into the user's home: no menu entries, no file associations, no ~/.wine.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
#
# FIGEDIT_WINEPREFIX names the prefix (build-win-deps/wine by default); it is made on first
# use. The cross-build's tests run through this script (CMAKE_CROSSCOMPILING_EMULATOR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
prefix=${FIGEDIT_WINEPREFIX:-$here/build-win-deps/wine}
mkdir -p "$prefix/home"
export WINEPREFIX=$prefix HOME=$prefix/home
# winemenubuilder writes desktop entries and MIME types into the home; mscoree and mshtml
# would offer to download Mono and Gecko.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEDEBUG=${WINEDEBUG:--all}
# wine spells Windows' file names in the Unix locale's encoding: UTF-8 whatever the caller's
# locale, so that a name in any script has a Unix spelling (a 7-bit locale has none).
export LC_ALL=C.UTF-8
# XDG folders of wine's own: its shell folders are made from them.
export XDG_CONFIG_HOME=$prefix/home/.config XDG_DATA_HOME=$prefix/home/.local/share
# Made once, marked when done: wine writes its own registry files only when its server ends,
# which a server kept running for a whole test stage does not.
ready=$prefix/.figedit-ready
if [[ ! -f $ready ]]; then
  # One set-up at a time: the tests start many programs at once. The lock's descriptor is
  # closed for wine, whose services outlive this script and would hold the lock for good.
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $ready ]]; then
    wine wineboot --init >/dev/null 2>&1 9>&- || true
    touch "$ready"
  fi
  exec 9>&-
fi
exec wine "$@"
