#!/bin/sh
# Builds a fuzz target with clang++ and runs it for a bounded time (default 20 s): the .x reader
# (XfileFuzz, the default), the design-file reader (DesignFileFuzz) or the replay-file reader (ReplayFuzz).
#   tests/fuzz/run_fuzz.sh [build folder] [seconds] [target]
# Exit codes: 0 no crash, 77 skipped (no clang++ on this machine), anything else a failure.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/fuzz}
seconds=${2:-20}
target=${3:-XfileFuzz}
case "$target" in
  XfileFuzz) dict="$here/xfile.dict"; seeds="$root/tests/Engine/Graphics/fixtures" ;;
  DesignFileFuzz) dict="$here/design.dict"; seeds="$here/design_seeds" ;;
  ReplayFuzz) dict="$here/replay.dict"; seeds="$here/replay_seeds" ;;
  *) echo "run_fuzz.sh: unknown target $target"; exit 2 ;;
esac

if ! command -v clang++ >/dev/null 2>&1; then
  echo "run_fuzz.sh: clang++ not found - skipped"
  exit 77
fi
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "$target"
# The corpus grows in the build folder; the hand-written fixtures seed it.
mkdir -p "$build/corpus-$target"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
exec "$build/$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -dict="$dict" -print_final_stats=1 "$build/corpus-$target" "$seeds"
