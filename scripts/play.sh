#!/usr/bin/env bash
# Sets up what is needed, builds, and starts the game under Wine on your display
# from out/Brakmor, where its settings file and error log stay between runs.
#   scripts/play.sh                  the game, BKM.exe
#   scripts/play.sh --editor [MAP]   the map editor, BKMME.exe, on MAP (a path
#                                    inside out/Brakmor, such as beta.mpd) or on
#                                    a new map; it saves its maps there too
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=BKM.exe
if [ "${1:-}" = "--editor" ]; then
  program=BKMME.exe
  shift
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY is not set); start the game from a graphical session" >&2
  exit 1
fi
"$here/setup.sh"
source "$here/lib/build.sh"
build_game
folder="$REPO/out/Brakmor"
mkdir -p "$folder"
cp -r "$REPO/build/windows/package/Brakmor/." "$folder/"
cd "$folder"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=${WINEDEBUG:--all}
exec wine "$program" "$@"
