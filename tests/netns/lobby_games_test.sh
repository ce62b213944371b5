#!/usr/bin/env bash
# A lobby game between two games behind different masquerading routers: the lobby server on the
# wide-area side, the host in home A, the guest in home B. The join must get through both routers by
# hole punching, the start must hand both games the connection, and messages must pass over it; then,
# with router B letting nothing of its home out towards router A, the join must fail cleanly; and with
# router B changing ports for every address (symmetric NAT), both players are told so.
#   lobby_games_test.sh LOBBY_SERVER_PROGRAM LOBBY_GAMES_CLIENT_PROGRAM
set -u
source "$(dirname "$0")/netns.sh"
server=$(realpath "$1")
client=$(realpath "$2")
netns_start
port=2994
logs=$NETNS_LOG_DIR
cd "$logs" || exit 1  # the games write their ErrorLog.txt here

netns_bg wan server.log "$server" --address "$NETNS_WAN_IP" --port $port
netns_wait_udp wan $port || exit 1

# Through both routers.
netns_bg home_a host.log "$client" --server "$NETNS_WAN_IP:$port" --name Alice --lan "$NETNS_HOME_A_IP" --host
host=$NETNS_LAST_PID
netns_exec home_b "$client" --server "$NETNS_WAN_IP:$port" --name Bob --lan "$NETNS_HOME_B_IP" --join \
  >"$logs/guest.log" 2>&1
guest_status=$?
wait "$host"
host_status=$?
netns_check "the guest joins the host's game" grep -q "^JOINED " "$logs/guest.log"
netns_check "the host starts with the guest as player 1" grep -q "^STARTED 2 0" "$logs/host.log"
netns_check "the guest starts as player 1" grep -q "^STARTED 2 1" "$logs/guest.log"
netns_check "the host hears the guest over the punched connection" grep -q "^MESSAGE hello from Bob" "$logs/host.log"
netns_check "the guest hears the host over the punched connection" grep -q "^MESSAGE hello from Alice" "$logs/guest.log"
netns_check "both games end well" test "$host_status$guest_status" = 00
echo "join time through two routers (s): $(sed -n 's/^JOINED //p' "$logs/guest.log")"

# Router B lets nothing of its home out towards router A: no path can be punched.
netns_exec router_b nft insert rule ip zorvik_nat forward ip daddr "$NETNS_ROUTER_A_IP" drop
netns_bg home_a host2.log "$client" --server "$NETNS_WAN_IP:$port" --name Carol --lan "$NETNS_HOME_A_IP" --host \
  --expect-fail
host=$NETNS_LAST_PID
netns_check "a blocking router makes the join fail cleanly (no connection, nothing left open)" \
  bash -c "ip netns exec $(netns_name home_b) '$client' --server '$NETNS_WAN_IP:$port' --name Dave \
    --lan '$NETNS_HOME_B_IP' --join --expect-fail >'$logs/guest2.log' 2>&1"
netns_check "the failed join gives 'no connection could be made'" grep -q "^JOIN_FAILED 7 " "$logs/guest2.log"
wait "$host"
netns_check "the guest is told there was no connection" grep -q "^STATUS No connection to Carol through the routers" \
  "$logs/guest2.log"
netns_check "the host is told there was no connection" grep -q "^STATUS No connection to Dave through the routers" \
  "$logs/host2.log"

# Router B changes ports for every address (symmetric NAT): its guest's game port reached the STUN server
# from another port than the one the lobby server sees. No hole is punched; both players are told why.
handle=$(netns_exec router_b nft -a list chain ip zorvik_nat forward | sed -n 's/.*daddr .* drop .*# handle \([0-9]*\)$/\1/p')
netns_exec router_b nft delete rule ip zorvik_nat forward handle "$handle"
netns_exec router_b nft flush chain ip zorvik_nat postrouting
netns_exec router_b nft add rule ip zorvik_nat postrouting oifname wan0 masquerade fully-random
netns_bg home_a host3.log "$client" --server "$NETNS_WAN_IP:$port" --name Erin --lan "$NETNS_HOME_A_IP" --host \
  --expect-fail
host=$NETNS_LAST_PID
netns_exec home_b "$client" --server "$NETNS_WAN_IP:$port" --name Frank --lan "$NETNS_HOME_B_IP" --join \
  --expect-fail --stun "$NETNS_ROUTER_B_IP:3" >"$logs/guest3.log" 2>&1
guest_status=$?
wait "$host"
host_status=$?
netns_check "the guest of a symmetric NAT is told its router changes ports" \
  grep -q "^STATUS No connection to Erin: your router changes its ports for every address" "$logs/guest3.log"
netns_check "the host is told the guest's router changes ports" \
  grep -q "^STATUS No connection to Frank: Frank's router changes its ports for every address" "$logs/host3.log"
netns_check "both games end the failed join" test "$host_status$guest_status" = 00
netns_finish
