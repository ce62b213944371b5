#!/usr/bin/env bash
# The STUN client and the UPnP port mapping in the test network (netns.sh):
#   - Debian's stund on the wide-area side (two addresses, as the classic NAT test needs);
#   - home A behind a router that masquerades as netns.sh sets it up (mapping kept per source port,
#     only answers let in): the public address is router A's, the NAT type "port-dependent filter" (6);
#   - home B behind a router that masquerades with fully random ports: a new mapping per destination,
#     "dependent mapping" (7);
#   - Debian's miniupnpd (nftables back end) as router A's UPnP IGD, its outside on wan0: the game's
#     port is opened (UDP and TCP), listed in the router's rules and removed at the final exit; a mapping
#     of another LAN address is neither used nor deleted;
#   - home B's router has no IGD: the search ends in "no device".
# Usage: stun_upnp.sh LOBBY_TESTS_PROGRAM
set -u
here=$(cd "$(dirname "$0")" && pwd)
tests=${1:?usage: stun_upnp.sh LOBBY_TESTS_PROGRAM}
source "$here/netns.sh"
netns_require
command -v stund >/dev/null || [ -x /usr/sbin/stund ] || netns_skip "stund (package stun-server) is not installed"
[ -x /usr/sbin/miniupnpd ] || netns_skip "miniupnpd (package miniupnpd-nftables) is not installed"
netns_setup || { echo "netns: could not build the test network"; exit 1; }

STUN_ALT_IP=203.0.113.11
OTHER_LAN=10.1.0.3

# ---- STUN server: primary and alternate address on the wide-area side ------------------------------
netns_exec wan ip addr add "$STUN_ALT_IP/24" dev br0
netns_bg wan stund.log /usr/sbin/stund -h "$NETNS_WAN_IP" -a "$STUN_ALT_IP"
netns_wait_udp wan 3478 || exit 1

# ---- Router B: symmetric NAT (a fresh random port for each destination) ----------------------------
netns_exec router_b nft flush chain ip zorvik_nat postrouting
netns_exec router_b nft add rule ip zorvik_nat postrouting oifname wan0 masquerade fully-random

# ---- Router A: miniupnpd with its nftables chains --------------------------------------------------
# The chains miniupnpd fills (its own set-up script is not in the package), all in one inet table. Its
# forward chain accepts: what router A lets through stays decided by netns.sh's table.
netns_exec router_a nft -f - <<'NFT'
table inet miniupnpd {
  chain forward {
    type filter hook forward priority 0; policy accept;
    jump miniupnpd
  }
  chain miniupnpd {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    jump postrouting_miniupnpd
  }
  chain prerouting_miniupnpd {
  }
  chain postrouting_miniupnpd {
  }
}
NFT
# Router A's own firewall lets in the STUN server's answers to the router itself: miniupnpd's own check
# (below) is answered from the server's other address and port, which no connection of the router knows.
# The home's STUN answers that no mapping of the router knows still end at the router, so home A's NAT
# type stays what the masquerading makes it.
netns_exec router_a nft insert rule ip zorvik_nat input iifname wan0 ip saddr "{ $NETNS_WAN_IP, $STUN_ALT_IP }" \
  udp sport "{ 3478, 3479 }" accept
# The wide-area addresses of the test network are documentation addresses, which miniupnpd takes for a
# private outside address and refuses to forward to; asking the STUN server shows it that the address
# is reached from outside as it is, which turns forwarding on.
cat >"$NETNS_LOG_DIR/miniupnpd.conf" <<CONF
ext_ifname=wan0
listening_ip=lan0
port=0
enable_natpmp=no
enable_upnp=yes
secure_mode=no
ext_perform_stun=yes
ext_stun_host=$NETNS_WAN_IP
ext_stun_port=3478
upnp_table_name=miniupnpd
upnp_nat_table_name=miniupnpd
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
lease_file=$NETNS_LOG_DIR/miniupnpd.leases
uuid=3d3cec3a-8cf0-11e0-98ee-001a6bd2d07b
allow 1024-65535 10.1.0.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
CONF
netns_bg router_a miniupnpd.log /usr/sbin/miniupnpd -f "$NETNS_LOG_DIR/miniupnpd.conf" -d -P "$NETNS_LOG_DIR/miniupnpd.pid"
for _ in $(seq 100); do
  grep -q 'HTTP listening on port' "$NETNS_LOG_DIR/miniupnpd.log" 2>/dev/null && break
  sleep 0.1
done
grep -q 'Port forwarding is now enabled' "$NETNS_LOG_DIR/miniupnpd.log" ||
  { echo "netns: miniupnpd did not enable port forwarding"; cat "$NETNS_LOG_DIR/miniupnpd.log"; exit 1; }

# ---- The cases: one test of the program each, which must run (not skip) and pass -------------------
run_case() {
  local ns=$1 name=$2; shift 2
  local log="$NETNS_LOG_DIR/$name.log"
  netns_exec "$ns" env "$@" "$tests" --gtest_filter="NatNetns.$name" >"$log" 2>&1 &&
    grep -q '^\[  PASSED  \] 1 test' "$log" && ! grep -q '^\[  SKIPPED \]' "$log"
}
netns_check "STUN behind router A: its address, port-dependent filter" run_case home_a \
  StunGivesTheRoutersAddressAndItsNatType \
  ZORVIK_NETNS_STUN_SERVER="$NETNS_WAN_IP:3478" ZORVIK_NETNS_EXPECT_ADDRESS="$NETNS_ROUTER_A_IP" ZORVIK_NETNS_EXPECT_NAT=6
netns_check "STUN behind router B: its address, dependent mapping" run_case home_b \
  StunGivesTheRoutersAddressAndItsNatType \
  ZORVIK_NETNS_STUN_SERVER="$NETNS_WAN_IP:3478" ZORVIK_NETNS_EXPECT_ADDRESS="$NETNS_ROUTER_B_IP" ZORVIK_NETNS_EXPECT_NAT=7
netns_check "UPnP: miniupnpd opens, lists and at exit removes the game's mappings" run_case home_a \
  UpnpRouterOpensListsAndRemovesTheMappings \
  ZORVIK_NETNS_UPNP_ROUTER="$(netns_name router_a)" ZORVIK_NETNS_HOME_IP="$NETNS_HOME_A_IP"
netns_check "UPnP: another LAN address's mapping is neither used nor deleted" run_case home_a \
  UpnpMappingOfAnotherComputerIsNeitherUsedNorDeleted \
  ZORVIK_NETNS_UPNP_ROUTER="$(netns_name router_a)" ZORVIK_NETNS_OTHER_LAN="$OTHER_LAN"
netns_check "UPnP: no IGD behind router B gives no device" run_case home_b \
  UpnpSilentNetworkAnswersNoDevice ZORVIK_NETNS_UPNP_SILENT=1
netns_finish
