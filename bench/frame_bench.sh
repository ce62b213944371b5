#!/bin/bash
# frame_bench.sh - what a player pays for a frame: the whole game process's CPU time a frame (every
# thread's, the software renderer's too) on the start screen, in a match and in the idle demo (all its
# frames, and those in which its camera moves), at 800 x 600 under a private Xvfb with Mesa's software
# renderer, and the draw calls a frame (all, and the interface's).
#
#   bench/frame_bench.sh [BUILD_DIR] [RUNS] [BATCH]    (default build/release, 5 runs, 1)
#
# BATCH 0 draws the interface's quads one by one, as before the quad batch (see EngQuadBatchGL.h).
# ZORVIK_BENCH_DISPLAY=N runs the X server on display N (see bench_display.sh).
#
# Each run starts the game afresh in a home of its own and measures each scene for a few seconds through
# the game's script ("measure" steps, see game/program/ScriptedInput.h); the minimum and median over the
# runs are printed, with the peak resident memory of the process (start screen and a match in one run,
# the idle demo in another). Screenshots of the last run stay in the home folder printed at the end.
set -u
build="${1:-build/release}"
runs="${2:-5}"
batch="${3:-1}"
source "$(dirname "$0")/bench_display.sh"
bench_game "$build" || exit 1
bench_start_xvfb

home="$(mktemp -d /tmp/zorvik-frame-bench.XXXXXX)"
folder="$home/data/Korrin/ZorvikLite"
mkdir -p "$folder" "$home/shots"

run_game() { # script text [label of the run's peak memory]
  printf '%s' "$1" >"$home/script.txt"
  rm -f "$folder/LogFile.txt" "$home/peak.txt"
  (cd "$(dirname "$game")" && /usr/bin/time -f '%M' -o "$home/peak.txt" timeout 180 env -u XDG_CONFIG_HOME HOME="$home" XDG_DATA_HOME="$home/data" DISPLAY=":$display" LANG=en_GB.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null \
    ZORVIK_SCRIPT="$home/script.txt" ZORVIK_SCRIPT_SHOTS="$home/shots" ZORVIK_STARTUP_DIALOG=auto \
    SDL_AUDIODRIVER=dummy "$game" >/dev/null 2>"$home/errors.txt")
  grep -h 'Bench>\|timed out' "$folder/LogFile.txt" >>"$home/results.txt"
  [ -n "${2:-}" ] && echo "Peak> $2: $(tail -n 1 "$home/peak.txt") KiB" >>"$home/results.txt"
}

# The player "Bench", made on the first start (the name popup opens by itself, or by a click on the name
# when the system's user name is offered).
run_game $'screen uNEW\nwait 0.5\nclick 320 217\nwait 0.3\ntype Bench\nkey Return\nwait 0.5\nclick 320 447\nscreen STAR\nquit\n'
continue="batch $batch"$'\nscreen uUSR\nclick 320 447\nscreen STAR\n'
for ((i = 1; i <= runs; ++i)); do
  # The start screen, then a single match against the computer (its rallies the control mode's).
  run_game "${continue}wait 2"$'\nmeasure start 5\nshot start\noption ControlMode 0\nclick 555 73\nscreen SING\nwait 0.5\nclick 320 451\nstate 2\nwait 1\nplay rally\nmeasure match 5\nshot match\nquit\n' start+match
  # The idle demo: two computer persons play in the room on show; then only the frames in which its
  # camera moves (between its moves the still scene is kept and put back), gathered until they make
  # five seconds.
  run_game "${continue}wait 1"$'\ndemo\nstate 7\nwait 2\nmeasure demo 5\nshot demo\ntimeout 90\nmeasure demo_moving 5 moving\nshot demo_moving\nquit\n' demo
done

grep 'timed out' "$home/results.txt" && echo "(a script step timed out: see $folder/LogFile.txt)"
python3 - "$home/results.txt" <<'EOF'
import re, statistics, sys
rows = {}
for line in open(sys.argv[1]):
    m = re.search(r'Bench> (\w+): (\d+) frames, ([\d.]+) ms CPU a frame, ([\d.]+) draws a frame, ([\d.]+) interface'
                  r'(?: draws a frame, ([\d.]+) ms on the game)?', line)
    if m:
        rows.setdefault(m.group(1), []).append([float(m.group(i) or 'nan') for i in (2, 3, 4, 5, 6)])
# "game thread": the median CPU ms a frame of the thread that runs the game and hands the draws to the
# driver; the rest of a frame's CPU is the software renderer's threads' (and the sound's, the network's).
print(f"{'scene':8} {'runs':>4} {'frames':>7} {'CPU ms/frame min':>17} {'median':>7} {'game thread':>12} {'draws':>6}"
      f" {'interface draws':>16}")
for name in ('start', 'match', 'demo', 'demo_moving'):
    r = rows.get(name)
    if not r:
        print(f"{name:8} no figures")
        continue
    cpu = [x[1] for x in r]
    print(f"{name:8} {len(r):4} {statistics.median(x[0] for x in r):7.0f} {min(cpu):17.2f} {statistics.median(cpu):7.2f}"
          f" {statistics.median(x[4] for x in r):12.2f} {statistics.median(x[2] for x in r):6.1f}"
          f" {statistics.median(x[3] for x in r):16.1f}")
peaks = {}
for line in open(sys.argv[1]):
    m = re.search(r'Peak> ([\w+]+): (\d+) KiB', line)
    if m:
        peaks.setdefault(m.group(1), []).append(int(m.group(2)) / 1024)
for name, p in peaks.items():
    print(f"peak resident memory, {name}: min {min(p):.1f} MiB, median {statistics.median(p):.1f} MiB ({len(p)} runs)")
EOF
echo "screenshots and logs: $home"
