#include "game/session/menu_table.h"

#include <gtest/gtest.h>

#include <set>

#include "game/session/command_ids.h"

namespace bkm {
namespace {

std::set<uint16_t> EnabledIds(SessionState state, RoomRole role) {
  std::set<uint16_t> on;
  for (const MenuItemState& item : MenuStatesFor(state, role)) {
    if (item.enabled) on.insert(item.commandId);
  }
  return on;
}

struct Case {
  const char* what;
  SessionState state;
  RoomRole role;
  std::set<uint16_t> enabled;
};

TEST(MenuTable, EachStateEnablesExactlyItsRoomCommands) {
  const std::set<uint16_t> roomHost = {ID_LOBBY,  ID_GAME_SETTINGS, ID_ROOM_CREATE, ID_LOBBY_REGISTER,
                                       ID_READY,  ID_START_BATTLE,  ID_LEAVE_ROOM,  ID_OWN_TANK};
  std::set<uint16_t> roomHostRegistered = roomHost;
  roomHostRegistered.erase(ID_LOBBY_REGISTER);
  roomHostRegistered.insert(ID_LOBBY_UNREGISTER);
  const std::set<uint16_t> roomClient = {ID_GAME_SETTINGS, ID_READY, ID_LEAVE_ROOM, ID_OWN_TANK};
  const std::set<uint16_t> idle = {ID_LOBBY, ID_GAME_SETTINGS, ID_ROOM_CREATE, ID_DIRECT_ENTRY};

  const Case cases[] = {
      {"idle", SessionState::kIdle, {false, false}, idle},
      {"idle, host flag left over", SessionState::kIdle, {true, true}, idle},
      {"in room, host", SessionState::kInRoom, {true, false}, roomHost},
      {"in room, host, registered", SessionState::kInRoom, {true, true}, roomHostRegistered},
      {"game result, host", SessionState::kGameResult, {true, false}, roomHost},
      {"game result, host, registered", SessionState::kGameResult, {true, true}, roomHostRegistered},
      {"in room, client", SessionState::kInRoom, {false, false}, roomClient},
      {"game result, client", SessionState::kGameResult, {false, true}, roomClient},
      {"count down, host", SessionState::kCountDown, {true, false}, {}},
      {"count down, client", SessionState::kCountDown, {false, false}, {}},
      {"running, host", SessionState::kRunning, {true, true}, {ID_END_BATTLE, ID_LEAVE_ROOM}},
      {"running, client", SessionState::kRunning, {false, false}, {ID_LEAVE_ROOM}},
  };
  for (const Case& c : cases) EXPECT_EQ(EnabledIds(c.state, c.role), c.enabled) << c.what;
}

TEST(MenuTable, CoversTheElevenRoomCommandsOnce) {
  std::set<uint16_t> ids;
  for (const MenuItemState& item : MenuStatesFor(SessionState::kIdle, {})) ids.insert(item.commandId);
  const std::set<uint16_t> expected = {ID_LOBBY,          ID_GAME_SETTINGS,    ID_ROOM_CREATE, ID_DIRECT_ENTRY,
                                       ID_LOBBY_REGISTER, ID_LOBBY_UNREGISTER, ID_READY,       ID_START_BATTLE,
                                       ID_END_BATTLE,     ID_LEAVE_ROOM,       ID_OWN_TANK};
  EXPECT_EQ(ids, expected);
}

TEST(SessionTitle, NamesTheMapAndTheState) {
  EXPECT_EQ(SessionTitle(SessionState::kIdle, "beta", 0), "Brakmor - beta - IDLE");
  EXPECT_EQ(SessionTitle(SessionState::kInRoom, "beta", 0), "Brakmor - beta - Starting...");
  EXPECT_EQ(SessionTitle(SessionState::kCountDown, "beta", 2), "Brakmor - beta - Count down 2...");
  EXPECT_EQ(SessionTitle(SessionState::kRunning, "beta", 0), "Brakmor - beta - Running");
  EXPECT_EQ(SessionTitle(SessionState::kGameResult, "beta", 0), "Brakmor - beta - Game result");
  // A map name with a conversion in it is shown as it stands.
  EXPECT_EQ(SessionTitle(SessionState::kCountDown, "%s%d", 1), "Brakmor - %s%d - Count down 1...");
}

}  // namespace
}  // namespace bkm
