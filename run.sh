#!/usr/bin/env bash
# Sets up and starts Quenlor on the embedded databases.
source "$(dirname "$0")/scripts/common.sh"

quenlor_install_packages "${QUENLOR_BUILD_PACKAGES[@]}"
quenlor_build quenlor quenlor-db manual
program="$QUENLOR_BUILD/bin"
if [ ! -f "$program/dat/tolvdb.db" ] && [ ! -f "$program/dat/drelmdemo.db" ]; then
    "$program/quenlor-db" init
fi
exec "$program/quenlor" "$@"
