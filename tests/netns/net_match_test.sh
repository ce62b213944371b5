#!/usr/bin/env bash
# A network match between two games behind different masquerading routers, from the lobby to the
# match-over screen: the lobby server, the punch-through facilitator and Debian's stund on the wide-area
# side; the games themselves (ProgramTests' NetMatchRun, one in each home, each under its own X server)
# log in, meet through the lobby, start and play a short match to its end.
#   net_match_test.sh PROGRAM_TESTS LOBBY_SERVER FACILITATOR [impaired]
# With "impaired" both routers' wide-area links delay (80 ms, 20 ms jitter) and lose 2 % of the packets.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=$(realpath "${1:?usage: net_match_test.sh PROGRAM_TESTS LOBBY_SERVER FACILITATOR [impaired]}")
server=$(realpath "$2")
facilitator=$(realpath "$3")
impaired=${4:-}
source "$here/netns.sh"
netns_require
[ -x /usr/sbin/stund ] || netns_skip "stund (package stun-server) is not installed"
command -v Xvfb >/dev/null || netns_skip "Xvfb is not installed"
netns_setup || { echo "netns: could not build the test network"; exit 1; }
logs=$NETNS_LOG_DIR
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"

netns_stund || exit 1
netns_bg wan facilitator.log "$facilitator" --address "$NETNS_WAN_IP" --port 61122
netns_bg wan server.log "$server" --address "$NETNS_WAN_IP" --port 2994
for port in 61122 2994; do netns_wait_udp wan $port || exit 1; done

tag=NetMatch
if [ "$impaired" = impaired ]; then
  tag=NetMatchImpaired
  netns_impair router_a wan0 delay 80ms 20ms loss 2%
  netns_impair router_b wan0 delay 80ms 20ms loss 2%
fi

# The games (each under its own X server) in a process group that goes with the script whichever way
# it ends; within CTest's 900 s, whose time-out would kill the script before it could clean up.
limit=720
start=$(date +%s%N)
netns_run $limit games.log env ZORVIK_NETMATCH_HOME_A="$(netns_name home_a)" ZORVIK_NETMATCH_HOME_B="$(netns_name home_b)" \
  ZORVIK_NETMATCH_SERVER="$NETNS_WAN_IP" ZORVIK_NETMATCH_STUN_ALT="$NETNS_STUN_ALT_IP" ZORVIK_NETMATCH_TAG="$tag" \
  "$tests" --gtest_filter='NetMatchRun.*'
status=$?
cat "$logs/games.log"
[ $status = 124 ] && echo "$tag: the games had not ended after $limit s: stopped"
echo "$tag: wall time $(( ($(date +%s%N) - start) / 1000000 )) ms"
netns_check "two games behind two routers play a match through the lobby to its end, with equal scores" \
  test $status = 0
netns_check "the match was played (not skipped)" grep -q "^\[       OK \] NetMatchRun\." "$logs/games.log"
netns_check "the games logged in to the lobby server" grep -q "Login .* 'Hosting'" "$logs/server.log"
netns_finish
