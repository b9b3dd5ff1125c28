#!/usr/bin/env bash
# scripts/play.sh --lobby-server [OPTIONS]: sets up what is needed, builds the
# optimised bkm-lobby and starts it in the foreground; its log goes to the
# terminal, Ctrl+C stops it cleanly. Without options it listens on 2236 for
# the game and on 8236 for the web page, with its counters in out/lobby.sqlite.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../setup.sh"
source "$here/build.sh"
mkdir -p "$REPO/build" "$REPO/out"
cmake --preset bench -S "$REPO" >"$REPO/build/bench-configure.log" 2>&1 || { cat "$REPO/build/bench-configure.log"; exit 1; }
cmake --build --preset bench --target bkm-lobby >/dev/null
if [ $# -eq 0 ]; then
  set -- --port 2236 --http 8236 --db "$REPO/out/lobby.sqlite"
  echo "lobby: games find it when their Brakmor.ini says LobbyHost=<this machine>; its room list is on http://localhost:8236/" >&2
fi
exec "$REPO/build/bench/lobby-server/bkm-lobby" "$@"
