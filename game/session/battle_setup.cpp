#include "game/session/battle_setup.h"

#include <cstring>
#include <cstdint>
#include <optional>

#include "common/geometry.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

constexpr int kScopeAtStart = 300;

bool OwnsBase(const World& world, uint8_t team) {
  for (size_t index : world.teamBases) {
    if (world.map.objects[index].team == team) return true;
  }
  return false;
}

bool AnyFreeBase(const World& world, int teams) {
  for (int b = 0; b < teams; ++b)
    if (world.map.objects[world.teamBases[b]].team == kNoTeam) return true;
  return false;
}

// Every player's team gets one of the first `teams` bases at random; then each
// of the first `teams` areas takes the team of the first of those bases that
// it overlaps.
void AssignBasesAndAreas(World& world, int teams) {
  for (const Player& p : world.players) {
    // A team number outside 0-19 is not counted among the teams and gets no
    // base. A team beyond the count (the count must be as old as the player
    // list) finds every base taken and gets none either.
    if (p.team >= kTeamCount || OwnsBase(world, p.team) || !AnyFreeBase(world, teams)) continue;
    size_t pick;
    do {
      pick = world.teamBases[static_cast<size_t>(world.random.Next() % teams)];
    } while (world.map.objects[pick].team != kNoTeam);
    world.map.objects[pick].team = p.team;
  }
  for (int a = 0; a < teams; ++a) {
    MapObject& area = world.map.objects[world.teamAreas[a]];
    for (int b = 0; b < teams; ++b) {
      const MapObject& base = world.map.objects[world.teamBases[b]];
      if (Overlap(ObjectBox(area), ObjectBox(base))) {
        area.team = base.team;
        break;
      }
    }
  }
}

Box MapLessBorder(const MapData& map) {
  return {kMapBorder, kMapBorder, ClampToInt32(int64_t{map.width} - kMapBorder),
          ClampToInt32(int64_t{map.height} - kMapBorder)};
}

bool FreeSpot(const World& world, const Player& player, Position spot) {
  const Sweep box(spot, spot, kTankBoxSize, kTankBoxSize);
  return TankTest(world.players, box, player.id) == kNoHit &&
         ObjectTest(world.map, box, false) == kNothingHit;
}

std::optional<Position> TryRegion(World& world, const Player& player, const Box& region) {
  // Regions from a map file may span all of 32 bits.
  const int64_t width = int64_t{region.right} - region.left, height = int64_t{region.bottom} - region.top;
  if (width <= 0 || height <= 0) return std::nullopt;
  for (int i = 0; i < kPlacementTries; ++i) {
    const int64_t x = region.left + world.random.Next() % width;
    const int64_t y = region.top + world.random.Next() % height;
    const Position spot{static_cast<double>(x), static_cast<double>(y)};
    if (FreeSpot(world, player, spot)) return spot;
  }
  return std::nullopt;
}

void PlaceTank(World& world, Player& p) {
  const Position spot = PlacementSpot(world, p);
  p.x = spot.x;
  p.y = spot.y;
  p.scopeDistance = kScopeAtStart;
  p.bodyAngle = static_cast<int16_t>(world.random.Next() % 360);
  p.rank = kNoRank;
  p.shellsUsed = 0;
  p.reload = 0;
  p.sniperMode = 0;
  p.controls = 0;
  p.hitPoints = world.setting.hp;
}

}  // namespace

Box StartRegion(const World& world, uint8_t team) {
  for (size_t index : world.teamAreas) {
    const MapObject& area = world.map.objects[index];
    if (area.team == team) return ObjectBox(area);
  }
  return MapLessBorder(world.map);
}

Position PlacementSpot(World& world, const Player& player) {
  const Box region = StartRegion(world, player.team);
  if (auto spot = TryRegion(world, player, region)) return *spot;
  const Box whole = MapLessBorder(world.map);
  if (std::memcmp(&whole, &region, sizeof region) != 0) {
    if (auto spot = TryRegion(world, player, whole)) return *spot;
  }
  return {(static_cast<double>(region.left) + region.right) / 2.0,
          (static_cast<double>(region.top) + region.bottom) / 2.0};
}

void SetUpBattle(World& world, BattleSenders& senders) {
  senders.ForgetDividedInTransit();
  for (size_t index : world.teamBases) world.map.objects[index].team = kNoTeam;
  for (size_t index : world.teamAreas) world.map.objects[index].team = kNoTeam;

  const int teams = world.teamsAtStart;
  if (teams > 0 && world.teamBases.size() >= static_cast<size_t>(teams) &&
      world.teamAreas.size() >= static_cast<size_t>(teams)) {
    AssignBasesAndAreas(world, teams);
  }
  for (Player& p : world.players) PlaceTank(world, p);

  // At most 10 shells for each of at most 20 players. A failed allocation
  // leaves no table, and the tick then does nothing this battle.
  AllocateShotTable(world.shots, static_cast<uint16_t>(world.setting.noa * world.players.size()));
}

}  // namespace bkm
