#!/usr/bin/env bash
# How long practice battles last: a real BKM.exe host under Wine on the
# default map with its player idle and three bkm-bot clients over two teams,
# BKM_BATTLES battles (10) in a row; prints each battle's length. Builds what
# it needs (the optimised bots, the Windows package), starts a private Wine
# prefix and display, and runs in a network namespace of its own where the
# machine allows it, as the scenarios do.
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
BKM_E2E_ARTIFACTS="$REPO/build/bench/battle-length" \
  "$REPO/tests/e2e/isolated.sh" python3 "$here/battle_length_scenario.py" "$@"
