#!/usr/bin/env bash
# install_test.sh BUILD_DIR - the install rule, checked on a temporary prefix (nothing is installed on the
# machine): `cmake --install` puts the programs, module, data, desktop entry, icon, documents, servers
# and units where they belong; the installed game, started from another folder, runs on its installed
# data (its log says so) through its Publish_Test (exit code 100 and a screenshot) and writes nothing
# into its installed folders; the installed desktop entry is valid and starts the installed launcher by
# its full path; the installed servers start from there on loopback and stop on SIGTERM.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zorvik-install.XXXXXX")
xvfb_pid=""
game_pid=""
cleanup() {
  [ -z "$game_pid" ] || { kill -KILL "$game_pid" 2>/dev/null || true; }
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install_test: $*"; exit 1; }

# A blank in the prefix: the desktop entry must quote the launcher's path.
prefix="$work/the prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }

# Where everything goes.
for f in games/Zorvik games/ZorvikLauncher lib/games/zorvik/libzorvik_browser.so share/games/zorvik/Data/Main/VeraBd.ttf \
         share/applications/zorvik.desktop share/icons/hicolor/scalable/apps/zorvik.svg \
         share/doc/zorvik/copyright share/doc/zorvik/changelog.gz share/doc/zorvik-server/copyright \
         bin/ZorvikLobbyServer bin/ZorvikFacilitator bin/zorvik-server \
         lib/systemd/system/zorvik-lobby.service lib/systemd/system/zorvik-facilitator.service \
         share/man/man6/Zorvik.6.gz share/man/man6/ZorvikLauncher.6.gz share/man/man1/zorvik-server.1.gz \
         share/man/man1/ZorvikLobbyServer.1.gz share/man/man1/ZorvikFacilitator.1.gz share/man/man1/ZorvikWebService.1.gz; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
for f in games/Zorvik games/ZorvikLauncher bin/ZorvikLobbyServer bin/ZorvikFacilitator bin/zorvik-server; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done
# The whole data, nothing less, but the build's test data; its fonts are links to Debian's.
[ ! -e "$prefix/share/games/zorvik/Data/Test" ] && [ ! -e "$prefix/share/games/zorvik/Data/Tests" ] ||
  fail "the build's test data was installed"
diff -rq -x Test -x Tests "$build/Data" "$prefix/share/games/zorvik/Data" >"$work/data.diff" ||
  { head "$work/data.diff"; fail "the installed data differs from the build's"; }
for font in "$prefix"/share/games/zorvik/Data/Main/*.ttf; do
  [ "$(readlink "$font")" = "/usr/share/fonts/truetype/ttf-bitstream-vera/$(basename "$font")" ] ||
    fail "$font is not a link to ttf-bitstream-vera's font"
done

# Each unit starts its program where this install put it (the prefix's blank quoted), not /usr/bin's.
for unit in "$prefix"/lib/systemd/system/*.service; do
  program=$(sed -n 's/^ExecStart=\("[^"]*"\|[^ ]*\).*/\1/p' "$unit")
  case "$program" in
    "\"$prefix/bin/"*"\"") ;;
    *) fail "$(basename "$unit") starts $program, not a program of $prefix/bin" ;;
  esac
  program=${program#\"}
  [ -x "${program%\"}" ] || fail "$(basename "$unit") starts $program, which is not installed"
done

# The desktop entry: valid, and its Exec is the installed launcher (quoted for the blank).
entry="$prefix/share/applications/zorvik.desktop"
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
grep -qxF "Exec=\"$prefix/games/ZorvikLauncher\"" "$entry" || { grep '^Exec' "$entry"; fail "Exec does not name the installed launcher"; }

# Nothing the game does may write into its installed folders (read-only to a player; this test may
# run as root, which could write there all the same): what changes there after this stamp is a fault.
touch "$work/installed-stamp"
sleep 1

# A display of the test's own (the game takes the whole screen), found free by Xvfb itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"

# Runs a program with a private home and the test's display, from a folder that is not the program's.
run_in_home() {
  local home=$1; shift
  mkdir -p "$home/elsewhere"
  (cd "$home/elsewhere" && exec env -u XDG_DATA_DIRS DISPLAY=":$(head -n1 "$work/display")" HOME="$home" \
     XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" LANG=en_GB.UTF-8 \
     ASAN_OPTIONS=detect_leaks=0 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zorvik-test-session-bus \
     LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null "$@")
}

# The installed game's self-test.
home="$work/home"
status=0
run_in_home "$home" "$prefix/games/Zorvik" Publish_Test >"$work/game.out" 2>&1 || status=$?
folder="$home/data/Korrin/ZorvikLite"
[ "$status" -eq 100 ] || { tail -20 "$work/game.out"; tail -20 "$folder/LogFile.txt" 2>/dev/null; fail "Publish_Test ended with $status"; }
shot="$folder/Projects/Publish_ScreenShot.png"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG screenshot at $shot"
grep -qF "Game data: installed, $prefix/share/games/zorvik" "$folder/LogFile.txt" ||
  { grep 'Game data' "$folder/LogFile.txt"; fail "the log does not name the installed data"; }
echo "install_test: the installed game ran Publish_Test on its installed data"

# The desktop entry's command (checked above to be the installed launcher alone) starts the installed
# game on the installed data; the game's log says so.
launcher="$prefix/games/ZorvikLauncher"
home2="$work/home2"
status=0
run_in_home "$home2" env ZORVIK_LAUNCHER_ANSWER=ok ZORVIK_STARTUP_DIALOG=auto "$launcher" >"$work/launcher.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$work/launcher.out"; fail "the launcher ended with $status, not 1 (game started)"; }
grep -qF "game data: installed, $prefix/share/games/zorvik" "$work/launcher.out" ||
  { cat "$work/launcher.out"; fail "the launcher did not say it uses the installed data"; }
# The game runs on without its parent: found by its own program path under this test's prefix, and
# ended by the test (or, on a failure, with the test's display).
for _ in $(seq 100); do
  game_pid=$(pgrep -f -x "$prefix/games/Zorvik" | head -n1 || true)
  [ -z "$game_pid" ] || break
  sleep 0.1
done
[ -n "$game_pid" ] || fail "the game the launcher started is not running"
log2="$home2/data/Korrin/ZorvikLite/LogFile.txt"
said="Game data: installed, $prefix/share/games/zorvik"
for _ in $(seq 600); do grep -qF "$said" "$log2" 2>/dev/null && break; sleep 0.1; done
grep -qF "$said" "$log2" 2>/dev/null || fail "the game the launcher started did not log its installed data"
kill -TERM "$game_pid" 2>/dev/null || true
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
echo "install_test: the installed desktop entry started the installed launcher and game"

changed=$(find "$prefix" -newer "$work/installed-stamp")
[ -z "$changed" ] || fail "the game wrote into its installed folders: $changed"

"$here/check_servers.sh" "$prefix/bin"

# The operator's restore from the installed web service, as root (plain sudo, an easy slip): the store
# it puts in place, and its lock, belong to the service's user (the data folder's owner), who then
# serves from it; run as another user than the folder's owner, it refuses and names that owner.
if [ "$(id -u)" -eq 0 ]; then
  web="$prefix/bin/ZorvikWebService"
  chmod 0711 "$work"  # the service's user reaches the installed program (the folder stays unlisted)
  shared=$(mktemp -d /tmp/zorvik-restore.XXXXXX)
  trap 'cleanup; rm -rf "$shared"' EXIT
  chmod 0755 "$shared"
  data="$shared/web"
  mkdir "$data"
  chown nobody:nogroup "$data"
  as_nobody() { runuser -u nobody -- env ASAN_OPTIONS=detect_leaks=0 "$@"; }
  as_nobody "$web" --data "$data" --backup "$data/backup.sqlite" >"$work/backup.out" 2>&1 ||
    { cat "$work/backup.out"; fail "the service's user could not make a backup"; }
  ASAN_OPTIONS=detect_leaks=0 "$web" --data "$data" --restore "$data/backup.sqlite" >"$work/restore.out" 2>&1 ||
    { cat "$work/restore.out"; fail "--restore as root failed"; }
  for f in "$data/web.sqlite" "$data/web.sqlite.lock"; do
    [ "$(stat -c %U:%G "$f")" = nobody:nogroup ] || { ls -l "$data"; fail "--restore as root left $f owned by $(stat -c %U:%G "$f")"; }
  done
  as_nobody "$web" --data "$data" --backup "$data/after.sqlite" >"$work/after.out" 2>&1 ||
    { cat "$work/after.out"; fail "the service's user cannot open the store root restored"; }
  status=0
  runuser -u daemon -- env ASAN_OPTIONS=detect_leaks=0 "$web" --data "$data" --restore "$data/backup.sqlite" \
    >"$work/other.out" 2>&1 || status=$?
  [ "$status" -ne 0 ] && grep -q "belongs to nobody" "$work/other.out" ||
    { cat "$work/other.out"; fail "--restore as another user than the folder's owner did not refuse naming it"; }
  echo "install_test: --restore as root left a store the service's user owns; as another user it refused"
else
  echo "install_test: not root - the restore as root is not checked"
fi
