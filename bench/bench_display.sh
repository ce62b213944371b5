# bench_display.sh - what the game benchmarks share (sourced, not run): the game of a build folder and a
# private Xvfb at 800 x 600 for it.

# bench_game BUILD_DIR: sets game to the build's Zorvik, or says why not and fails.
bench_game() {
  game="$(cd "$1" && pwd)/Zorvik"
  [ -x "$game" ] || { echo "no game at $game (build it first)"; return 1; }
}

# bench_start_xvfb: starts an Xvfb of our own and sets display (its number) and xvfb (its process),
# stopped when the script exits. The X server takes the lowest display number that is free (its lock
# file taken atomically, so two benchmarks never share one); ZORVIK_BENCH_DISPLAY=N asks for display
# N instead, for a machine whose displays are shared out by number (it fails when N is taken).
bench_start_xvfb() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  if [ -n "${ZORVIK_BENCH_DISPLAY:-}" ]; then
    Xvfb ":${ZORVIK_BENCH_DISPLAY#:}" -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  else
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  fi
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
  display=""
  read -r display <"$fifo"
  rm -f "$fifo"
  [ -n "$display" ] || { echo "no X server (display ${ZORVIK_BENCH_DISPLAY:-free} taken?)"; exit 1; }
}
