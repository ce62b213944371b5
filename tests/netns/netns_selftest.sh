#!/usr/bin/env bash
# The test network itself: each home reaches the wide-area side through its masquerading router, and
# nothing reaches a home from outside.
set -u
source "$(dirname "$0")/netns.sh"
netns_start

masqueraded() {
  netns_exec "$1" nft list chain ip zorvik_nat postrouting | grep -q 'counter packets [1-9]'
}
netns_check "home A reaches the wide-area side" netns_exec home_a ping -c1 -W2 -q "$NETNS_WAN_IP" >/dev/null
netns_check "home B reaches the wide-area side" netns_exec home_b ping -c1 -W2 -q "$NETNS_WAN_IP" >/dev/null
netns_check "router A masqueraded home A" masqueraded router_a
netns_check "router B masqueraded home B" masqueraded router_b
netns_check "the wide-area side cannot reach home A" \
  bash -c "! ip netns exec $(netns_name wan) ping -c1 -W1 -q $NETNS_HOME_A_IP >/dev/null 2>&1"
netns_check "home A cannot reach home B's private address" \
  bash -c "! ip netns exec $(netns_name home_a) ping -c1 -W1 -q $NETNS_HOME_B_IP >/dev/null 2>&1"
netns_finish
