#!/usr/bin/env bash
# How long practice battles last: a real BKM.exe host under Wine on the
# default map with its player idle and three bkm-bot clients over two teams,
# BKM_BATTLES battles (10) in a row; prints each battle's length
# (wine_scenario.sh builds and provides what it needs).
exec "$(dirname "$0")/wine_scenario.sh" battle_length_scenario.py battle-length "$@"
