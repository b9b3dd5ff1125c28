/*
 * Makes, empties and searches the battle's shell slots. A slot counts as free by its owner alone,
 * so whoever loads one must set the owner to claim it.
 */
#include "game/world/shot_table.h"

#include <new>

namespace bkm {

Shot FreshShotSlot() {
  Shot s{};
  s.owner = kFreeShotOwner;
  s.picture = kShellPicture;
  s.damage = 1;
  s.constant = 1;
  s.state = kShotFree;
  s.width = 5;
  s.height = 5;
  return s;
}

bool AllocateShotTable(ShotTable& table, uint16_t slotCount) {
  FreeShotTable(table);
  try {
    table.slots.assign(slotCount, FreshShotSlot());
  } catch (const std::bad_alloc&) {
    return false;
  }
  table.allocated = true;
  return true;
}

void FreeShotTable(ShotTable& table) {
  table.slots.clear();
  // clear() alone would keep the capacity; this asks for the memory back too.
  table.slots.shrink_to_fit();
  table.allocated = false;
}

int FirstFreeShotSlot(const ShotTable& table) {
  for (size_t i = 0; i < table.slots.size(); ++i) {
    if (table.slots[i].owner == kFreeShotOwner) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace bkm
