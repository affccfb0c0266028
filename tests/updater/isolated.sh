#!/bin/sh
# Runs a test in process and mount namespaces of its own where the system allows it (as root),
# so that ending programs can touch nothing outside the test and its mounts vanish with it.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    exec unshare --pid --fork --mount-proc --kill-child "$@"
fi
exec "$@"
