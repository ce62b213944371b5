#!/bin/sh
# Builds the fuzz targets with clang++ and runs them for a bounded time (default 20 s each).
#   tests/fuzz/run_fuzz.sh [build folder] [seconds] [target | all]
# "all" (the test suite's choice) builds every target and runs them side by side, each for the given
# seconds on one core; a single target runs alone (a longer run by hand: see README.md).
# Seconds 0 builds the targets and runs none (test.sh builds them with the other builds, ahead of the tests).
# ZORVIK_FUZZ_RUNS=N stops each target after N executions instead (the seconds stay an upper bound):
#   ZORVIK_FUZZ_RUNS=1000000 tests/fuzz/run_fuzz.sh build/fuzz 5400 LeagueFileFuzz
# Exit codes: 0 no crash, 77 skipped (no clang++ on this machine), anything else a failure.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-20}
target=${3:-XfileFuzz}
all_targets="XfileFuzz DesignFileFuzz ReplayFuzz JsonFuzz WavFuzz TextFileFuzz EncryptedFileFuzz DataQueryFuzz LanguageFileFuzz"
all_targets="$all_targets ScoresFileFuzz ConfigFileFuzz LeagueFileFuzz TournamentFileFuzz PlayerFileFuzz ControllerFileFuzz ResolutionFileFuzz"
all_targets="$all_targets PictureFuzz AccountReplyFuzz ProviderReplyFuzz ComputerDataFuzz"
all_targets="$all_targets LobbyProtocolFuzz LobbyTicketFuzz LobbyServerFuzz PeerWireFuzz StunFuzz LobbyGamesFuzz PreGameFuzz MatchWireFuzz"
all_targets="$all_targets WebServiceFuzz WebPayloadFuzz NatPunchFuzz"

# Dictionary and seed folder of a target (the seeds of the newer targets are under seeds/<target>).
dict_of() {
  case "$1" in
    XfileFuzz) echo "-dict=$here/xfile.dict" ;;
    DesignFileFuzz) echo "-dict=$here/design.dict" ;;
    ReplayFuzz) echo "-dict=$here/replay.dict" ;;
    *) echo "" ;;
  esac
}
seeds_of() {
  case "$1" in
    XfileFuzz) echo "$root/tests/Engine/Graphics/fixtures" ;;
    DesignFileFuzz) echo "$here/design_seeds" ;;
    ReplayFuzz) echo "$here/replay_seeds" ;;
    *) echo "$here/seeds/$1" ;;
  esac
}

if [ "$target" != all ] && ! echo " $all_targets " | grep -q " $target "; then
  echo "run_fuzz.sh: unknown target $target"
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "run_fuzz.sh: clang++ not found - skipped"
  exit 77
fi
[ "$target" = all ] && targets=$all_targets || targets=$target
# A new build folder gets Ninja when it is there (one folder keeps the generator it was made with).
generator=""
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  generator="-GNinja"
fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" $generator -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# "all" builds the project's default target, which is every fuzz target: the build tool then keeps the
# jobs busy across targets (make builds targets named on its command line one after the other).
[ "$target" = all ] && build_targets="" || build_targets="--target $target"
# shellcheck disable=SC2086
cmake --build "$build" --parallel "${ZORVIK_FUZZ_BUILD_JOBS:-2}" $build_targets
[ "$seconds" = 0 ] && exit 0

# Freed memory stays with the sanitizer's allocator: giving it back to the system now and then stalled
# a run for seconds on a busy virtual machine (taken for a hang by -timeout).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1"
# The targets of the game's files keep their user-data folders in memory when they can (the game's
# saves sync to disk, which would set the pace), else in the build folder; removed at the end.
scratch=$(mktemp -d /dev/shm/zorvik-fuzz.XXXXXX 2>/dev/null || mktemp -d "$build/tmp.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
run_one() {
  # The corpus grows in the build folder; the seeds start it. Crashes land in the build folder.
  mkdir -p "$build/corpus-$1"
  # shellcheck disable=SC2046
  "$build/$1" -max_total_time="$seconds" ${ZORVIK_FUZZ_RUNS:+-runs=$ZORVIK_FUZZ_RUNS} -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$build/$1-" -print_final_stats=1 $(dict_of "$1") "$build/corpus-$1" "$(seeds_of "$1")"
}
if [ "$target" != all ]; then
  run_one "$target"
  exit $?
fi

# All at once: each log kept, every failure named at the end.
pids=""
for t in $targets; do
  run_one "$t" >"$build/$t.log" 2>&1 &
  pids="$pids $t:$!"
done
failed=0
for entry in $pids; do
  t=${entry%%:*}
  if wait "${entry#*:}"; then
    echo "$t: $(grep -E '^Done [0-9]+ runs' "$build/$t.log" || echo "done")"
  else
    echo "$t: FAILED (log: $build/$t.log)"
    tail -n 40 "$build/$t.log"
    failed=1
  fi
done
exit $failed
