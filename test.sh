#!/usr/bin/env bash
# Builds Quenlor and runs every test headless, on SQLite and on a throw-away PostgreSQL server.
source "$(dirname "$0")/scripts/common.sh"

quenlor_install_packages "${QUENLOR_BUILD_PACKAGES[@]}" "${QUENLOR_POSTGRES_PACKAGES[@]}" \
    "${QUENLOR_TEST_PACKAGES[@]}"
quenlor_build
# The server's port: QUENLOR_TEST_PGPORT, or the first free one from 55433 up.
quenlor_start_postgres "${QUENLOR_TEST_PGPORT:-$(quenlor_free_port 55433)}"

export QT_QPA_PLATFORM=offscreen
cd "$QUENLOR_BUILD"
ctest --output-on-failure --parallel "$QUENLOR_JOBS" "$@"
