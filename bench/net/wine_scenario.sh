#!/usr/bin/env bash
# Runs one end-to-end bench scenario (a Python script beside this file) with a
# real BKM.exe under Wine: builds what it needs (the native tree, the optimised
# bots, the Windows package), starts a private Wine prefix and display, and
# runs the script in a network namespace of its own where the machine allows
# it, as the scenarios do. Its artifacts go to build/bench/ARTIFACTS.
#   wine_scenario.sh SCRIPT ARTIFACTS [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
script=$1 artifacts=$2
shift 2
"$repo/scripts/setup.sh"
source "$repo/scripts/lib/build.sh"
source "$repo/scripts/lib/wine-session.sh"
build_preset native
build_preset bench
build_preset windows -DBKM_DATA_DIR="$REPO/build/native/data"

wine_session_start "$REPO/build/windows"
trap wine_session_stop EXIT
BKM_PACKAGE_DIR="$REPO/build/windows/package/Brakmor" \
BKM_PROBE="$REPO/build/windows/tests/e2e/bkmprobe.exe" \
BKM_BOT="$REPO/build/bench/tools/bot/bkm-bot" \
BKM_E2E_ARTIFACTS="$REPO/build/bench/$artifacts" \
  "$REPO/tests/e2e/isolated.sh" python3 "$here/$script" "$@"
