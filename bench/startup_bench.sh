#!/bin/bash
# startup_bench.sh - how long a player waits for the game's window: from the start of the process to
# the first frame on screen (the game's log line "First frame on screen <s> s after the start", to
# 1 / 100 s), and to the window being mapped (seen from outside with xdotool), with the peak resident
# memory of a run that then sits idle on the start screen for a few seconds.
#
#   bench/startup_bench.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]    (default build/release, 5 runs, 5 s)
#
# Each run starts the game afresh under a private Xvfb at 800 x 600 with Mesa's software renderer, in a
# home made once with the player "Bench" (so the start goes straight to the start screen); the minimum
# and median over the runs are printed.
set -u
build="${1:-build/release}"
runs="${2:-5}"
idle="${3:-5}"
command -v xdotool >/dev/null || { echo "xdotool is needed"; exit 1; }
source "$(dirname "$0")/bench_display.sh"
bench_game "$build" || exit 1
bench_start_xvfb
home="$(mktemp -d /tmp/zorvik-startup-bench.XXXXXX)"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$home"' EXIT
folder="$home/data/Korrin/ZorvikLite"
mkdir -p "$folder"

run_game() { # script text; prints "<mapped seconds> <first frame seconds> <peak KiB> <CPU seconds at the window>"
  printf '%s' "$1" >"$home/script.txt"
  rm -f "$folder/LogFile.txt" "$home/peak.txt"
  local start
  start=$(date +%s.%N)
  (cd "$(dirname "$game")" && exec /usr/bin/time -f '%M' -o "$home/peak.txt" timeout 120 env -u XDG_CONFIG_HOME \
    HOME="$home" XDG_DATA_HOME="$home/data" DISPLAY=":$display" LANG=en_GB.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 \
    ALSOFT_DRIVERS=null ZORVIK_SCRIPT="$home/script.txt" ZORVIK_STARTUP_DIALOG=auto SDL_AUDIODRIVER=dummy \
    "$game" >/dev/null 2>&1) &
  local pid=$! mapped=""
  while kill -0 $pid 2>/dev/null; do
    if DISPLAY=":$display" xdotool search --onlyvisible --name 'Zorvik' >/dev/null 2>&1; then
      mapped=$(echo "$(date +%s.%N) - $start" | bc)
      break
    fi
    sleep 0.005
  done
  wait $pid
  local first
  first=$(sed -n 's/.*First frame on screen \([0-9.]*\) s.*/\1/p' "$folder/LogFile.txt" | head -n 1)
  local cpu
  cpu=$(sed -n 's/.*Window on screen [0-9.]* s after the start, \([0-9.]*\) s of CPU.*/\1/p' "$folder/LogFile.txt" | head -n 1)
  echo "${mapped:-none} ${first:-none} $(tail -n 1 "$home/peak.txt") ${cpu:-none}"
}

# The player "Bench", made on the first start.
run_game $'screen uNEW\nwait 0.5\nclick 320 217\nwait 0.3\ntype Bench\nkey Return\nwait 0.5\nclick 320 447\nscreen STAR\nquit\n' >/dev/null
for ((i = 1; i <= runs; ++i)); do
  run_game $'screen uUSR\nclick 320 447\nscreen STAR\nwait '"$idle"$'\nquit\n' >>"$home/results.txt"
done
python3 - "$home/results.txt" <<'EOF'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1]) if line.strip()]
def show(label, values, unit, scale=1.0):
    v = [float(x) * scale for x in values if x != 'none']
    if v:
        print(f"{label:34} min {min(v):8.3f} median {statistics.median(v):8.3f} {unit} ({len(v)} runs)")
    else:
        print(f"{label:34} no figures")
show("window mapped after start", [r[0] for r in rows], "s")
show("CPU used when the window was made", [r[3] for r in rows if len(r) > 3], "s")
show("first frame on screen after start", [r[1] for r in rows], "s")
show("peak resident memory", [r[2] for r in rows], "MiB", 1 / 1024)
EOF
