#!/bin/bash
# idle_memory_bench.sh - what the game holds in memory while it is left alone: a few seconds on the start
# screen, then the idle demo stopped and started again four times (each next demo plays in another room:
# the old room is given up and the next loaded), so that a run goes through four changes of room.
# Prints, as minimum and median over the runs, the peak resident memory of the whole run (the game's
# own high-water mark, VmHWM) and, for each phase, its own high-water mark (the mark is reset as a phase
# begins, so a moment between two samples still counts) and the highest resident memory sampled in it
# (from /proc every 50 ms, each sample counted in the phase the game's script last logged). Then each
# run's figures with the scene every demo drew (room, table design, computer persons, from the game's
# log), so a run's peak can be traced to its rooms.
#
#   bench/idle_memory_bench.sh [BUILD_DIR] [RUNS] [SECONDS]    (default build/release, 5 runs, 4 s a phase)
#
# Each run starts the game afresh under a private Xvfb at 800 x 600 with Mesa's software renderer, in a
# home made once with the player "Bench". The game is sampled by the process id it was started with,
# never found by name: the servers and other games of the same build folder may run beside it.
# ZORVIK_RANDOM_SEED (passed on to the game) gives every run the same rooms and players; by default each
# run draws its own (the rooms each run drew are printed with its figures). ZORVIK_BENCH_TIMELINE=1
# prints every sample (time, phase, resident KiB, high-water mark KiB) on the standard error.
set -u
build="${1:-build/release}"
runs="${2:-5}"
phase="${3:-4}"
source "$(dirname "$0")/bench_display.sh"
bench_game "$build" || exit 1
bench_start_xvfb
home="$(mktemp -d /tmp/zorvik-memory-bench.XXXXXX)"
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; [ -n "${ZORVIK_BENCH_KEEP:-}" ] && echo "kept: $home" >&2 || rm -rf "$home"' EXIT
folder="$home/data/Korrin/ZorvikLite"
mkdir -p "$folder"

# The software renderer keeps the machine code of the shaders it compiled in Mesa's disk cache (in the
# user's home of the password file, whatever HOME says) and reads it back in later runs. A run that finds
# its shaders there peaks several MiB lower than one that compiles them (the compiler's working memory
# stays in the heap): each run counts the files the cache gained meanwhile (runs side by side share it).
shader_cache="${MESA_SHADER_CACHE_DIR:-${XDG_CACHE_HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)/.cache}/mesa_shader_cache}"
cache_files() { find "$shader_cache" -type f 2>/dev/null | wc -l; }

run_game() { # script text; appends "<phase> <KiB>", "hwm_<phase> <KiB>", "scene <phase> <text>", "peak <KiB>", "end"
  printf '%s' "$1" >"$home/script.txt"
  rm -f "$folder/LogFile.txt"
  local cached_before
  cached_before=$(cache_files)
  # The subshell becomes the game (exec, twice): $! is the game's own process id.
  (cd "$(dirname "$game")" && exec env -u XDG_CONFIG_HOME \
    HOME="$home" XDG_DATA_HOME="$home/data" DISPLAY=":$display" LANG=en_GB.UTF-8 LIBGL_ALWAYS_SOFTWARE=1 \
    ALSOFT_DRIVERS=null ZORVIK_SCRIPT="$home/script.txt" ZORVIK_STARTUP_DIALOG=auto SDL_AUDIODRIVER=dummy \
    "$game" >/dev/null 2>&1) &
  # Stopped if it runs well past its script (phases of $phase s and the loads between them).
  local pid=$! rss hwm peak=0 current previous="" status limit=$((120 + 15 * phase))
  local deadline=$((SECONDS + limit))
  declare -A high=() mark=()
  while status=$(cat "/proc/$pid/status" 2>/dev/null) && ! grep -q '^State:.*zombie' <<<"$status"; do
    if ((SECONDS > deadline)); then
      echo "(the game ran past $limit s: stopped)" >&2
      kill "$pid" 2>/dev/null
      break
    fi
    rss=$(awk '/^VmRSS:/ {print $2}' <<<"$status")
    hwm=$(awk '/^VmHWM:/ {print $2}' <<<"$status")
    if [ -n "$rss" ]; then
      current=$(sed -n 's/.*Script> log phase \([a-z_0-9]*\).*/\1/p' "$folder/LogFile.txt" 2>/dev/null | tail -n 1)
      current="${current:-loading}"
      [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
      # The sample that sees a new phase was taken as it began (one sample late at most): it counts in
      # the phase before, and the mark is reset to begin the new one's (writing 5 to clear_refs resets
      # VmHWM to the resident memory of that moment).
      local counted=$current
      if [ "$current" != "$previous" ]; then
        counted=$previous
        echo 5 >"/proc/$pid/clear_refs" 2>/dev/null
        previous=$current
      fi
      if [ -n "$counted" ]; then
        [ -n "$hwm" ] && [ "${mark[$counted]:-0}" -lt "$hwm" ] && mark[$counted]=$hwm
        [ "${high[$counted]:-0}" -lt "$rss" ] && high[$counted]=$rss
      fi
      [ -n "${ZORVIK_BENCH_TIMELINE:-}" ] && echo "timeline $(date +%s.%N | cut -c7-14) $current $rss $hwm" >&2
    fi
    sleep 0.05
  done
  wait "$pid"
  for p in "${!high[@]}"; do echo "$p ${high[$p]}"; done
  for p in "${!mark[@]}"; do echo "hwm_$p ${mark[$p]}"; done
  echo "peak $peak"
  echo "compiled $(($(cache_files) - cached_before))"
  grep -q 'timed out' "$folder/LogFile.txt" && echo "(a script step timed out)" >&2
  # The run's seed (ZORVIK_RANDOM_SEED=it draws the same scenes again) and each demo's scene, in the
  # phase it was drawn in (the start screen's own idle demo, after 55 s, too).
  awk '/Random seed / { sub(/.*Random seed /, ""); print "seed " $1 }
       /Script> log phase / { sub(/.*Script> log phase /, ""); phase = $1 }
       /Idle demo scene: / { sub(/.*Idle demo scene: /, ""); print "scene " (phase == "" ? "loading" : phase) " " $0 }' \
    "$folder/LogFile.txt"
  echo "end"
}

# The player "Bench", made on the first start.
run_game $'screen uNEW\nwait 0.5\nclick 320 217\nwait 0.3\ntype Bench\nkey Return\nwait 0.5\nclick 320 447\nscreen STAR\nquit\n' >/dev/null 2>&1
# The start screen, then five demos, each stopped for the next: four changes of room.
demos=5
script=$'screen uUSR\nclick 320 447\nscreen STAR\nlog phase start_screen\nwait '"$phase"$'\n'
for ((d = 1; d <= demos; ++d)); do
  ((d > 1)) && script+=$'log phase stopped_'"$((d - 1))"$'\nkey Escape\nscreen STAR\nwait 1\n'
  script+=$'log phase demo_'"$d"$'\ndemo\nstate 7\nwait '"$phase"$'\n'
done
script+=$'quit\n'
for ((i = 1; i <= runs; ++i)); do
  run_game "$script" >>"$home/results.txt"
done
python3 - "$home/results.txt" "$demos" <<'EOF'
import statistics, sys
runs, run = [], {}
for line in open(sys.argv[1]):
    parts = line.split(maxsplit=2)
    if parts == ['end']:
        runs.append(run)
        run = {}
    elif len(parts) == 2 and parts[0] == 'compiled':
        run['compiled'] = int(parts[1])
    elif len(parts) == 2 and parts[0] == 'seed':
        run['seed'] = parts[1]
    elif parts and parts[0] == 'scene' and len(parts) == 3:
        run.setdefault('scenes', []).append((parts[1], parts[2].strip()))
    elif len(parts) == 2 and parts[1].isdigit():
        run[parts[0]] = int(parts[1]) / 1024
demos = int(sys.argv[2])
phases = ['start_screen'] + [f'{kind}_{d}' for d in range(1, demos + 1) for kind in ('demo', 'stopped') if (kind, d) != ('stopped', demos)]
def line(label, values):
    if values:
        print(f"{label:46} min {min(values):7.1f} median {statistics.median(values):7.1f} MiB ({len(values)} runs)")
    else:
        print(f"{label:46} no figures")
line('peak resident memory (whole run)', [r['peak'] for r in runs if 'peak' in r])
for name in phases:
    line(f'high-water mark, {name}', [r[f'hwm_{name}'] for r in runs if f'hwm_{name}' in r])
    line(f'highest resident memory sampled, {name}', [r[name] for r in runs if name in r])
for i, r in enumerate(runs, 1):
    compiled = r.get('compiled', 0)
    print(f"run {i}: peak {r.get('peak', 0):.1f} MiB, seed {r.get('seed', '?')}, "
          f"{compiled} new files in the shader cache{' (shaders compiled, not found there)' if compiled else ''}")
    scenes = {}
    for phase, text in r.get('scenes', []):
        scenes.setdefault(phase, []).append(text)
    for name in phases:
        if f'hwm_{name}' in r or name in r:
            print(f"  {name:13} mark {r.get(f'hwm_{name}', 0):6.1f} sampled {r.get(name, 0):6.1f} MiB  {'; '.join(scenes.get(name, []))}")
EOF
