#!/usr/bin/env bash
# Sets up what is needed, builds the benchmarks and runs them: the tick, the
# receive path against memcpy, the room load scenario, the sprite turns, the
# mixer, the lobby server under load and the map editor on a map of 100,000
# objects natively (optimised), the frame
# scenario under Wine with the generated data.
# Each prints what it measured and what it compares with.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh"
source "$here/lib/build.sh"
source "$here/lib/wine-session.sh"
build_preset native
build_preset bench
build_preset windows -DBKM_DATA_DIR="$REPO/build/native/data"

bench="$REPO/build/bench/bench"
"$bench/world/world_tick_bench"
"$bench/net/receive_frames_bench"
"$bench/graphics/sprite_turn_bench"
"$bench/net/room_load_scenario"
"$bench/sound/sound_mix_bench"
"$bench/lobby/lobby_load_scenario"
"$bench/editor/editor_bench"
"$bench/editor/editor_band_bench"

wine_session_start "$REPO/build/windows"
trap wine_session_stop EXIT
wine "$REPO/build/windows/bench/graphics/graphics_frame_scenario.exe" "$REPO/build/windows/package/Brakmor"
wine_session_stop
trap - EXIT

# The room under load end to end: a BKM.exe host and 19 bkm-bot clients.
"$REPO/bench/net/bots_scenario.sh"
