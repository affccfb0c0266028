#!/usr/bin/env bash
# Runs a program of the Debian sid root ($PINLET_SIDROOT) in bubblewrap, as a program of the same
# machine: the root read-only, the host's /tmp shared (the tests' buses, sockets, runtime folders
# and homes live there), the network and process table shared (the portal reads its callers'
# /proc), and the folders in $PINLET_SID_BINDS (colon-separated) writable at the same paths.
# PINLET_SID_CAPS=1 keeps root's capabilities (bwrap drops them otherwise).
#   sid-run.sh program [args...]
set -euo pipefail
root="${PINLET_SIDROOT:?PINLET_SIDROOT names no root}"
args=(--ro-bind "$root" / --dev /dev --tmpfs /dev/shm --proc /proc --ro-bind /sys /sys
      --tmpfs /run --tmpfs /var/tmp --tmpfs /root --bind /tmp /tmp --die-with-parent
      --setenv PATH /usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin)
[ "${PINLET_SID_CAPS:-}" = 1 ] && args+=(--cap-add ALL)
IFS=: read -r -a binds <<<"${PINLET_SID_BINDS:-}"
for b in "${binds[@]}"; do
    [ -n "$b" ] && [ -d "$b" ] || continue
    # The read-only root needs the mount point beforehand: an empty folder, made from outside.
    [ -d "$root$b" ] || mkdir -p "$root$b"
    args+=(--bind "$b" "$b")
done
exec bwrap "${args[@]}" -- "$@"
