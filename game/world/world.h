// The world of one room: its players, the live map and its pristine copy, the
// team lists, the shells in flight, the damage log and the battle counters.
// Host and clients hold the same world; the host's tick changes it, clients
// overwrite theirs from the host's messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/map_file.h"
#include "common/random.h"
#include "game/base/game_setting.h"
#include "game/world/records.h"
#include "game/world/shot_table.h"

namespace bkm {

class ObjectScan;

struct World {
  std::vector<Player> players;  // entry order, the host first
  MapData map;                  // the live objects change during a battle
  std::vector<MapObject> pristineObjects;  // the objects as loaded
  std::vector<size_t> teamBases;  // indices into map.objects, map order
  std::vector<size_t> teamAreas;
  ShotTable shots;
  std::vector<DamageRecord> damageLog;
  GameSetting setting{kViewWidth, kViewHeight, kTankHalfSize, 7, 5, 10, 7};
  uint16_t comm = 40;  // tick period in milliseconds (held with the room setting)
  uint16_t ownPlayerId = kNoPlayerId;
  uint16_t watchedPlayerId = kNoPlayerId;
  int teamsAtStart = 0;
  int teamsEliminated = 0;
  Random random;
  // The tick's object scan of the live map, made again when the map's
  // rectangles or kinds are no longer those it was made from.
  std::shared_ptr<const ObjectScan> objectScan;
};

// What the tick tells the rest of the game. The host's implementation sends to
// the clients and plays sounds; it must not add or remove players or shot
// slots while the tick runs.
class WorldEvents {
 public:
  virtual ~WorldEvents() = default;
  // Sent to every client, then played locally.
  virtual void SoundEventAnnounced(const SoundEvent& event) = 0;
  // The live object at this index changed its hit points.
  virtual void ObjectChanged(size_t objectIndex) = 0;
  // At most one team is left: the battle ends, not by command. Every tick
  // says so again while that holds, so the host stops ticking once told.
  virtual void BattleEnded() = 0;
};

// The pristine copy becomes an exact copy of the live objects (after a map load).
void RefreshPristineCopy(World& world);
// The live objects become an exact copy of the pristine copy (battle start).
void RestoreLiveObjects(World& world);
// Refills the team base and team area lists from the live objects, in map order.
void RebuildTeamLists(World& world);

}  // namespace bkm
