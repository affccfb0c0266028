#!/usr/bin/env bash
# Installs the Debian 12 packages that Pinlet needs. Quick when they are present already.
# Run as root (or with sudo available).
#   deps.sh run    building Pinlet and running it (also on a virtual display)
#   deps.sh test   that, and everything the tests use (the default)
set -euo pipefail
RUN=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev libgl-dev
    liblnk-dev libbfio-dev libx11-dev libxcb1-dev libatspi2.0-dev libxml2-dev libqt6sql6-sqlite qt6-wayland
    libsodium-dev
    dbus at-spi2-core fonts-dejavu-core
    xvfb trayer imagemagick
)
TEST=(
    util-linux xauth x11-utils xdotool openbox
    nginx-light curl desktop-file-utils appstream dpkg-dev file minisign openssl
    chromium firefox-esr sqlite3
    clang clang-14 libclang-rt-14-dev
    weston xwayland xdg-desktop-portal python3-dbus python3-gi
    mmdebstrap bubblewrap gir1.2-atspi-2.0 gir1.2-gdkpixbuf-2.0
)
case "${1:-test}" in
    run) PACKAGES=("${RUN[@]}") ;;
    test) PACKAGES=("${RUN[@]}" "${TEST[@]}") ;;
    *)
        echo "Usage: $0 [run|test]" >&2
        exit 2
        ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
