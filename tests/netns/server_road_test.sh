#!/usr/bin/env bash
# The road of two new players to a match through servers of their own, in the test network: Debian's
# stund on the wide-area side; ProgramTests' ServerRoadRun runs zorvik-server there (stopping and
# starting it between steps) and drives two fresh games, one in each home behind its router, from their
# first start through the Server field, the account screens and the lobby to a match.
#   server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER [forged FORGER]
# With "forged" an attacker on the wide-area side (forged_road.sh, its Forger program) forges datagrams
# all the way with the players' public addresses and ports: at the lobby from each logged-in player's, at
# each game from the other's. The road must go on as without it: the players stay logged in and listed,
# the match goes on to its end with equal scores.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$(realpath "${1:?usage: server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER}")
bundle=$(realpath "${2:?usage: server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER}")
kind=${3:-}
source "$here/netns.sh"
source "$here/forged_road.sh"
netns_start stund xvfb
logs=$NETNS_LOG_DIR
tag=ServerRoad
if [ "$kind" = forged ]; then
  tag=ServerRoadForged
  forger=$(realpath "${4:?usage: server_road_test.sh PROGRAM_TESTS ZORVIK_SERVER forged FORGER}")
  forged_attacker_setup || { echo "$tag: could not add the attacker's namespace"; exit 1; }
fi

# The games (each under its own X server) and the bundle in a process group that goes with the script
# whichever way it ends, well within CTest's time-out.
limit=$(netns_limit 720 "$tests")
start=$(date +%s%N)
netns_run_bg $limit games.log env ZORVIK_TEST_HANG_SECONDS=$((limit - 30)) ZORVIK_SERVERROAD_HOME_A="$(netns_name home_a)" ZORVIK_SERVERROAD_HOME_B="$(netns_name home_b)" \
  ZORVIK_SERVERROAD_WAN="$(netns_name wan)" ZORVIK_SERVERROAD_ADDRESS="$NETNS_WAN_IP" ZORVIK_SERVERROAD_BUNDLE="$bundle" \
  ZORVIK_SERVERROAD_DATA="$logs/server-data" ZORVIK_SERVERROAD_LOG="$logs/zorvik-server.log" \
  "$tests" --gtest_filter='ServerRoadRun.*'
games=$NETNS_LAST_GROUP
[ "$kind" = forged ] && forged_attack_start "$forger" "$logs/zorvik-server.log" "$NETNS_WAN_IP:2994"
wait "$games"
status=$?
forged_attack_stop
cat "$logs/games.log"
[ $status = 124 ] && echo "$tag: the road had not ended after $limit s: stopped"
echo "$tag: wall time $(( ($(date +%s%N) - start) / 1000000 )) ms"
# The servers' log beside the games' screenshots.
mkdir -p TestShots/$tag && cp "$logs/zorvik-server.log" TestShots/$tag/ 2>/dev/null
netns_check "two new players go from their first start through zorvik-server to a match" \
  test $status = 0
netns_check "the road was run (not skipped)" grep -q "^\[       OK \] ServerRoadRun\." "$logs/games.log"
netns_check "the bundle stopped cleanly each time" test "$(grep -c 'zorvik-server: stopped' "$logs/zorvik-server.log")" -ge 2
if [ "$kind" = forged ]; then
  lobby_bursts=$(forged_lobby_bursts "$NETNS_WAN_IP:2994")
  match_bursts=$(forged_match_bursts)
  echo "$tag: forged bursts at the lobby $lobby_bursts, between the games $match_bursts"
  netns_check "the attacker forged both players' addresses at the lobby" \
    test "$(grep "^FORGED .* -> $NETNS_WAN_IP:2994\$" "$logs/forger.log" | awk '{print $3}' | sort -u | wc -l)" -ge 2
  # Two bursts a round (one each way), a round every half second or slower: 20 bursts are five seconds or
  # more of the join and the match; the road's match alone lasts longer.
  netns_check "the attacker forged each game's address at the other through the join and the match" \
    test "$match_bursts" -ge 20
  for player in Anna Bert; do
    netns_check "$player logged in to the lobby once and was never logged out by a forged datagram" \
      test "$(grep -c "Login .* '$player' (account" "$logs/zorvik-server.log")" = 1 -a \
      "$(grep -c "Logout .* '$player': connection closed" "$logs/zorvik-server.log")" = 0
  done
fi
netns_finish
