#!/usr/bin/env bash
# Builds the project and runs every benchmark on a generated database.
# Each benchmark prints its figures and one line "ratio <name> <ours/bare>" per comparison.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --parallel "$(nproc)" >/dev/null
work=${QUENLOR_BENCH_DIR:-$(mktemp -d /tmp/quenlor-bench.XXXXXX)}
export QT_QPA_PLATFORM=offscreen QUENLOR_BENCH_DIR="$work"
for bench in "$root"/build/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
