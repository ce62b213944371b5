# forged_road.sh - an attacker on the wide-area side of the test network (netns.sh), for a road that must
# outlive datagrams forged with its players' public addresses. Source it after netns.sh:
#
#     forged_attacker_setup              # namespace "attacker" (eth0 203.0.113.66) on the wide-area bridge
#     forged_attack_start FORGER LOBBY_LOG LOBBY_ADDRESS:PORT   # bursts every half second, in the background
#     ...                                # the road
#     forged_attack_stop                 # the bursts end (also at exit)
#
# What the attacker knows is what a player of the room may know: each player's public address and port at
# the lobby (the lobby lists them; here read from the lobby's "Login ... from IP:PORT" lines, so only once
# the login is accepted: the hello and the login itself are not sealed, and forging before it ends a
# connection that has nothing yet) and the two public ends of a match's connection (here read from the
# routers' connection tracking). Every half second it sends, with the Forger program, a burst from each
# player's address and port to the lobby, and from each end of each connection between the homes to the
# other: ENet's DISCONNECT and other commands for every peer index and session, datagrams shaped as
# sealed ones, random bytes. Its log (forger.log) has one "FORGED" line a burst.

NETNS_ATTACKER_IP=203.0.113.66
forged_loop_pid=""

forged_attacker_setup() {
  netns_add attacker || return 1
  netns_link attacker eth0 "$NETNS_ATTACKER_IP/24" wan port_x - || return 1
  ip -n "$(netns_name wan)" link set port_x master br0
}

# The public ends of the UDP connections router SHORT_NAME tracks with the other router (public address
# OTHER_IP): "OTHER_IP:PORT ROUTER_IP:PORT" a line, the other end first (its reply tuple, as the other end
# sends to this router).
forged_router_pairs() {
  netns_exec "$1" cat /proc/net/nf_conntrack 2>/dev/null | awk -v other="$2" '
    $3 == "udp" {
      n = 0
      for (i = 1; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[1] == "src") ++n
        if (n == 2 && (kv[1] == "src" || kv[1] == "dst" || kv[1] == "sport" || kv[1] == "dport")) r[kv[1]] = kv[2]
      }
      if (r["src"] == other) print r["src"] ":" r["sport"], r["dst"] ":" r["dport"]
      delete r
    }'
}

# One pair a line: every logged-in player's public end to the lobby, and both ends of every connection
# between the two routers to each other.
forged_targets() {
  local lobby_log=$1 lobby=$2
  sed -n "s/.*Login [0-9]* '.*' (.*) from \([0-9.]*:[0-9]*\) in room .*/\1/p" "$lobby_log" 2>/dev/null | sort -u |
    while read -r player; do echo "$player $lobby"; done
  forged_router_pairs router_a "$NETNS_ROUTER_B_IP"
  forged_router_pairs router_b "$NETNS_ROUTER_A_IP"
}

forged_attack_start() {
  local forger=$1 lobby_log=$2 lobby=$3 script_time
  script_time=$(netns_start_time $$)
  # The loop ends with the script even when the script is killed outright (no clean-up runs then).
  (
    while netns_ours $$ "$script_time"; do
      pairs=$(forged_targets "$lobby_log" "$lobby" | sort -u)
      # shellcheck disable=SC2086  # one argument a word
      [ -n "$pairs" ] && netns_exec attacker "$forger" $pairs >>"$NETNS_LOG_DIR/forger.log" 2>&1
      sleep 0.5
    done
  ) &
  forged_loop_pid=$!
  touch "$NETNS_LOG_DIR/forger.log"
  netns_on_exit forged_attack_stop
}

forged_attack_stop() {
  [ -n "$forged_loop_pid" ] || return 0
  kill -TERM "$forged_loop_pid" 2>/dev/null
  wait "$forged_loop_pid" 2>/dev/null
  forged_loop_pid=""
}

# How many bursts went to the lobby, and how many between the two homes.
forged_lobby_bursts() { grep -c "^FORGED .* -> ${1}\$" "$NETNS_LOG_DIR/forger.log"; }
forged_match_bursts() {
  grep -Ec "^FORGED .* ($NETNS_ROUTER_A_IP|$NETNS_ROUTER_B_IP):[0-9]+ -> ($NETNS_ROUTER_A_IP|$NETNS_ROUTER_B_IP):" \
    "$NETNS_LOG_DIR/forger.log"
}
