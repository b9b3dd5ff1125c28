#!/usr/bin/env bash
# The room under load, end to end: a real BKM.exe host under Wine with 19
# bkm-bot clients at Comm 40 for 60 seconds (BKM_BOTS_SECONDS). Prints the
# host's CPU share of one core, the bytes per second each client received
# against the game state's wire size, the control-to-game-state latency, late
# ticks and lost frames (wine_scenario.sh builds and provides what it needs).
exec "$(dirname "$0")/wine_scenario.sh" bots_scenario.py bots-scenario "$@"
