#!/usr/bin/env bash
# Sets up what is needed, builds the benchmarks and runs them.
#
#   scripts/bench.sh [BEFORE]
#
# BEFORE is a source tree of the build before a change (for example a second
# worktree at main's commit: git worktree add ../before main); its bench/
# folder is replaced by this tree's, so that both builds are measured by the
# same scenarios, and it is built beside this one. Then every figure with a
# goal is measured for this build (and BEFORE's), in interleaved runs
# (BKM_BENCH_RUNS, default 3), and printed as min / median / max against its
# goal (bench/compare.py): the 19-bot room with a real BKM.exe host under Wine,
# a client BKM.exe in a 20-player battle, the normal view's frame, the tank
# sprites' rebuilds and the world tick. With BEFORE, the frame scenario's
# pictures of both builds must be the same, byte for byte. Then what one frame
# asks of Wine, for each build (bench/graphics/frame_trace.py).
#
# Then, for this build only, the benchmarks that compare with a fixed
# yardstick: the tick, the receive path against memcpy, the room load
# scenario, a peer's flood of small frames, the sprite turns, the mixer, the
# lobby server under load, under attack and over PostgreSQL, and the map
# editor on a map of 100,000 objects and its band selection; last, end to end, how long practice battles last and the
# room on a network with faulty links (bench/net/net_faults.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
before=${1:-}
if [ -n "$before" ]; then
  before=$(cd "$before" && pwd)
fi
"$here/setup.sh"
source "$here/lib/build.sh"
source "$here/lib/wine-session.sh"
build_preset native
build_preset bench
build_preset windows -DBKM_DATA_DIR="$REPO/build/native/data"
# The build before: only what the comparison runs of it (its own benchmarks of
# parts that changed since may not build there).
build_before() {  # PRESET TARGETS [-- cmake arguments]
  local preset=$1 targets=() log="$before/build/$1-bench-build.log"
  shift
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  mkdir -p "$before/build"
  if ! (cd "$before" && cmake --preset "$preset" "$@" && cmake --build --preset "$preset" -j "$JOBS" \
        --target "${targets[@]}") >"$log" 2>&1; then
    tail -40 "$log"
    echo "bench: building $preset of $before failed (log: $log)" >&2
    return 1
  fi
}
if [ -n "$before" ]; then
  rm -rf "$before/bench"
  cp -R "$REPO/bench" "$before/bench"
  build_before bench world_tick_bench
  build_before windows bkm_package graphics_frame_scenario -- -DBKM_DATA_DIR="$REPO/build/native/data"
fi

wine_session_start "$REPO/build/windows"
trap wine_session_stop EXIT
python3 "$REPO/bench/compare.py" --after "$REPO" ${before:+--before "$before"} --runs "${BKM_BENCH_RUNS:-3}"
# What a frame asks of Wine: its calls, objects and system calls, counted.
for tree in "$REPO" ${before:+"$before"}; do
  echo "== one frame under Wine, $tree"
  python3 "$REPO/bench/graphics/frame_trace.py" "$tree/build/windows"
done
wine_session_stop
trap - EXIT

bench="$REPO/build/bench/bench"
"$bench/world/world_tick_bench"
"$bench/net/receive_frames_bench"
"$bench/graphics/sprite_turn_bench"
"$bench/net/room_load_scenario"
"$bench/net/flood_scenario"
"$bench/sound/sound_mix_bench"
"$bench/lobby/lobby_load_scenario"
"$bench/lobby/lobby_cluster_scenario"
# The attacks of a public lobby; `lobby_attack_scenario PATH` runs them
# against another build of bkm-lobby.
"$bench/lobby/lobby_attack_scenario"
"$bench/editor/editor_bench"
"$bench/editor/editor_band_bench"

# Practice: how long battles of three bots and an idle host last.
"$REPO/bench/net/battle_length_scenario.sh"
# The room on a network of namespaces with delay, loss, long cuts, a client
# that stops reading and a host cut off.
"$REPO/bench/net/net_faults.sh"
