#!/usr/bin/env bash
# Punch-through through real NAT: the facilitator on the wide-area side, one game in each home behind
# its own masquerading router.
#   natpt_test.sh FACILITATOR_PROGRAM NATPT_CLIENT_PROGRAM
set -u
source "$(dirname "$0")/netns.sh"
facilitator=$(realpath "$1")
client=$(realpath "$2")
netns_start
port=61122
logs=$NETNS_LOG_DIR

# The facilitator checks the games' lobby tickets (the clients sign their own with the same key).
key=$logs/ticket.key
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$key"
chmod 600 "$key"
netns_bg wan facilitator.log "$facilitator" --address "$NETNS_WAN_IP" --port $port --ticket-key "$key"
netns_wait_udp wan $port || exit 1

# Two games introduced: each hears 67 with the other's public address (its router's), then they hold a
# connection with a message each way.
netns_bg home_b answerer.log "$client" --facilitator "$NETNS_WAN_IP:$port" --me "$logs/b.guid" --answer \
  --ticket-key "$key" --account 2
answerer=$NETNS_LAST_PID
netns_exec home_a "$client" --facilitator "$NETNS_WAN_IP:$port" --me "$logs/a.guid" --ask "$logs/b.guid" \
  --ticket-key "$key" --account 1 >"$logs/asker.log" 2>&1
asker_status=$?
wait "$answerer"
answerer_status=$?
netns_check "the asker gets 67 with router B's public address" grep -q "^RESULT 67 $NETNS_ROUTER_B_IP|" "$logs/asker.log"
netns_check "the answerer gets 67 with router A's public address" grep -q "^RESULT 67 $NETNS_ROUTER_A_IP|" "$logs/answerer.log"
netns_check "the asker hears the answerer over their connection" grep -q "^MESSAGE hello from answerer" "$logs/asker.log"
netns_check "the answerer hears the asker over their connection" grep -q "^MESSAGE hello from asker" "$logs/answerer.log"
netns_check "both games end well" test "$asker_status$answerer_status" = 00
netns_check "the facilitator sealed the asker's connection" grep -q "The facilitator checked the ticket" "$logs/asker.log"
netns_check "the facilitator sealed the answerer's connection" grep -q "The facilitator checked the ticket" "$logs/answerer.log"

# A target the facilitator does not know.
netns_check "an unknown target gives 62" \
  netns_exec home_a "$client" --facilitator "$NETNS_WAN_IP:$port" --ask-guid 4660 --expect 62 \
  --ticket-key "$key" --account 1

# A game without a ticket is introduced to nobody.
netns_bg home_b host.log "$client" --facilitator "$NETNS_WAN_IP:$port" --me "$logs/host.guid" --answer --expect 66 \
  --ticket-key "$key" --account 3
host=$NETNS_LAST_PID
netns_check "a game without a ticket gives 62" \
  netns_exec home_a "$client" --facilitator "$NETNS_WAN_IP:$port" --ask "$logs/host.guid" --expect 62
kill "$host" 2>/dev/null
wait "$host" 2>/dev/null

# A target that never answers: router B lets nothing of its home out towards router A.
netns_exec router_b nft insert rule ip zorvik_nat forward ip daddr "$NETNS_ROUTER_A_IP" drop
netns_bg home_b silent.log "$client" --facilitator "$NETNS_WAN_IP:$port" --me "$logs/silent.guid" --answer --expect 66 \
  --ticket-key "$key" --account 4
silent=$NETNS_LAST_PID
netns_check "a target that never answers gives 66" \
  netns_exec home_a "$client" --facilitator "$NETNS_WAN_IP:$port" --ask "$logs/silent.guid" --expect 66 \
  --ticket-key "$key" --account 1
wait "$silent"
netns_check "the silent target also gives up with 66" test $? = 0
netns_check "the facilitator introduced the games" grep -q "Introduced" "$logs/facilitator.log"
netns_finish
