#!/usr/bin/env bash
# The room on the internet with the long cuts (a client cut off for 60 s, one
# that stops reading for 150 s, the host cut off from everybody): a real
# BKM.exe host under Wine, bkm-bot clients and a BKM.exe client, each in a
# network namespace of its own behind its own faulty link. Builds what it
# needs, starts a private Wine prefix and display and prints the table of what
# each peer saw (tests/e2e/net_faults.py); exits 1 when a point did not hold.
# Needs root (network namespaces); --short runs the test command's form.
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
BKM_E2E_ARTIFACTS="$REPO/build/bench/net-faults" \
  "$REPO/tests/e2e/isolated.sh" python3 "$here/net_faults.py" "$@"
