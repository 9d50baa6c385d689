#!/usr/bin/env bash
# scripts/check-includes.sh on small trees: includes within the layers pass; one that reaches
# up, one beside its folder's layer, a core folder including a host, one into a folder of no layer and a folder of no layer
# each fail, naming the file and line.
set -uo pipefail

check=$(cd "$(dirname "$0")/.." && pwd)/scripts/check-includes.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
cases=0

# tree NAME FILE=TEXT...: a fresh tree of the files, each holding its text.
tree() {
  rm -rf "${work:?}/$1"
  local spec
  for spec in "${@:2}"; do
    mkdir -p "$work/$1/$(dirname "${spec%%=*}")"
    printf '%b\n' "${spec#*=}" >"$work/$1/${spec%%=*}"
  done
}

# expect NAME RC [TEXT]: the check on the tree ends with RC, its output holding TEXT.
expect() {
  cases=$((cases + 1))
  local out rc
  out=$(bash "$check" "$work/$1" 2>&1)
  rc=$?
  if [[ $rc != "$2" || $out != *"${3:-}"* ]]; then
    echo "FAIL $1: exit code $rc (expected $2), output: $out"
    failed=$((failed + 1))
  fi
}

base=("platform/graph.h=#pragma once" "editor/editor.h=#include \"platform/graph.h\""
  "editor/editor.cpp=#include \"editor/editor.h\"\\n#include \"platform/graph.h\"\\n#include <vector>")
tree clean "${base[@]}" "replay/replayer.cpp=  #  include \"editor/editor.h\"\\n#include \"beside.h\""
expect clean 0 "every include within its layers"

tree up "${base[@]}" "platform/graph.cpp=#include \"platform/graph.h\"\\n#include \"editor/editor.h\""
expect up 1 'platform/graph.cpp:2: includes "editor/editor.h": editor/ lies above platform/'

tree beside "${base[@]}" "mouse/mouse_driver.h=#pragma once" \
  "geometry/hit_test.cpp=#include \"mouse/mouse_driver.h\""
expect beside 1 'geometry/hit_test.cpp:1: includes "mouse/mouse_driver.h": mouse/ lies beside'

tree unknown_target "${base[@]}" "editor/more.cpp=\\n#include \"vendor/lib.h\""
expect unknown_target 1 'editor/more.cpp:2: includes "vendor/lib.h", from vendor/, a folder in no layer'

# The core never includes a host: the window's adapter is wired in by app/ alone.
tree core_host "${base[@]}" "platform/sdl/sdl_platform.h=#include \"editor/editor.h\"" \
  "app/main.cpp=#include \"platform/sdl/sdl_platform.h\"" \
  "figures/figure.cpp=#include \"platform/sdl/sdl_platform.h\""
expect core_host 1 'figures/figure.cpp:1: includes "platform/sdl/sdl_platform.h": platform/sdl/ lies above figures/'

tree new_folder "${base[@]}" "plugins/plugin.cpp=#include \"editor/editor.h\""
expect new_folder 1 "plugins/plugin.cpp: its folder plugins/ has no layer"

tree empty "README.md=nothing to build"
expect empty 2 "no sources"

echo "include layers: $((cases - failed)) passed, $failed failed"
((failed == 0))
