#!/usr/bin/env bash
# Builds Quenlor and runs every test headless, on SQLite and on a throw-away PostgreSQL server.
source "$(dirname "$0")/scripts/common.sh"

quenlor_install_packages "${QUENLOR_BUILD_PACKAGES[@]}" postgresql-15 postgresql-contrib
quenlor_build

pgbin=/usr/lib/postgresql/15/bin
pgdir=$(mktemp -d /tmp/quenlor-pg.XXXXXX)
pgport=${QUENLOR_TEST_PGPORT:-55433}
cleanup() {
    if [ -f "$pgdir/data/postmaster.pid" ]; then
        su postgres -s /bin/sh -c "$pgbin/pg_ctl -D '$pgdir/data' -m immediate stop" >/dev/null 2>&1 || true
    fi
    rm -rf "$pgdir"
}
trap cleanup EXIT
chown postgres "$pgdir"
su postgres -s /bin/sh -c "$pgbin/initdb -D '$pgdir/data' -A trust -U postgres -E UTF8 --locale=C.UTF-8" >"$pgdir/initdb.log" 2>&1 \
    || { cat "$pgdir/initdb.log"; exit 1; }
su postgres -s /bin/sh -c "$pgbin/pg_ctl -D '$pgdir/data' -w -l '$pgdir/server.log' -o \"-p $pgport -k '$pgdir' -c listen_addresses=127.0.0.1 -c fsync=off\" start" >/dev/null \
    || { cat "$pgdir/server.log"; exit 1; }

export QUENLOR_TEST_PGHOST=127.0.0.1 QUENLOR_TEST_PGPORT=$pgport QUENLOR_TEST_PGUSER=postgres
export QT_QPA_PLATFORM=offscreen
cd "$QUENLOR_BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"
