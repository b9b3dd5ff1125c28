#include "game/session/menu_table.h"

#include <cstdio>

#include "game/session/command_ids.h"

namespace bkm {

namespace {

// One row of the table: the command's state in idle, in the room or on the
// result screen (host and client), and in the count down and the battle.
struct Row {
  uint16_t id;
  bool idle;
  bool roomHost;
  bool roomClient;
  bool countDown;
  bool runningHost;
  bool runningClient;
};

// Register and remove also depend on the lobby registration (below).
constexpr Row kRows[kRoomCommandCount] = {
    {ID_LOBBY, true, true, false, false, false, false},
    {ID_GAME_SETTINGS, true, true, true, false, false, false},
    {ID_ROOM_CREATE, true, true, false, false, false, false},
    {ID_DIRECT_ENTRY, true, false, false, false, false, false},
    {ID_LOBBY_REGISTER, false, true, false, false, false, false},
    {ID_LOBBY_UNREGISTER, false, true, false, false, false, false},
    {ID_READY, false, true, true, false, false, false},
    {ID_START_BATTLE, false, true, false, false, false, false},
    {ID_END_BATTLE, false, false, false, false, true, false},
    {ID_LEAVE_ROOM, false, true, true, false, true, true},
    {ID_OWN_TANK, false, true, true, false, false, false},
};

bool Enabled(const Row& row, SessionState state, const RoomRole& role) {
  switch (state) {
    case SessionState::kIdle: return row.idle;
    case SessionState::kInRoom:
    case SessionState::kGameResult: {
      bool on = role.host ? row.roomHost : row.roomClient;
      if (row.id == ID_LOBBY_REGISTER) on = on && !role.registered;
      if (row.id == ID_LOBBY_UNREGISTER) on = on && role.registered;
      return on;
    }
    case SessionState::kCountDown: return row.countDown;
    case SessionState::kRunning: return role.host ? row.runningHost : row.runningClient;
  }
  return false;
}

const char* StateText(SessionState state) {
  switch (state) {
    case SessionState::kIdle: return "IDLE";
    case SessionState::kInRoom: return "Starting...";
    case SessionState::kCountDown: return "Count down %d...";
    case SessionState::kRunning: return "Running";
    case SessionState::kGameResult: return "Game result";
  }
  return "";
}

}  // namespace

RoomMenuStates MenuStatesFor(SessionState state, const RoomRole& role) {
  RoomMenuStates out{};
  for (size_t i = 0; i < kRoomCommandCount; ++i) out[i] = {kRows[i].id, Enabled(kRows[i], state, role)};
  return out;
}

std::string SessionTitle(SessionState state, std::string_view mapName, int32_t count) {
  char stateText[32];
  std::snprintf(stateText, sizeof stateText, StateText(state), static_cast<int>(count));
  std::string title = "Brakmor - ";
  title.append(mapName);
  title += " - ";
  title += stateText;
  return title;
}

}  // namespace bkm
