// The room commands' states of the menu table applied to a real menu.
#pragma once

#include <windows.h>

#include "game/session/menu_table.h"

namespace bkm {

// Sets each item of `menu` (by command id) enabled or grayed.
void ApplyMenuStates(HMENU menu, const RoomMenuStates& items);

}  // namespace bkm
