#!/usr/bin/env bash
# Runs scripts/layers.sh on small trees of its own: a wrong include must fail naming the file and
# the line, a clean tree must pass, and a tree it cannot read must not pass.
#
#   tests/scripts/layers_check.sh PATH/TO/layers.sh
set -euo pipefail

layers=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The order of a small program: base at the bottom, left and right beside each other on it,
# top on both.
order=(base:base: left:left:base right:right:base top:top,tools:left,right)

source_file() { # path, then its lines
    mkdir -p "$(dirname "$work/$1")"
    local path=$work/$1
    shift
    printf '%s\n' "$@" >"$path"
}

# expect NAME STATUS TEXT SRC_DIR: layers.sh on SRC_DIR exits with STATUS and prints TEXT.
expect() {
    local name=$1 want=$2 text=$3 tree=$4 got=0 output
    output=$(bash "$layers" "$tree" "${order[@]}" 2>&1) || got=$?
    if [ "$got" -ne "$want" ] || [[ $output != *"$text"* ]]; then
        echo "FAIL $name: wanted status $want and \"$text\", got status $got:"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "PASS $name"
    fi
}

source_file clean/base/core.h '#pragma once' '#include <QString>'
source_file clean/base/core.cpp '#include "base/core.h"' '#include "local.h"'
source_file clean/left/view.cpp '#include "left/view.h"' '  #  include "base/core.h"'
source_file clean/top/main.cpp '#include "left/view.h"' '#include "right/data.h"' \
    '#include "base/core.h"'
source_file clean/tools/tool.cpp '#include "top/main.h"'
expect "clean tree" 0 "" "$work/clean"

cp -r "$work/clean" "$work/up"
source_file up/base/deep/low.cpp '#include "base/core.h"' '' '#include "left/view.h"'
expect "lower folder includes a higher one" 1 \
    "src/base/deep/low.cpp:3: base includes left, which is not below it" "$work/up"

cp -r "$work/clean" "$work/beside"
source_file beside/right/data.cpp '// the data' '#include "left/view.h"'
expect "folder includes the one beside it" 1 \
    "src/right/data.cpp:2: right includes left, which is not below it" "$work/beside"

cp -r "$work/clean" "$work/stray"
source_file stray/extra/thing.cpp '#include "base/core.h"'
expect "folder in no layer" 1 "src/extra/thing.cpp: folder extra is in no layer" "$work/stray"

cp -r "$work/clean" "$work/unknown"
source_file unknown/left/more.cpp '#include "elsewhere/x.h"'
expect "include of a folder in no layer" 1 \
    "src/left/more.cpp:1: left includes elsewhere, which is in no layer" "$work/unknown"

expect "missing tree" 2 "is no folder" "$work/none"
mkdir -p "$work/empty/base"
expect "tree without sources" 2 "no source under" "$work/empty"

cp -r "$work/clean" "$work/dangling"
ln -s "$work/none/gone.h" "$work/dangling/left/gone.h"
expect "unreadable file" 2 "cannot read src/left/gone.h" "$work/dangling"

[ "$failures" -eq 0 ]
