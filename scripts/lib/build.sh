# Sourced by the scripts: configure and build one preset (CMakePresets.json)
# quietly, with its log kept in the build tree and shown when it fails.
#   build_preset PRESET [extra cmake arguments...]

REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# BKM_JOBS caps the parallel jobs where several builds share one machine.
JOBS=${BKM_JOBS:-$(nproc 2>/dev/null || echo 2)}

build_preset() {
  local preset=$1
  shift
  local dir="$REPO/build/$preset"
  mkdir -p "$dir"
  # The presets are found in the working folder.
  if ! (cd "$REPO" && cmake --preset "$preset" "$@") >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    echo "build: configuring $preset failed" >&2
    return 1
  fi
  if ! (cd "$REPO" && cmake --build --preset "$preset" -j "$JOBS") >"$dir/build.log" 2>&1; then
    grep -E -B2 -A8 'error|Error' "$dir/build.log" | head -80
    echo "build: building $preset failed (log: $dir/build.log)" >&2
    return 1
  fi
}

build_game() {
  build_preset native && build_preset windows -DBKM_DATA_DIR="$REPO/build/native/data"
}
