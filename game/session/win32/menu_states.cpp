#include "game/session/win32/menu_states.h"

namespace bkm {

void ApplyMenuStates(HMENU menu, const RoomMenuStates& items) {
  for (const MenuItemState& item : items) {
    EnableMenuItem(menu, item.commandId, MF_BYCOMMAND | (item.enabled ? MF_ENABLED : MF_GRAYED));
  }
}

}  // namespace bkm
