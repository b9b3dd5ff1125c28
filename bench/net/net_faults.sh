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
exec "$here/wine_scenario.sh" net_faults.py net-faults "$@"
