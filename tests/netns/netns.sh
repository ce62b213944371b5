# netns.sh - a small test network of Linux network namespaces, for tests that need real NAT.
#
# Source it from a bash test script:
#
#     source "$(dirname "$0")/netns.sh"
#     netns_require            # root, `ip netns` and nft: else says why and exits 77 (skip);
#                              # under CI=true a missing piece is a failure (exit 1) instead
#     netns_setup              # builds the network below; removed again at exit (trap), also on failure
#     netns_start [stund] [xvfb] # the usual start: both of the above, what the test needs besides (else skips),
#                              # leak checks on, and with "stund" Debian's stund started (netns_stund)
#     netns_bg wan server.log ./Facilitator --address "$NETNS_WAN_IP"   # a program inside a namespace
#     netns_exec home_a ./Client ...                                    # run and wait
#     netns_wait_udp wan 61122 # waits (5 s at most) until something listens on that UDP port there
#     netns_run 600 games.log ./Tests ...   # a long run (and all it starts) with a time limit, stopped at exit
#     netns_run_bg 600 games.log ./Tests ...  # the same, in the background (wait "$NETNS_LAST_GROUP")
#     netns_impair router_a wan0 delay 40ms loss 2%                     # optional `tc netem` on a link
#     netns_check "name of a check" command ...   # runs a check, counts it
#     netns_finish             # prints "N passed, M failed" and exits 0 only when none failed
#
# The network (every address lives only inside these namespaces; nothing reaches the machine's own):
#
#     home_a (eth0 10.1.0.2) -- (lan0 10.1.0.1) router_a (wan0 203.0.113.1) --+
#                                                                             +-- wan (br0 203.0.113.10)
#     home_b (eth0 10.2.0.2) -- (lan0 10.2.0.1) router_b (wan0 203.0.113.2) --+
#
# The routers masquerade (nftables) everything the home sends to the wide-area side and let in only
# answers (connection tracking), dropping anything unasked, as a home router does. The wide-area side has no route to the homes.
# Namespace names are "zn<pid>_<name>" so that several runs can exist side by side; use netns_name to
# get one, or the helpers that take the short name (home_a, home_b, router_a, router_b, wan).
#
# Variables set for the test: NETNS_HOME_A_IP, NETNS_HOME_B_IP, NETNS_ROUTER_A_IP, NETNS_ROUTER_B_IP
# (the routers' public addresses), NETNS_WAN_IP (the servers' address), NETNS_LOG_DIR (a temporary
# folder for logs, removed at exit unless NETNS_KEEP_LOGS=1; its logs are printed when a check failed).
# A test may add its own clean-up with netns_on_exit "command".
#
# Clean-up: every way out of the script (its end, a failure, SIGINT, SIGTERM, SIGHUP) removes the
# namespaces and stops what runs in them, the background programs and the process groups of netns_run.
# A run killed outright (SIGKILL, as CTest does on its time-out) cannot clean up: the next run removes
# the namespaces of runs whose script is gone (netns_require), and netns_run's limit keeps a slow run
# inside CTest's time-out.

NETNS_PREFIX="zn$$_"
NETNS_HOME_A_IP=10.1.0.2
NETNS_HOME_B_IP=10.2.0.2
NETNS_ROUTER_A_IP=203.0.113.1
NETNS_ROUTER_B_IP=203.0.113.2
NETNS_WAN_IP=203.0.113.10
NETNS_LOG_DIR=""
netns_made=()
netns_pids=()
netns_pid_times=()
netns_groups=()
netns_group_times=()
netns_exit_cmds=()
netns_passed=0
netns_failed=0

netns_name() { echo "${NETNS_PREFIX}$1"; }

# The start time of process PID (clock ticks since boot; empty when it is gone): with its pid, what tells
# the process this script started from a later one that was given the same pid after it ended.
netns_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }  # past the program's name, which may hold blanks and parentheses
  set -- $stat
  echo "${20}"
}

# netns_ours PID TIME: whether PID is still the process that started at TIME.
netns_ours() { [ -n "$2" ] && [ "$(netns_start_time "$1")" = "$2" ]; }

# netns_group_ours GROUP TIME: whether the process group GROUP may still be the one its leader (started
# at TIME) made: its leader still runs, or the leader's pid is unused (a group keeps its leader's pid
# from being given to another process for as long as any member of it runs).
netns_group_ours() { [ ! -e "/proc/$1" ] || netns_ours "$1" "$2"; }

# Says why the network cannot be built and skips, or fails under CI.
netns_skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "netns: $* (required under CI=true)" >&2
    exit 1
  fi
  echo "netns: skipped: $*"
  exit 77
}

# The namespaces of earlier runs that were killed outright ("zn<pid>_*" whose script no longer runs),
# with whatever still runs in them. Those of runs still going are left alone.
netns_sweep_stale() {
  local ns pid p
  for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E '^zn[0-9]+_'); do
    pid=${ns#zn}
    pid=${pid%%_*}
    [ "$pid" = "$$" ] && continue
    # Running (a zombie not yet reaped counts as gone).
    kill -0 "$pid" 2>/dev/null && [ "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" != Z ] && continue
    for p in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$p" 2>/dev/null || true; done
    ip netns delete "$ns" 2>/dev/null && echo "netns: removed $ns, left by a run that was killed"
  done
}

netns_require() {
  [ "$(id -u)" = 0 ] || netns_skip "needs root to make network namespaces"
  command -v ip >/dev/null || netns_skip "'ip' (iproute2) is not installed"
  command -v nft >/dev/null || netns_skip "'nft' (nftables) is not installed"
  netns_sweep_stale
  local probe="${NETNS_PREFIX}probe"
  ip netns add "$probe" 2>/dev/null || netns_skip "this system cannot make network namespaces"
  ip netns exec "$probe" nft list tables >/dev/null 2>&1
  local nft_ok=$?
  ip netns delete "$probe"
  [ $nft_ok = 0 ] || netns_skip "nftables does not work inside a namespace here"
}

netns_cleanup() {
  local status=$?
  local cmd pid ns
  for cmd in "${netns_exit_cmds[@]}"; do eval "$cmd" || true; done
  netns_stop_groups
  # Only processes still the ones started here: an ended one's pid may belong to anyone by now.
  local i
  for i in "${!netns_pids[@]}"; do
    netns_ours "${netns_pids[$i]}" "${netns_pid_times[$i]}" && kill -TERM "${netns_pids[$i]}" 2>/dev/null
  done
  for i in "${!netns_pids[@]}"; do
    pid=${netns_pids[$i]}
    for _ in $(seq 50); do netns_ours "$pid" "${netns_pid_times[$i]}" || break; sleep 0.1; done
    netns_ours "$pid" "${netns_pid_times[$i]}" && kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
  done
  for ns in "${netns_made[@]}"; do
    # Anything still running in it (a grandchild of a test) goes with it.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns delete "$ns" 2>/dev/null || true
  done
  if [ -n "$NETNS_LOG_DIR" ] && [ -d "$NETNS_LOG_DIR" ]; then
    if [ "$netns_failed" != 0 ] || [ "$status" != 0 ]; then
      local f
      for f in "$NETNS_LOG_DIR"/*; do
        [ -f "$f" ] || continue
        echo "---- $(basename "$f")"
        tail -n 60 "$f"
      done
    fi
    [ "${NETNS_KEEP_LOGS:-0}" = 1 ] && echo "netns: logs kept in $NETNS_LOG_DIR" || rm -rf "$NETNS_LOG_DIR"
  fi
  return $status
}

netns_on_exit() { netns_exit_cmds+=("$1"); }

# The process groups of netns_run: SIGTERM to each whole group; its leader (timeout) ends within its
# 10 s of grace; SIGKILL to whatever of the group is left 2 s later.
netns_stop_groups() {
  local group i
  for i in "${!netns_groups[@]}"; do
    group=${netns_groups[$i]}
    netns_group_ours "$group" "${netns_group_times[$i]}" || continue
    kill -TERM -- "-$group" 2>/dev/null || { netns_ours "$group" "${netns_group_times[$i]}" && kill -TERM "$group" 2>/dev/null; }
  done
  for i in "${!netns_groups[@]}"; do
    group=${netns_groups[$i]}
    wait "$group" 2>/dev/null || true
    for _ in $(seq 20); do kill -0 -- "-$group" 2>/dev/null || break; sleep 0.1; done
    netns_group_ours "$group" "${netns_group_times[$i]}" && kill -KILL -- "-$group" 2>/dev/null
  done
  netns_groups=()
  netns_group_times=()
}

# netns_limit SECONDS [PROGRAM_TESTS]: a time limit of a whole run stretched by the test program's time
# scale (ZORVIK_TEST_TIME_SCALE, which test.sh sets above 1 on a machine of few cores, times the machine's
# load per core above 1; without the program only the former), at most 2,300 s: within the CTest
# time-out of the end-to-end entries.
netns_limit() {
  local f=${ZORVIK_TEST_TIME_SCALE:-1}
  [ -n "${2:-}" ] && f=$("$2" --print-time-scale 2>/dev/null || echo "$f")
  awk -v s="$1" -v f="$f" 'BEGIN { if (f < 1) f = 1; v = int(s * f + 0.5); print (v > 2300 ? 2300 : v) }'
}

# netns_run SECONDS LOG command...: runs the command in a process group of its own (timeout makes one),
# its output to $NETNS_LOG_DIR/LOG, for at most SECONDS (then SIGTERM to the whole group, SIGKILL 10 s
# later), and returns its status (124: its time ran out). It runs in the background while the script
# waits, so a signal to the script acts at once, and an exit of the script stops the whole group: no X
# server, game or other program the command started outlives the test.
netns_run() {
  netns_run_bg "$@"
  wait "$NETNS_LAST_GROUP"
}

# netns_run_bg SECONDS LOG command...: netns_run without the wait, for a script that acts while the
# command runs: NETNS_LAST_GROUP is its process id, `wait "$NETNS_LAST_GROUP"` gives its status.
netns_run_bg() {
  local seconds=$1 log="$NETNS_LOG_DIR/$2"
  shift 2
  timeout -k 10 "$seconds" "$@" >"$log" 2>&1 &
  NETNS_LAST_GROUP=$!
  netns_groups+=("$NETNS_LAST_GROUP")
  netns_group_times+=("$(netns_start_time "$NETNS_LAST_GROUP")")
}

netns_add() {
  local ns
  ns=$(netns_name "$1")
  ip netns add "$ns" || return 1
  netns_made+=("$ns")
  ip -n "$ns" link set lo up
}

# A veth pair between two namespaces: ns1 dev1 addr1/len, ns2 dev2 addr2/len (an address may be "-").
netns_link() {
  local n1 n2
  n1=$(netns_name "$1"); n2=$(netns_name "$4")
  ip link add "$2" netns "$n1" type veth peer name "$5" netns "$n2" || return 1
  [ "$3" = - ] || ip -n "$n1" addr add "$3" dev "$2"
  [ "$6" = - ] || ip -n "$n2" addr add "$6" dev "$5"
  ip -n "$n1" link set "$2" up
  ip -n "$n2" link set "$5" up
}

# A home router: forwards, masquerades what leaves on wan0, lets in only answers.
netns_router_nat() {
  local ns
  ns=$(netns_name "$1")
  ip netns exec "$ns" sysctl -qw net.ipv4.ip_forward=1
  ip netns exec "$ns" nft -f - <<'EOF'
table ip zorvik_nat {
  chain postrouting {
    type nat hook postrouting priority srcnat; policy accept;
    oifname "wan0" counter masquerade
  }
  # Unasked packets from the wide-area side are dropped silently, as a home router's firewall does. The
  # drop also keeps the kernel from remembering them: otherwise a hole-punching packet that arrives
  # before the home's own one makes the router give the home's later packets another public port.
  chain input {
    type filter hook input priority filter; policy accept;
    iifname "wan0" ct state new drop
  }
  chain forward {
    type filter hook forward priority filter; policy drop;
    iifname "lan0" oifname "wan0" accept
    iifname "wan0" oifname "lan0" ct state established,related accept
  }
}
EOF
}

netns_setup() {
  trap netns_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP
  NETNS_LOG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-netns.XXXXXX")
  local n
  for n in home_a home_b router_a router_b wan; do netns_add "$n" || return 1; done
  ip -n "$(netns_name wan)" link add br0 type bridge
  ip -n "$(netns_name wan)" addr add "$NETNS_WAN_IP/24" dev br0
  ip -n "$(netns_name wan)" link set br0 up
  netns_link home_a eth0 "$NETNS_HOME_A_IP/24" router_a lan0 10.1.0.1/24 || return 1
  netns_link home_b eth0 "$NETNS_HOME_B_IP/24" router_b lan0 10.2.0.1/24 || return 1
  netns_link router_a wan0 "$NETNS_ROUTER_A_IP/24" wan port_a - || return 1
  netns_link router_b wan0 "$NETNS_ROUTER_B_IP/24" wan port_b - || return 1
  ip -n "$(netns_name wan)" link set port_a master br0
  ip -n "$(netns_name wan)" link set port_b master br0
  ip -n "$(netns_name home_a)" route add default via 10.1.0.1
  ip -n "$(netns_name home_b)" route add default via 10.2.0.1
  netns_router_nat router_a || return 1
  netns_router_nat router_b || return 1
}

# netns_exec SHORT_NAME command...: runs it inside that namespace and returns its status.
netns_exec() {
  local ns
  ns=$(netns_name "$1"); shift
  ip netns exec "$ns" "$@"
}

# netns_bg SHORT_NAME LOG command...: starts it in the background inside the namespace, its output to
# $NETNS_LOG_DIR/LOG; it is stopped (SIGTERM, then SIGKILL after 5 s) at exit. Sets NETNS_LAST_PID.
netns_bg() {
  local ns log
  ns=$(netns_name "$1"); log="$NETNS_LOG_DIR/$2"; shift 2
  ip netns exec "$ns" "$@" >"$log" 2>&1 &
  NETNS_LAST_PID=$!
  netns_pids+=("$NETNS_LAST_PID")
  netns_pid_times+=("$(netns_start_time "$NETNS_LAST_PID")")
}

# netns_wait_udp SHORT_NAME PORT: waits up to 5 s until a UDP socket is bound to PORT in the namespace.
netns_wait_udp() {
  local ns
  ns=$(netns_name "$1")
  for _ in $(seq 100); do
    ip netns exec "$ns" ss -Hlun "sport = :$2" 2>/dev/null | grep -q . && return 0
    sleep 0.05
  done
  echo "netns: nothing listens on UDP port $2 in $1" >&2
  return 1
}

# netns_stund: Debian's stund on the wide-area side, UDP 3478 at NETNS_WAN_IP and NETNS_STUN_ALT_IP (the
# second address the classic NAT-type tests are answered from), as a server's operator runs it; waits
# until it listens. (A test checks first that /usr/sbin/stund is there, and skips without it.)
NETNS_STUN_ALT_IP=203.0.113.11
netns_stund() {
  netns_exec wan ip addr add "$NETNS_STUN_ALT_IP/24" dev br0 || return 1
  netns_bg wan stund.log /usr/sbin/stund -h "$NETNS_WAN_IP" -a "$NETNS_STUN_ALT_IP"
  netns_wait_udp wan 3478
}

# netns_start [stund] [xvfb]: what a test script does first. netns_require; each named extra checked,
# skipping (or failing under CI) without it: "stund" Debian's /usr/sbin/stund, "xvfb" an X server for the
# games; netns_setup; the programs' leak checks on unless ASAN_OPTIONS says otherwise; with "stund", stund
# started on the wide-area side. Leaves the script (status 1) when the network or stund cannot be made.
netns_start() {
  local need
  netns_require
  for need in "$@"; do
    case $need in
      stund) [ -x /usr/sbin/stund ] || netns_skip "stund (package stun-server) is not installed" ;;
      xvfb) command -v Xvfb >/dev/null || netns_skip "Xvfb is not installed" ;;
      *) echo "netns: netns_start does not know \"$need\"" >&2; exit 1 ;;
    esac
  done
  netns_setup || { echo "netns: could not build the test network"; exit 1; }
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
  for need in "$@"; do
    [ "$need" = stund ] && { netns_stund || exit 1; }
  done
  return 0
}

# netns_impair SHORT_NAME DEV netem-arguments...: delay, loss, reordering on that link's way out.
# A kernel without netem: a router's wan0 gets the same from delay_line.py, for "delay D [J] [loss L%]"
# (the wide-area end of its link leaves the bridge; the line joins it to a new port of the bridge).
netns_impair() {
  local ns dev
  ns=$(netns_name "$1"); dev=$2
  ip netns exec "$ns" tc qdisc replace dev "$dev" root netem "${@:3}" 2>/dev/null && return 0
  case "$1/$dev" in
    router_a/wan0 | router_b/wan0) ;;
    *) echo "netns: no netem in this kernel, and no delay line for $1 $dev" >&2; return 1 ;;
  esac
  local who="$1 $dev" port=port_${1#router_} delay=0 jitter=0 loss=0
  shift 2
  while [ $# -gt 0 ]; do
    case "$1" in
      delay) delay=${2%ms}; shift 2
             case "${1:-}" in *ms) jitter=${1%ms}; shift ;; esac ;;
      loss) loss=${2%\%}; shift 2 ;;
      *) echo "netns: the delay line does not know '$1'" >&2; return 1 ;;
    esac
  done
  local wan
  wan=$(netns_name wan)
  ip -n "$wan" link set "$port" nomaster promisc on || return 1
  ip -n "$wan" link add "${port}_q" type veth peer name "${port}_l" || return 1
  ip -n "$wan" link set "${port}_q" master br0
  ip -n "$wan" link set "${port}_q" up
  ip -n "$wan" link set "${port}_l" up promisc on
  netns_bg wan "delay_$port.log" python3 "$(dirname "${BASH_SOURCE[0]}")/delay_line.py" "$port" "${port}_l" \
    "$delay" "$jitter" "$loss"
  echo "netns: no netem in this kernel: $who delayed ${delay} ms +- ${jitter} ms, ${loss} % lost, in user space"
}

# netns_check NAME command...: runs the check and counts it as passed or failed.
netns_check() {
  local name=$1; shift
  if "$@"; then
    netns_passed=$((netns_passed + 1))
    echo "PASS: $name"
  else
    netns_failed=$((netns_failed + 1))
    echo "FAIL: $name"
  fi
}

netns_finish() {
  echo "netns: $netns_passed passed, $netns_failed failed"
  [ "$netns_failed" = 0 ]
  exit $?
}
