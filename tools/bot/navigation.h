// What a practice bot knows of the battlefield: where a tank can stand (a
// grid of cells over the map, each free when a tank centred on it touches
// nothing that stops tanks), the way there round what blocks it, whether a
// shell flies clear to a point, and where to aim at a moving tank.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/map_file.h"
#include "game/world/collision.h"
#include "game/world/records.h"

namespace bkm::bot {

class NavGrid {
 public:
  static constexpr int kCell = 15;  // pixels: half a tank's box

  NavGrid() = default;
  // The cells of `map` as its live objects stand now.
  explicit NavGrid(const MapData& map);

  bool Empty() const { return cols_ == 0; }
  // The point to drive to next on the shortest way from `from` to `to` round
  // what stops tanks: the farthest cell of the way, a few cells ahead, that
  // the tank reaches in a straight line. None when no way is known.
  std::optional<Position> Waypoint(const MapData& map, Position from, Position to) const;

 private:
  int CellOf(Position p) const;
  Position Centre(int cell) const;
  bool Free(int cell) const { return free_[static_cast<size_t>(cell)] != 0; }
  std::vector<int> Way(int from, int to) const;

  int cols_ = 0, rows_ = 0;
  std::vector<uint8_t> free_;
};

// Whether a tank drives from `from` to `to` in a straight line without
// meeting what stops tanks (checked every few pixels).
bool TankPathClear(const MapData& map, Position from, Position to);

// Whether a normal shell fired at `from` reaches `to` without meeting what
// stops shells or the tank of a team mate of `own`.
bool LineOfFire(const MapData& map, const std::vector<Player>& players, const Player& own, Position to);

// Where a shell fired now from `from` at `shellSpeed` pixels a tick meets a
// target at `target` moving `velocity` pixels a tick, or the target itself
// when the shell cannot catch it.
Position LeadPoint(Position from, Position target, Position velocity, double shellSpeed);

}  // namespace bkm::bot
