#!/usr/bin/env bash
# The room under load, end to end: a real BKM.exe host under Wine with 19
# bkm-bot clients at Comm 40 for 60 seconds (BKM_BOTS_SECONDS). Builds what
# it needs (the optimised bots, the Windows package), starts a private Wine
# prefix and display, and prints the host's CPU share of one core, the bytes
# per second each client received against the game state's wire size, the
# control-to-game-state latency, late ticks and lost frames. Runs in a network
# namespace of its own where the machine allows it, as the scenarios do.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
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
BKM_E2E_ARTIFACTS="$REPO/build/bench/bots-scenario" \
  "$REPO/tests/e2e/isolated.sh" python3 "$here/bots_scenario.py" "$@"
