#!/bin/sh
# run_test.sh PROGRAM [ARGS...] - runs one test program for CTest.
#
# LeakSanitizer's end-of-run check stops every thread with a tracer; now and then, with GTK's and
# WebKit's worker threads still winding down, the tracer itself crashes ("LeakSanitizer has
# encountered a fatal error") after every test has passed. That is the runtime failing, not a test or a
# leak: such a run, and only such a run, is repeated once. Any other failure stands.
#
# The program runs in a session of its own, which everything it starts (servers, games, X servers)
# shares unless it makes its own. Once the program has ended, however it ended, whatever is still in
# that session was left behind by a test: it is named and killed, and the run fails.
out=$(mktemp "${TMPDIR:-/tmp}/zorvik-test.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT

# The processes of session $1 still running (zombies have ended: only their parent's reaping is due).
left_in_session() {
  ps -eo pid=,sid=,stat=,args= | awk -v sid="$1" '$2 == sid && $3 !~ /^Z/'
}

# Stopped itself (Ctrl+C in a terminal, which no longer reaches the program's own session), it takes
# that session down with it.
session=""
trap 'rm -f "$out"; [ -z "$session" ] || kill -s KILL -- -"$session" 2>/dev/null; exit 130' INT TERM HUP

for attempt in 1 2; do
  # In the background a job is no process group's leader, so setsid makes the session without forking:
  # the program's pid names its session.
  setsid "$@" >"$out" 2>&1 &
  session=$!
  wait "$session"
  rc=$?
  cat "$out"
  # A process that was being stopped as the program ended is given a few seconds to go.
  left=$(left_in_session "$session")
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -z "$left" ] && break
    sleep 0.5
    left=$(left_in_session "$session")
  done
  if [ -n "$left" ]; then
    echo "run_test.sh: $1 left these processes running; they are killed now:"
    echo "$left"
    echo "$left" | awk '{ print $1 }' | xargs kill -KILL 2>/dev/null
    [ "$rc" -ne 0 ] || rc=1
  fi
  [ "$rc" -eq 0 ] && exit 0
  if [ "$attempt" -eq 1 ] && [ -z "$left" ] && grep -q 'LeakSanitizer has encountered a fatal error' "$out" &&
     grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
    echo "run_test.sh: the leak checker's tracer crashed after all tests passed; running $1 once more"
    continue
  fi
  exit "$rc"
done
exit "$rc"
