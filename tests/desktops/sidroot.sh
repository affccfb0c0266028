#!/usr/bin/env bash
# Makes (once per machine) a Debian sid root with today's desktops: KWin, GNOME Shell, their
# portals, the current xdg-desktop-portal, Qt and what a build of Pinlet needs. Prints the root's
# folder on success. It is made again when missing or when its package list changed.
# Exit status 77: no root could be made (no archive, no mmdebstrap); callers skip.
#   sidroot.sh [--print-packages]
set -euo pipefail
cache="${PINLET_SIDROOT_CACHE:-/var/cache/pinlet-sidroot}"
mirror="${PINLET_SID_MIRROR:-}"
PACKAGES=(
    # the sessions
    dbus dbus-daemon dbus-user-session at-spi2-core
    kwin-wayland kglobalacceld xdg-desktop-portal-kde qt6-wayland
    gnome-shell xdg-desktop-portal-gnome gnome-control-center libglib2.0-bin
    xdg-desktop-portal libgl1-mesa-dri libegl-mesa0 xwayland
    firefox-esr fonts-dejavu-core
    python3 python3-dbus python3-gi gir1.2-atspi-2.0
    # building Pinlet against sid's Qt
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb-cursor0
    liblnk-dev libbfio-dev libx11-dev libxcb1-dev libatspi2.0-dev libxml2-dev libqt6sql6-sqlite
    qt6-webengine-dev util-linux libsodium-dev
    # what the tests without a display use: the update server, signing, a test authority
    nginx-light minisign openssl
)
if [ "${1:-}" = --print-packages ]; then
    printf '%s\n' "${PACKAGES[@]}"
    exit 0
fi
stamp="$(printf '%s\n' "${PACKAGES[@]}" | sha256sum | cut -c1-16)"
root="$cache/root"
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$stamp" ] && [ -x "$root/usr/bin/kwin_wayland" ]; then
    echo "$root"
    exit 0
fi
if ! command -v mmdebstrap >/dev/null; then
    echo "sidroot: mmdebstrap is missing (scripts/deps.sh test installs it)" >&2
    exit 77
fi
# The same archive apt already uses on this machine.
if [ -z "$mirror" ]; then
    mirror="$(grep -rhoE '^(URIs:|deb) +https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null \
        | grep -oE 'https?://[^ ]+' | head -1 || true)"
    mirror="${mirror:-http://deb.debian.org/debian}"
fi
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
# Another run may have made it while this one waited.
if [ -f "$cache/stamp" ] && [ "$(cat "$cache/stamp")" = "$stamp" ] && [ -x "$root/usr/bin/kwin_wayland" ]; then
    echo "$root"
    exit 0
fi
# A root of an earlier list gets the packages added, which is quicker than making it anew.
if [ -x "$root/usr/bin/kwin_wayland" ]; then
    echo "sidroot: adding packages to the Debian sid root in $cache" >&2
    rm -f "$cache/stamp"
    if bwrap --bind "$root" / --dev /dev --proc /proc --tmpfs /tmp --ro-bind /etc/resolv.conf /etc/resolv.conf \
            --cap-add ALL --setenv DEBIAN_FRONTEND noninteractive \
            --setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin \
            sh -c 'apt-get -o APT::Sandbox::User=root -o Acquire::Check-Valid-Until=false -qq update &&
                   apt-get -o APT::Sandbox::User=root -o APT::Install-Recommends=false -qq -y install "$@" &&
                   apt-get clean' sh "${PACKAGES[@]}" >"$cache/update.log" 2>&1; then
        echo "$stamp" >"$cache/stamp"
        echo "$root"
        exit 0
    fi
    echo "sidroot: adding packages failed (see $cache/update.log); making the root anew" >&2
fi
echo "sidroot: making the Debian sid root in $cache from $mirror (a few minutes, once)" >&2
rm -rf "$cache/new" "$cache/stamp"
include="$(IFS=,; echo "${PACKAGES[*]}")"
# The archive here may be a fixed snapshot, whose Release files are past their date.
if ! mmdebstrap --variant=apt --mode=root --format=directory \
        --aptopt='Acquire::Check-Valid-Until "false"' \
        --aptopt='APT::Install-Recommends "false"' \
        --dpkgopt='path-exclude=/usr/share/doc/*' \
        --dpkgopt='path-exclude=/usr/share/man/*' \
        --customize-hook='tr -d - </proc/sys/kernel/random/uuid >"$1/etc/machine-id"' \
        --include="$include" sid "$cache/new" "$mirror" >"$cache/mmdebstrap.log" 2>&1; then
    echo "sidroot: mmdebstrap failed, see $cache/mmdebstrap.log:" >&2
    tail -5 "$cache/mmdebstrap.log" >&2
    rm -rf "$cache/new"
    exit 77
fi
rm -rf "$root"
mv "$cache/new" "$root"
echo "$stamp" >"$cache/stamp"
echo "$root"
