#!/usr/bin/env bash
# The road of two new players to a match through servers of their own, in the test network: Debian's
# stund on the wide-area side; ProgramTests' ServerRoadRun runs zorvik-server there (stopping and
# starting it between steps) and drives two fresh games, one in each home behind its router, from their
# first start through the Server field, the account screens and the lobby to a match.
#   server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$(realpath "${1:?usage: server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER}")
bundle=$(realpath "${2:?usage: server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER}")
source "$here/netns.sh"
netns_start stund xvfb
logs=$NETNS_LOG_DIR

# The games (each under its own X server) and the bundle in a process group that goes with the script
# whichever way it ends, well within CTest's time-out.
limit=$(netns_limit 720 "$tests")
start=$(date +%s%N)
netns_run $limit games.log env ZORVIK_TEST_HANG_SECONDS=$((limit - 30)) ZORVIK_SERVERROAD_HOME_A="$(netns_name home_a)" ZORVIK_SERVERROAD_HOME_B="$(netns_name home_b)" \
  ZORVIK_SERVERROAD_WAN="$(netns_name wan)" ZORVIK_SERVERROAD_ADDRESS="$NETNS_WAN_IP" ZORVIK_SERVERROAD_BUNDLE="$bundle" \
  ZORVIK_SERVERROAD_DATA="$logs/server-data" ZORVIK_SERVERROAD_LOG="$logs/zorvik-server.log" \
  "$tests" --gtest_filter='ServerRoadRun.*'
status=$?
cat "$logs/games.log"
[ $status = 124 ] && echo "ServerRoad: the road had not ended after $limit s: stopped"
echo "ServerRoad: wall time $(( ($(date +%s%N) - start) / 1000000 )) ms"
# The servers' log beside the games' screenshots.
mkdir -p TestShots/ServerRoad && cp "$logs/zorvik-server.log" TestShots/ServerRoad/ 2>/dev/null
netns_check "two new players go from their first start through zorvik-server to a match" \
  test $status = 0
netns_check "the road was run (not skipped)" grep -q "^\[       OK \] ServerRoadRun\." "$logs/games.log"
netns_check "the bundle stopped cleanly each time" test "$(grep -c 'zorvik-server: stopped' "$logs/zorvik-server.log")" -ge 2
netns_finish
