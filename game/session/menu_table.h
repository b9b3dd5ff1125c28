// What each state makes of the room commands of the game menu and of the main
// window's title. Pure functions: the shell applies the result.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/session/session_state.h"

namespace bkm {

struct MenuItemState {
  uint16_t commandId;  // an id of menu 101
  bool enabled;

  friend bool operator==(const MenuItemState&, const MenuItemState&) = default;
};

// The eleven room commands; every other command of the menu stays enabled.
constexpr size_t kRoomCommandCount = 11;
using RoomMenuStates = std::array<MenuItemState, kRoomCommandCount>;

RoomMenuStates MenuStatesFor(SessionState state, const RoomRole& role);

// "Brakmor - <map name> - <state>", with the count in the count-down title.
// The map name is Shift-JIS bytes, and so is the result.
std::string SessionTitle(SessionState state, std::string_view mapName, int32_t count);

}  // namespace bkm
