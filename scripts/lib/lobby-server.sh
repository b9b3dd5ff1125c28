#!/usr/bin/env bash
# scripts/play.sh --lobby-server [OPTIONS]: sets up what is needed, builds the
# optimised bkm-lobby and starts it in the foreground; its log goes to the
# terminal, Ctrl+C stops it cleanly. Without options it listens on 2236 for
# the game and on 8236 for the web page, with its counters in out/lobby.sqlite;
# each option given overrides its default alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../setup.sh"
source "$here/build.sh"
mkdir -p "$REPO/build"
cmake --preset bench -S "$REPO" >"$REPO/build/bench-configure.log" 2>&1 || { cat "$REPO/build/bench-configure.log"; exit 1; }
cmake --build --preset bench --target bkm-lobby -j "$JOBS" >/dev/null
# The script's defaults first: bkm-lobby takes the last value of an option
# (and a --config file's lines in its place), so each option the operator
# gives overrides its default alone.
out=${BKM_PLAY_DIR:-$REPO/out}
mkdir -p "$out"
defaults=(--port 2236 --http 8236 --db "$out/lobby.sqlite")
http=8236 previous=""
for word in "$@"; do
  case $previous in
    --http) http=$word ;;
    --config) http="" ;;  # the file may name another port
  esac
  previous=$word
done
where="on the web port it logs below"
[ -n "$http" ] && [ "$http" != 0 ] && where="on http://localhost:$http/"
echo "lobby: games find it when the [SETTING] section of their Brakmor.ini says LobbyHost=<this machine>;" \
  "its room list is $where" >&2
exec "$REPO/build/bench/lobby-server/bkm-lobby" "${defaults[@]}" "$@"
