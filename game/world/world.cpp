/*
 * Copies objects between the live and pristine lists and records team objects by position, so
 * those indices go stale once live objects are added, removed or reordered.
 */
#include "game/world/world.h"

namespace bkm {

void RefreshPristineCopy(World& world) { world.pristineObjects = world.map.objects; }

void RestoreLiveObjects(World& world) { world.map.objects = world.pristineObjects; }

void RebuildTeamLists(World& world) {
  world.teamBases.clear();
  world.teamAreas.clear();
  for (size_t i = 0; i < world.map.objects.size(); ++i) {
    auto kind = static_cast<ObjectKind>(world.map.objects[i].kind);
    if (kind == ObjectKind::kTeamBase) world.teamBases.push_back(i);
    if (kind == ObjectKind::kTeamArea) world.teamAreas.push_back(i);
  }
}

}  // namespace bkm
