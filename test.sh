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

# Two CTest entries a core and one more, at most four more than the cores: an end-to-end entry keeps
# about 0.4 of a core busy (the rest of its time it waits on the game it started, its X server and the
# game's real-time script steps), so with one entry a core the cores stood half idle.
cores=$(nproc)
# On a machine of few cores the entries side by side leave each game a fraction of a core: the end-to-end
# scripts' time limits stretch by 6 / cores there (3 on two cores); the waits themselves stay.
export ZORVIK_TEST_TIME_SCALE=${ZORVIK_TEST_TIME_SCALE:-$(awk -v c="$cores" 'BEGIN { printf "%.2f", (c >= 6 ? 1 : 6 / c) }')}
default_jobs=$(( 2 * cores + 1 < cores + 4 ? 2 * cores + 1 : cores + 4 ))
test_jobs=${ZORVIK_TEST_JOBS:-${ZORVIK_JOBS:-$default_jobs}}
cd "$build"
status=0
ctest --output-on-failure --parallel "$test_jobs" --timeout 600 "$@" || status=$?
(cd "$tsan" && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --output-on-failure --timeout 600 "$@") || status=$?
exit $status
