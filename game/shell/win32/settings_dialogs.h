// The modal settings dialogs of the game menu. Each returns true for OK and
// false for Cancel, Escape or the close box, which change nothing. What
// happens after OK (creating a room, sending to the clients, resizing the
// window) is the command's.
#pragma once

#include <windows.h>

#include <cstdint>

#include "game/world/records.h"

namespace bkm {

struct App;

// Dialog 127: player name and draw interval.
bool ShowUserSettingsDialog(App& app);
// Dialog 126: player name, entry password, host.
bool ShowDirectEntryDialog(App& app);
// Dialog 119: the room's name, players, interval, passwords and comment.
bool ShowRoomSettingsDialog(App& app);
// Dialog 124: the map and the battle parameters.
bool ShowGameSettingsDialog(App& app);

// What the own tank dialog needs of the graphics: the preview of the own tank
// in the chosen team and picture.
class OwnTankPreview {
 public:
  virtual ~OwnTankPreview() = default;
  virtual void Build(const Player& own, uint8_t team, uint8_t picture) = 0;
  // Draws the preview centred in the control `frameId` of `dialog`.
  virtual void Paint(HWND dialog, int frameId) = 0;
};

// Dialog 114: the own player's team and tank picture, among `tankTypes`
// types; `preview` may be null (no preview is drawn). OK without an own
// player ends it as cancelled.
bool ShowOwnTankDialog(App& app, int tankTypes, OwnTankPreview* preview);

}  // namespace bkm
