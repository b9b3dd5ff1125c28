#!/usr/bin/env bash
# Sets up what is needed, builds, and runs every test: the native core under the
# sanitizers, the fuzzers' smoke runs, the Windows-side tests under Wine and the
# end-to-end scenarios with the real BKM.exe on a private display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/setup.sh" || exit 1
source "$here/lib/build.sh"
source "$here/lib/wine-session.sh"

failed=0
timings=()

run_tier() {  # NAME BUILD_DIR [ctest arguments...]
  local name=$1 dir=$2
  shift 2
  local start=$SECONDS
  echo "== $name"
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" || failed=1
  timings+=("$name: $((SECONDS - start)) s")
}

start=$SECONDS
build_preset native || exit 1
build_preset fuzz || exit 1
build_preset windows -DBKM_DATA_DIR="$REPO/build/native/data" || exit 1
timings+=("build: $((SECONDS - start)) s")

run_tier "native" "$REPO/build/native"
run_tier "fuzz smoke" "$REPO/build/fuzz"

start=$SECONDS
wine_session_start "$REPO/build/windows"
trap wine_session_stop EXIT
timings+=("wine prefix and display: $((SECONDS - start)) s")
# The last tier's own time is CTest's closing line, which ends the output.
printf 'time by tier: %s\n' "$(IFS=';'; echo "${timings[*]}")" | sed 's/;/, /g'
echo "== wine and end to end"
ctest --test-dir "$REPO/build/windows" --output-on-failure -j "$JOBS" || failed=1
exit $failed
