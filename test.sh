#!/usr/bin/env bash
# Sets everything up and runs every test (sanitizer build; window tests under a private Xvfb).
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
zorvik_install_packages
build="$zorvik_root/build/test"
zorvik_build "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_SANITIZE=ON -DZORVIK_BENCH=ON

# A display of our own, found free by Xvfb itself, stopped whatever happens.

displayfile=$(mktemp)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -noreset 4>"$displayfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
export LIBGL_ALWAYS_SOFTWARE=1
export SDL_AUDIODRIVER=dummy
export ALSOFT_DRIVERS=null
# The web view is a module loaded when a page first opens; the leak checker's tracer crashes walking the
# dynamic TLS of such late-loaded libraries unless the sanitizer leaves __tls_get_addr alone.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$zorvik_root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$zorvik_root/tests/ubsan.supp"

# The thread tests under ThreadSanitizer: a build folder of their own holding only that program.
tsan="$zorvik_root/build/tsan"
if [ ! -f "$tsan/build.ninja" ]; then
  cmake -S "$zorvik_root" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVIK_TSAN=ON
fi
cmake --build "$tsan" --parallel "${ZORVIK_JOBS:-$(nproc)}" --target ThreadTests
# The fuzz targets (clang, the entry ReaderFuzz runs them) are built here with the other builds, on every
# core: built inside their entry they ran on a share of the processors beside the end-to-end games and
# set the length of the whole test run.
fuzz_status=0
ZORVIK_FUZZ_BUILD_JOBS=${ZORVIK_JOBS:-$(nproc)} "$zorvik_root/tests/fuzz/run_fuzz.sh" "$build/fuzz" 0 all || fuzz_status=$?
[ "$fuzz_status" = 0 ] || [ "$fuzz_status" = 77 ] || exit "$fuzz_status"

# Two CTest entries a core and one more, at most four more than the cores: an end-to-end entry keeps
# about 0.4 of a core busy (the rest of its time it waits on the game it started, its X server and the
# game's real-time script steps), so with one entry a core the cores stood half idle.
cores=$(nproc)
# On a machine of few cores the entries side by side leave each game a fraction of a core: the end-to-end
# scripts' time limits stretch by 6 / cores there (3 on two cores); the waits themselves stay.
export ZORVIK_TEST_TIME_SCALE=${ZORVIK_TEST_TIME_SCALE:-$(awk -v c="$cores" 'BEGIN { printf "%.2f", (c >= 6 ? 1 : 6 / c) }')}
# Every game a test starts draws at most 30 frames a second: the end-to-end scripts wait in real time,
# and games drawing as often as their share of the processors allowed (up to 240 frames a second) were
# about four fifths of the entries' processor time (sampled), the other entries waiting behind them.
export ZORVIK_MAX_FRAME_RATE=${ZORVIK_MAX_FRAME_RATE:-30}
default_jobs=$(( 2 * cores + 1 < cores + 4 ? 2 * cores + 1 : cores + 4 ))
test_jobs=${ZORVIK_TEST_JOBS:-${ZORVIK_JOBS:-$default_jobs}}
# Every process the tests start carries this run's mark in its environment (unless a test gives it an
# environment of its own), so that what they leave running can be told from other work on the machine.
run_mark="ZORVIK_TEST_RUN=$$.$(date +%s%N)"
cd "$build"
status=0
# The thread tests mostly wait (about 95 s for under 10 s of CPU): they run beside the other entries, and
# their output is shown after them.
tsan_log=$(mktemp)
(cd "$tsan" && env "$run_mark" TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --output-on-failure --timeout 600 "$@" >"$tsan_log" 2>&1) &
tsan_pid=$!
trap 'kill $xvfb_pid $tsan_pid 2>/dev/null || true; rm -f "$displayfile" "$tsan_log"' EXIT
env "$run_mark" ctest --output-on-failure --parallel "$test_jobs" --timeout 600 "$@" || status=$?
wait $tsan_pid || status=$?
cat "$tsan_log"

# Nothing a test started may outlive it (a server, a game, an X server, stund, miniupnpd, postgres): a
# process still running now that carries this run's mark, or runs a program of these build folders, was
# left behind. It is named and killed, and the run fails. Processes of other trees on a shared machine
# carry neither. A process being stopped as its test ended is given a few seconds to go.
build_real=$(cd "$build" && pwd -P)
tsan_real=$(cd "$tsan" && pwd -P)
leftovers() {
  local pid
  {
    grep -lzxF "$run_mark" /proc/[0-9]*/environ 2>/dev/null || true
    find /proc/[0-9]*/exe -maxdepth 0 \( -lname "$build_real/*" -o -lname "$tsan_real/*" \) 2>/dev/null || true
  } | cut -d/ -f3 | sort -un | while read -r pid; do
    # (a zombie has ended: only its parent's reaping is due)
    [ "$pid" = "$$" ] || [ "$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)" = Z ] || echo "$pid"
  done
}
left=$(leftovers)
for _ in $(seq 10); do
  [ -n "$left" ] || break
  sleep 0.5
  left=$(leftovers)
done
if [ -n "$left" ]; then
  echo "test.sh: the tests left these processes running; they are killed now:"
  ps -o pid,ppid,etime,args -p "$(echo $left | tr ' ' ',')" || true
  kill -KILL $left 2>/dev/null || true
  status=1
fi
exit $status
