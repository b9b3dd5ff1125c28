// The game's one record of run-time state. Its plain layer is zeroed at
// start-up; its object layer lives from program load to exit. The Win32 shell
// owns the one instance and hands it to the core.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/input_state.h"
#include "game/base/settings.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// Window and dialog handles as the shell stores them, without a Windows header.
using WindowHandle = void*;

struct GamePlain {
  uint8_t version[4];  // protocol version, 1.0.0.4
  char productName[256];
  char versionText[256];
  char legalNotice[256];

  uintptr_t lobbySocket;
  void* instance;
  int32_t joystickId;  // -1: none
  InputState input;    // control words, joystick range, assignment dialogs

  WindowHandle mainWindow;
  WindowHandle miniMapWindow;
  WindowHandle resultWindow;
  WindowHandle chatListWindow;
  WindowHandle chatInputWindow;
  WindowHandle lobbyWindow;

  // The modal settings dialogs while they are open, so that the end of a
  // client's count down can close them.
  WindowHandle userSettingsDialog;
  WindowHandle directEntryDialog;
  WindowHandle roomSettingsDialog;
  WindowHandle gameSettingsDialog;

  Settings settings;
  char directEntryHost[257];

  Session session;  // the battle state and its count
  int32_t roomRegistered;
};

struct GameContext {
  GamePlain plain;

  // Object layer. The world holds the map, its pristine copy, the players,
  // the own and watched player ids and the one random generator.
  World world;
};

}  // namespace bkm
