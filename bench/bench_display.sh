# bench_display.sh - what the game benchmarks share (sourced, not run): the game of a build folder and a
# private Xvfb at 800 x 600 for it.

# bench_game BUILD_DIR: sets game to the build's Zorvik, or says why not and fails.
bench_game() {
  game="$(cd "$1" && pwd)/Zorvik"
  [ -x "$game" ] || { echo "no game at $game (build it first)"; return 1; }
}

# bench_start_xvfb: starts an Xvfb of our own (on a display it finds free) and sets display (its
# number) and xvfb (its process), stopped when the script exits.
bench_start_xvfb() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  xvfb=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
}
