// The game's one record of run-time state. Its plain layer is zeroed at
// start-up; its object layer lives from program load to exit. The Win32 shell
// owns the one instance and hands it to the core.
#pragma once

#include <cstdint>
#include <vector>

#include "common/map_file.h"
#include "common/random.h"
#include "game/input/input_state.h"
#include "game/shell/settings.h"

namespace bkm {

// Window and dialog handles as the shell stores them, without a Windows header.
using WindowHandle = void*;

constexpr uint16_t kNoPlayer = 0xFFFF;

struct GamePlain {
  uint8_t version[4];  // protocol version, 1.0.0.4
  char productName[256];
  char versionText[256];
  char legalNotice[256];

  uintptr_t lobbySocket;
  uintptr_t roomSocket;
  int32_t clientFlag;  // 1: not the host of a room; 0: hosting
  void* instance;
  int32_t joystickId;  // -1: none
  InputState input;    // control words, joystick range, assignment dialogs

  WindowHandle mainWindow;
  WindowHandle miniMapWindow;
  WindowHandle resultWindow;
  WindowHandle chatListWindow;
  WindowHandle chatInputWindow;
  WindowHandle lobbyWindow;

  Settings settings;
  char directEntryHost[257];

  uint16_t ownPlayerId;
  uint16_t watchedPlayerId;
  int32_t roomRegistered;
};

struct GameContext {
  GamePlain plain;

  // Object layer.
  MapData map;
  std::vector<MapObject> pristineObjects;
  Random random;
};

}  // namespace bkm
