#!/usr/bin/env bash
# Builds the project optimised into build-bench/ and runs every benchmark on generated databases,
# SQLite and a throw-away PostgreSQL server (port QUENLOR_BENCH_PGPORT, else the first free one
# from 55434 up).
# Each benchmark prints its figures and one line "ratio <name> <ours/bare>" per comparison.
# Arguments (e.g. --small, --runs 3) go to every benchmark.
source "$(dirname "$0")/../scripts/common.sh"

QUENLOR_BUILD="$QUENLOR_ROOT/build-bench"
QUENLOR_BUILD_TYPE=Release
quenlor_install_packages "${QUENLOR_BUILD_PACKAGES[@]}" "${QUENLOR_POSTGRES_PACKAGES[@]}"
quenlor_build >/dev/null
quenlor_start_postgres "${QUENLOR_BENCH_PGPORT:-$(quenlor_free_port 55434)}"

work=${QUENLOR_BENCH_DIR:-$(mktemp -d /tmp/quenlor-bench.XXXXXX)}
export QT_QPA_PLATFORM=offscreen QUENLOR_BENCH_DIR="$work"
for bench in "$QUENLOR_BUILD"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@"
done
