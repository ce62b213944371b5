#!/bin/sh
# run_test.sh PROGRAM [ARGS...] - runs one test program for CTest.
#
# LeakSanitizer's end-of-run check stops every thread with a tracer; now and then, with GTK's and
# WebKit's worker threads still winding down, the tracer itself crashes ("LeakSanitizer has
# encountered a fatal error") after every test has passed. That is the runtime failing, not a test or a
# leak: such a run, and only such a run, is repeated once. Any other failure stands.
out=$(mktemp "${TMPDIR:-/tmp}/zorvik-test.XXXXXX") || exit 1
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$@" >"$out" 2>&1
  rc=$?
  cat "$out"
  [ "$rc" -eq 0 ] && exit 0
  if [ "$attempt" -eq 1 ] && grep -q 'LeakSanitizer has encountered a fatal error' "$out" &&
     grep -q '^\[  PASSED  \]' "$out" && ! grep -q '^\[  FAILED  \]' "$out"; then
    echo "run_test.sh: the leak checker's tracer crashed after all tests passed; running $1 once more"
    continue
  fi
  exit "$rc"
done
exit "$rc"
