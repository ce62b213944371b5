#!/usr/bin/env bash
# A network match between two games behind different masquerading routers, from the lobby to the
# match-over screen: the lobby server, the punch-through facilitator and Debian's stund on the wide-area
# side; the games themselves (ProgramTests' NetMatchRun, one in each home, each under its own X server)
# log in, meet through the lobby, start and play a short match to its end.
#   net_match_test.sh PROGRAM_TESTS LOBBY_SERVER FACILITATOR [impaired|rejoin]
# With "impaired" both routers' wide-area links delay (80 ms, 20 ms jitter) and lose 2 % of the packets.
# With "rejoin" the games go on from the match-over screen (ProgramTests' NetRejoinRun): one leaves for the
# main menu, both return to the lobby, the host opens a game, the lobby server vanishes for 60 s while they
# sit there (killed, no goodbye; when the test asks for it: the file ZORVIK_NETMATCH_OUTAGE appears; the host
# presses Network Game meanwhile) and is started again: both games log in again within 20 s of its return
# and the host's game is listed again;
# a second match in that game, log out.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$(realpath "${1:?usage: net_match_test.sh PROGRAM_TESTS LOBBY_SERVER FACILITATOR [impaired|rejoin]}")
server=$(realpath "$2")
facilitator=$(realpath "$3")
kind=${4:-}
source "$here/netns.sh"
netns_start stund xvfb
logs=$NETNS_LOG_DIR
netns_bg wan facilitator.log "$facilitator" --address "$NETNS_WAN_IP" --port 61122
netns_bg wan server.log "$server" --address "$NETNS_WAN_IP" --port 2994
server_pid=$NETNS_LAST_PID
for port in 61122 2994; do netns_wait_udp wan $port || exit 1; done

tag=NetMatch
filter='NetMatchRun.*'
outage=$logs/outage-asked
[ "$kind" = rejoin ] && tag=NetRejoin && filter='NetRejoinRun.*'
if [ "$kind" = impaired ]; then
  tag=NetMatchImpaired
  netns_impair router_a wan0 delay 80ms 20ms loss 2%
  netns_impair router_b wan0 delay 80ms 20ms loss 2%
fi

# The games (each under its own X server) in a process group that goes with the script whichever way
# it ends; within CTest's time-out, which would kill the script before it could clean up. The test
# program shows its threads and the games' half a minute before this limit (its own is shorter).
limit=$(netns_limit 720 "$tests")
start=$(date +%s%N)
netns_run_bg $limit games.log env ZORVIK_TEST_HANG_SECONDS=$((limit - 30)) ZORVIK_NETMATCH_HOME_A="$(netns_name home_a)" ZORVIK_NETMATCH_HOME_B="$(netns_name home_b)" \
  ZORVIK_NETMATCH_SERVER="$NETNS_WAN_IP" ZORVIK_NETMATCH_STUN_ALT="$NETNS_STUN_ALT_IP" ZORVIK_NETMATCH_TAG="$tag" \
  ZORVIK_NETMATCH_OUTAGE="$outage" "$tests" --gtest_filter="$filter"
games=$NETNS_LAST_GROUP
# The lobby server's outage, once the games ask for it: killed (its players hear nothing), 60 s without
# it, started again (its new log in server.log.2); how long after its return both games were logged in.
relogin=-1
relogin_limit=$(netns_limit 20)  # 20 s, stretched on a machine of few cores like the other limits
while [ "$kind" = rejoin ] && kill -0 "$games" 2>/dev/null; do
  [ -e "$outage" ] || { sleep 0.2; continue; }
  echo "$tag: the lobby server vanishes for 60 s"
  kill -KILL "$server_pid"
  wait "$server_pid"
  echo "---- killed, away for 60 s" >>"$logs/server.log"
  back=$((SECONDS + 60))
  while [ $SECONDS -lt $back ] && kill -0 "$games" 2>/dev/null; do sleep 0.5; done
  netns_bg wan server.log.2 "$server" --address "$NETNS_WAN_IP" --port 2994
  returned=$SECONDS
  echo "$tag: the lobby server runs again"
  while [ $((SECONDS - returned)) -le "$relogin_limit" ] && kill -0 "$games" 2>/dev/null; do
    if grep -q "Login .* 'Hosting'" "$logs/server.log.2" && grep -q "Login .* 'Joining'" "$logs/server.log.2"; then
      relogin=$((SECONDS - returned))
      break
    fi
    sleep 0.2
  done
  echo "$tag: both games logged in again ${relogin} s after the lobby server's return (-1: not within $relogin_limit s)"
  break
done
wait "$games"
status=$?
cat "$logs/games.log"
[ $status = 124 ] && echo "$tag: the games had not ended after $limit s: stopped"
echo "$tag: wall time $(( ($(date +%s%N) - start) / 1000000 )) ms"
netns_check "two games behind two routers play a match through the lobby to its end, with equal scores" \
  test $status = 0
netns_check "the match was played (not skipped)" grep -q "^\[       OK \] ${filter%.*}\." "$logs/games.log"
netns_check "the games logged in to the lobby server" grep -q "Login .* 'Hosting'" "$logs/server.log"
if [ "$kind" = rejoin ]; then
  netns_check "the lobby server was stopped and started again" test -e "$logs/server.log.2"
  netns_check "both games logged in again within $relogin_limit s of the lobby server's return" test "$relogin" -ge 0
  netns_check "the host's game was listed again" grep -q "Game 'Standard' created by player .* 'Hosting'" "$logs/server.log.2"
fi
netns_finish
