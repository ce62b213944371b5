#!/usr/bin/env bash
# Runs a test program inside a network namespace of its own that has loopback alone (ZORVIK_PRIVATE_NETNS=1
# tells it so): whatever addresses its players publish, nothing it sends can reach another host.
#   private_net.sh PROGRAM [ARGS...]
# Without root it skips (77), except under CI=true, where that is a failure.
set -u
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null; then
  if [ "${CI:-}" = "true" ]; then
    echo "private_net: needs root and unshare (required under CI=true)" >&2
    exit 1
  fi
  echo "private_net: skipped: needs root and unshare"
  exit 77
fi
exec unshare -n bash -c 'ip link set lo up && ZORVIK_PRIVATE_NETNS=1 exec "$@"' private_net "$@"
