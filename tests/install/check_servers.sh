#!/usr/bin/env bash
# check_servers.sh BINDIR - starts each server program found in BINDIR on loopback with a data folder of
# its own, waits for its "Listening on" line, stops it with SIGTERM and checks that it ended cleanly.
# Shared by the install test (an installed prefix) and tools/build_packages.sh (the unpacked package).
# Every process it starts is stopped by it, also on failure.
set -euo pipefail
bindir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-servers.XXXXXX")
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Each server with its loopback arguments (port 0: any free port); DATA is the server's data folder.
servers=(
  "ZorvikLobbyServer --address 127.0.0.1 --port 0 --detail-log DATA/lobby-details.log"
  "ZorvikFacilitator --address 127.0.0.1 --port 0"
  "ZorvikWebService --address 127.0.0.1 --port 0 --data DATA/web"
  "zorvik-server --address 127.0.0.1 --data DATA --web-port 0 --lobby-port 0 --facilitator-port 0"
)

checked=0
for line in "${servers[@]}"; do
  read -r -a words <<<"$line"
  program=${words[0]}
  [ -x "$bindir/$program" ] || { echo "check_servers: $bindir/$program is missing"; exit 1; }
  data="$work/$program"
  mkdir -p "$data"
  args=("${words[@]:1}")
  args=("${args[@]//DATA/$data}")
  log="$work/$program.log"
  : >"$log"  # there before the background start opens it, for the first look below
  (cd "$data" && exec "$bindir/$program" "${args[@]}") >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do
    grep -qi 'Listening on' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! grep -qi 'Listening on' "$log"; then
    echo "check_servers: $program did not start:"; cat "$log"; exit 1
  fi
  kill -TERM "$pid"
  status=0
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "check_servers: $program did not stop on SIGTERM:"; cat "$log"; exit 1
  fi
  wait "$pid" || status=$?
  pid=""
  if [ "$status" -ne 0 ]; then
    echo "check_servers: $program ended with $status on SIGTERM:"; cat "$log"; exit 1
  fi
  echo "check_servers: $program started from $bindir on loopback and stopped on SIGTERM"
  checked=$((checked + 1))
done
echo "check_servers: $checked servers checked"
