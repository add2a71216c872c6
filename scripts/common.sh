# Shared by run.sh and test.sh: install what the build needs (only what is missing) and build.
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
    libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libfreexl-dev libsqlite3-dev
    fonts-wqy-microhei libsodium-dev)

quenlor_build() {
    cmake -S "$QUENLOR_ROOT" -B "$QUENLOR_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$QUENLOR_BUILD" --parallel "$(nproc)"
}
