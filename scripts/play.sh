#!/usr/bin/env bash
# Sets up what is needed, builds the Windows package, unpacks it into
# out/Brakmor as a player would and starts the game under Wine. Between runs
# the settings file, the error log, the maps the player made and every file
# of the package the player changed stay as they were (scripts/lib/unpack.py).
#
#   scripts/play.sh                  the game (BKM.exe)
#   scripts/play.sh --editor [MAP]   the map editor (BKMME.exe), on a map of the package or a path
#   scripts/play.sh --no-build ...   from the package as it was last built
#   scripts/play.sh --lobby-server [OPTIONS]
#                                    the lobby server bkm-lobby on this machine (ports 2236 and
#                                    8236, counters in out/lobby.sqlite; bkm-lobby --help lists
#                                    the OPTIONS)
#
# On a desktop (DISPLAY set) the window opens there. Without a display it
# starts a private display with a VNC server and a browser client and prints
# the one address to open in a browser. Ctrl+C closes the game's (or the
# editor's) main window as its close box does, so that it saves its settings,
# waits for it to end (a hard stop after 20 s) and stops everything it started.
# Wine's own messages go to out/wine.log.
# The browser client listens on 127.0.0.1:6080 (BKM_PLAY_PORT); to let other
# machines in, set BKM_PLAY_LISTEN=0.0.0.0 and BKM_PLAY_PASSWORD, the VNC
# password then asked for.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

program=BKM.exe
main_title="Brakmor - "
args=()
build=1
while [ $# -gt 0 ]; do
  case $1 in
    --editor) program=BKMME.exe; main_title="Map Editer - Brakmor -"; shift; [ $# -gt 0 ] && [[ $1 != --* ]] && { args=("$1"); shift; } ;;
    --no-build) build=0; shift ;;
    --lobby-server) shift; exec "$here/lib/lobby-server.sh" "$@" ;;
    *) echo "usage: scripts/play.sh [--no-build] [--editor [MAP]] | --lobby-server [OPTIONS]" >&2; exit 2 ;;
  esac
done

"$here/setup.sh"
source "$here/lib/build.sh"
[ $build -eq 1 ] && build_game

zip=$(ls "$REPO"/build/windows/package/Brakmor-*.zip 2>/dev/null | head -n 1)
if [ -z "$zip" ]; then
  echo "play: no package in build/windows/package; run without --no-build" >&2
  exit 1
fi
# A map given as a path of this machine reaches the editor as a Windows path.
map_path=""
[ ${#args[@]} -gt 0 ] && [ -f "${args[0]}" ] && map_path=$(realpath "${args[0]}")
# BKM_PLAY_DIR: where the package is unpacked (out/ of the repository).
out=${BKM_PLAY_DIR:-$REPO/out}
mkdir -p "$out"
python3 "$here/lib/unpack.py" "$zip" "$out"
cd "$out/Brakmor"

export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=${WINEDEBUG:--all}
wine_log="$out/wine.log"
: >"$wine_log"
[ -n "$map_path" ] && args=("$(winepath -w "$map_path" 2>>"$wine_log")")
source "$here/lib/wine-program.sh"
WINE_PROGRAM_MAIN_TITLE=$main_title

stop() {  # EXIT_STATUS
  trap - INT TERM
  wine_program_stop 20 || true
  exit "$1"
}

if [ -z "${DISPLAY:-}" ]; then
  source "$here/lib/browser-display.sh"
  browser_display_start
  trap browser_display_stop EXIT
fi
trap 'stop 130' INT
trap 'stop 143' TERM
wine_program_start "$wine_log" "$program" "${args[@]}"
if [ -n "${BROWSER_DISPLAY_URL:-}" ]; then
  echo "play: $program runs on a private display; open $BROWSER_DISPLAY_URL in a browser (Ctrl+C stops it)"
fi
status=0
wait "$WINE_PROGRAM_PID" || status=$?
trap - INT TERM
if [ $status -ne 0 ]; then
  echo "play: $program ended with exit code $status (Wine's messages: $wine_log)" >&2
fi
