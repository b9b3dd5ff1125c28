// The table of shells in flight: made at each battle start with NOA slots per
// player, sent to the clients whole, free slots included.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/records.h"

namespace bkm {

struct ShotTable {
  bool allocated = false;  // false: no battle yet, or the allocation failed
  std::vector<Shot> slots;
};

// The record of a slot at allocation: free, a 5 x 5 normal shell, all else 0.
Shot FreshShotSlot();

// Replaces the table with `slotCount` fresh slots; on failure there is no
// table and the result is false.
bool AllocateShotTable(ShotTable& table, uint16_t slotCount);
void FreeShotTable(ShotTable& table);

// The first slot in table order whose owner is free, or -1.
int FirstFreeShotSlot(const ShotTable& table);

// Frees a slot; its other fields keep their values, as the clients see them.
inline void FreeShot(Shot& shot) {
  shot.state = kShotFree;
  shot.owner = kFreeShotOwner;
}

}  // namespace bkm
