#!/usr/bin/env bash
# Runs one test program in a Wayland session of its own: weston with XWayland, drawn into a
# virtual X display (weston's headless backend has no seat, so no window would ever be active).
# The program gets WAYLAND_DISPLAY, the XWayland display as DISPLAY, PINLET_WESTON=1, and the
# virtual X display as PINLET_WESTON_SCREEN (its pointer and keyboard are weston's seat, its root
# window shows what weston draws); without weston it runs with PINLET_WESTON unset and skips what
# needs it.
set -u
if ! command -v weston >/dev/null || ! command -v Xwayland >/dev/null; then
    unset WAYLAND_DISPLAY PINLET_WESTON PINLET_WESTON_SCREEN
    exec "$(dirname "$0")/../run-on-xvfb.sh" "$@"
fi
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
# A strip below weston's window: weston's x11 backend moves its pointer by the X pointer's steps
# and takes its place only when the X pointer enters the window, so a test leaves and enters
# again to put both in one place.
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x832x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 num <&3 || { echo "Xvfb did not start"; exit 1; }
log="$runtime/weston.log"
DISPLAY=":$num" weston --backend=x11-backend.so --use-pixman --xwayland --socket=pinlet-test --no-config \
    --width=1280 --height=800 --idle-time=0 >"$log" 2>&1 &
weston=$!
xwayland=""
for _ in $(seq 1 100); do
    xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
    [ -n "$xwayland" ] && [ -S "$runtime/pinlet-test" ] && break
    sleep 0.2
done
if [ -z "$xwayland" ]; then
    echo "weston did not start:"
    cat "$log"
    kill "$weston" "$xvfb" 2>/dev/null
    exit 1
fi
export WAYLAND_DISPLAY="$runtime/pinlet-test" DISPLAY="$xwayland" PINLET_WESTON=1 XDG_SESSION_TYPE=wayland
export PINLET_WESTON_SCREEN=":$num"
unset QT_QPA_PLATFORM
"$@"
rc=$?
if [ "$rc" -ne 0 ]; then
    echo "--- weston's log"
    tail -n 40 "$log"
fi
kill "$weston" 2>/dev/null
wait "$weston" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait 2>/dev/null
rm -rf "$runtime"
exit $rc
