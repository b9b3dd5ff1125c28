// Small builders and a recording event port for tests of the world.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm::testing {

inline MapObject Object(ObjectKind kind, int32_t left, int32_t top, int32_t right, int32_t bottom,
                        uint8_t hp = 0, uint8_t team = kNoTeam) {
  MapObject o{};
  o.kind = static_cast<uint8_t>(kind);
  o.hp = hp;
  o.team = team;
  o.left = left;
  o.top = top;
  o.right = right;
  o.bottom = bottom;
  return o;
}

inline MapData Map(int32_t width, int32_t height, std::initializer_list<MapObject> objects = {}) {
  MapData map;
  map.width = width;
  map.height = height;
  map.objects = objects;
  return map;
}

// A living tank as battle setup leaves it: on its team, full hit points, no rank.
inline Player Tank(uint16_t id, uint8_t team, double x, double y, int16_t bodyAngle = 0,
                   uint8_t hitPoints = 10) {
  Player p{};
  p.id = id;
  p.team = team;
  p.connected = 1;
  p.x = x;
  p.y = y;
  p.scopeDistance = 300;
  p.bodyAngle = bodyAngle;
  p.hitPoints = hitPoints;
  p.rank = kNoRank;
  return p;
}

// A running battle: the shot table made for these players, the team counters set.
inline World Battle(MapData map, std::vector<Player> players, GameSetting setting = {kViewWidth, kViewHeight,
                                                                                      kTankHalfSize, 7, 5, 10, 7}) {
  World w;
  w.map = std::move(map);
  w.players = std::move(players);
  w.setting = setting;
  RefreshPristineCopy(w);
  w.teamsAtStart = TeamCount(w.players);
  AllocateShotTable(w.shots, static_cast<uint16_t>(setting.noa * w.players.size()));
  return w;
}

struct RecordingEvents : WorldEvents {
  void SoundEventAnnounced(const SoundEvent& e) override { sounds.push_back(e); }
  void ObjectChanged(size_t index) override { changedObjects.push_back(index); }
  void BattleEnded() override { ++battleEnds; }

  std::vector<SoundEvent> sounds;
  std::vector<size_t> changedObjects;
  int battleEnds = 0;
};

}  // namespace bkm::testing
