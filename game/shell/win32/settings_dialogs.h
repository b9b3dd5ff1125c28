// The modal settings dialogs of the game menu. Each returns true for OK and
// false for Cancel, Escape or the close box, which change nothing. What
// happens after OK (creating a room, sending to the clients, resizing the
// window) is the command's.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "game/graphics/win32/own_tank_preview.h"

namespace bkm {

struct App;

// Dialog 127: player name and draw interval.
bool ShowUserSettingsDialog(App& app);
// Dialog 126: player name, entry password, host.
bool ShowDirectEntryDialog(App& app);
// Dialog 119: the room's name, players, interval, passwords and comment.
bool ShowRoomSettingsDialog(App& app);
// The system's open-file dialog, as the game settings dialog's map button
// opens it.
using OpenFileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);

// Dialog 124: the map and the battle parameters; the map button opens
// `openFile`.
bool ShowGameSettingsDialog(App& app, OpenFileDialog openFile = GetOpenFileNameW);

// Dialog 114: the own player's team and tank picture, among `tankTypes`
// types; `preview` may be null (no preview is drawn). OK without an own
// player ends it as cancelled.
bool ShowOwnTankDialog(App& app, int tankTypes, OwnTankPreview* preview);

}  // namespace bkm
