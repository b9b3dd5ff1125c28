#!/usr/bin/env bash
# Takes the players' guide's pictures (docs/guide) from the end-to-end run:
# run scripts/test.sh first, then this; it copies the screens the scenarios
# saved in build/windows/e2e-artifacts (or the folder given) under the names
# the guide uses. The pictures are the game's own screens, never drawn by hand.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
guide=$here/docs/guide
artifacts=${1:-$here/build/windows/e2e-artifacts}
declare -A pictures=(
  [game-battle.png]=two-games-host-sees-guest.png
  [lobby.png]=lobby-room-list.png
  [result.png]=two-games-display.png
  [chat.png]=chat-2-same-team.png
  [editor.png]=editor-1-map-open.png
  [editor-tools.png]=editor-6-zoom-grid.png
)
for name in "${!pictures[@]}"; do
  source=$artifacts/${pictures[$name]}
  [ -f "$source" ] || { echo "guide: no $source; run scripts/test.sh first" >&2; exit 1; }
  cp "$source" "$guide/$name"
  echo "guide: $name from ${pictures[$name]}"
done
