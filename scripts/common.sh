# Shared by run.sh, test.sh and bench/run.sh: install what the build needs (only what is
# missing), build, and start a throw-away PostgreSQL server.
set -euo pipefail

QUENLOR_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QUENLOR_BUILD="$QUENLOR_ROOT/build"

quenlor_install_packages() {
    local wanted=("$@") missing=() pkg
    for pkg in "${wanted[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

QUENLOR_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev
    libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libsqlite3-dev
    fonts-wqy-microhei libsodium-dev libpq-dev clang-format)

# What the tests need besides the build: xlrd, the independent .xls reader the workbook reader is
# compared with.
QUENLOR_TEST_PACKAGES=(python3-xlrd)

# The throw-away server's packages.
QUENLOR_POSTGRES_PACKAGES=(postgresql-15 postgresql-contrib)

# How many compile jobs and test programs run at once: QUENLOR_JOBS, or one per core.
QUENLOR_JOBS=${QUENLOR_JOBS:-$(nproc)}

# Builds into $QUENLOR_BUILD (RelWithDebInfo unless QUENLOR_BUILD_TYPE says otherwise); with
# arguments, only those targets.
quenlor_build() {
    cmake -S "$QUENLOR_ROOT" -B "$QUENLOR_BUILD" -G Ninja \
        -DCMAKE_BUILD_TYPE="${QUENLOR_BUILD_TYPE:-RelWithDebInfo}"
    local targets=() target
    for target in "$@"; do
        targets+=(--target "$target")
    done
    cmake --build "$QUENLOR_BUILD" --parallel "$QUENLOR_JOBS" "${targets[@]}"
}

# The first port from $1 up on which nothing listens on 127.0.0.1.
quenlor_free_port() {
    local port=$1
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
        port=$((port + 1))
    done
    echo "$port"
}

QUENLOR_PGBIN=/usr/lib/postgresql/15/bin
QUENLOR_PGDIR=""

quenlor_stop_postgres() {
    [ -n "$QUENLOR_PGDIR" ] || return 0
    if [ -f "$QUENLOR_PGDIR/data/postmaster.pid" ]; then
        su postgres -s /bin/sh -c "$QUENLOR_PGBIN/pg_ctl -D '$QUENLOR_PGDIR/data' -m immediate stop" \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$QUENLOR_PGDIR"
    QUENLOR_PGDIR=""
}

# Starts a PostgreSQL server of our own on 127.0.0.1:port in a fresh folder, stopped and removed
# again when the calling script exits, and exports the QUENLOR_TEST_PG* variables that name it.
quenlor_start_postgres() {
    local port=$1
    QUENLOR_PGDIR=$(mktemp -d /tmp/quenlor-pg.XXXXXX)
    trap quenlor_stop_postgres EXIT
    chown postgres "$QUENLOR_PGDIR"
    su postgres -s /bin/sh -c "$QUENLOR_PGBIN/initdb -D '$QUENLOR_PGDIR/data' -A trust -U postgres -E UTF8 --locale=C.UTF-8" \
        >"$QUENLOR_PGDIR/initdb.log" 2>&1 \
        || { cat "$QUENLOR_PGDIR/initdb.log"; exit 1; }
    su postgres -s /bin/sh -c "$QUENLOR_PGBIN/pg_ctl -D '$QUENLOR_PGDIR/data' -w -l '$QUENLOR_PGDIR/server.log' -o \"-p $port -k '$QUENLOR_PGDIR' -c listen_addresses=127.0.0.1 -c fsync=off\" start" \
        >/dev/null \
        || { cat "$QUENLOR_PGDIR/server.log"; exit 1; }
    export QUENLOR_TEST_PGHOST=127.0.0.1 QUENLOR_TEST_PGPORT=$port QUENLOR_TEST_PGUSER=postgres
}
