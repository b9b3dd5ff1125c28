#include "tools/bot/navigation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>

namespace bkm::bot {

namespace {

constexpr int kLookAhead = 8;          // cells of the way that a waypoint may lie ahead
constexpr double kClearStep = 5;       // pixels between the checks of a straight drive
constexpr int kShellSize = 5;
constexpr size_t kMaxCells = 1 << 20;  // a map larger than 15,000 x 15,000 pixels gets no grid

// As the world's object test, but a standing team base always blocks: a
// client never learns which team the host gave a base at the battle's start
// (its copy of the map has none), and on the host such a base stops tanks and
// shells alike.
bool Blocked(const MapData& map, const Sweep& sweep, bool shellMode) {
  if (LeavesMap(map, sweep)) return true;
  for (const MapObject& o : map.objects) {
    const bool standingBase = static_cast<ObjectKind>(o.kind) == ObjectKind::kTeamBase && o.hp > 0;
    if ((standingBase || Blocks(o, shellMode)) && sweep.Hits(ObjectBox(o))) return true;
  }
  return false;
}

bool TankFits(const MapData& map, Position at) { return !Blocked(map, Sweep(at, at, kTankBoxSize, kTankBoxSize), false); }

}  // namespace

NavGrid::NavGrid(const MapData& map) {
  if (map.width <= 0 || map.height <= 0) return;
  const int64_t cols = (int64_t{map.width} + kCell - 1) / kCell, rows = (int64_t{map.height} + kCell - 1) / kCell;
  if (static_cast<uint64_t>(cols * rows) > kMaxCells) return;
  cols_ = static_cast<int>(cols);
  rows_ = static_cast<int>(rows);
  free_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
  for (int cell = 0; cell < cols_ * rows_; ++cell) free_[static_cast<size_t>(cell)] = TankFits(map, Centre(cell));
}

int NavGrid::CellOf(Position p) const {
  const int col = std::clamp(static_cast<int>(p.x) / kCell, 0, cols_ - 1);
  const int row = std::clamp(static_cast<int>(p.y) / kCell, 0, rows_ - 1);
  return row * cols_ + col;
}

Position NavGrid::Centre(int cell) const {
  return {(cell % cols_) * kCell + kCell / 2.0, (cell / cols_) * kCell + kCell / 2.0};
}

// Breadth first over the eight neighbours; a diagonal step only where both
// cells beside it are free, so that the way never cuts a corner. The two ends
// count as free: a tank's own cell may touch a wall that the tank does not.
std::vector<int> NavGrid::Way(int from, int to) const {
  std::vector<int> before(free_.size(), -1);
  std::deque<int> queue{from};
  before[static_cast<size_t>(from)] = from;
  while (!queue.empty() && before[static_cast<size_t>(to)] < 0) {
    const int cell = queue.front();
    queue.pop_front();
    const int col = cell % cols_, row = cell / cols_;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int c = col + dx, r = row + dy;
        if ((dx == 0 && dy == 0) || c < 0 || r < 0 || c >= cols_ || r >= rows_) continue;
        const int next = r * cols_ + c;
        if (before[static_cast<size_t>(next)] >= 0 || (!Free(next) && next != to)) continue;
        if (dx != 0 && dy != 0 && (!Free(row * cols_ + c) || !Free(r * cols_ + col))) continue;
        before[static_cast<size_t>(next)] = cell;
        queue.push_back(next);
      }
    }
  }
  if (before[static_cast<size_t>(to)] < 0) return {};
  std::vector<int> way;
  for (int cell = to; cell != from; cell = before[static_cast<size_t>(cell)]) way.push_back(cell);
  std::reverse(way.begin(), way.end());
  return way;
}

std::optional<Position> NavGrid::Waypoint(const MapData& map, Position from, Position to) const {
  if (Empty()) return std::nullopt;
  const std::vector<int> way = Way(CellOf(from), CellOf(to));
  if (way.empty()) return std::nullopt;
  for (int k = std::min<int>(kLookAhead, static_cast<int>(way.size())) - 1; k > 0; --k) {
    const Position p = Centre(way[static_cast<size_t>(k)]);
    if (TankPathClear(map, from, p)) return p;
  }
  return Centre(way.front());
}

bool TankPathClear(const MapData& map, Position from, Position to) {
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  const int steps = std::max(1, static_cast<int>(std::ceil(length / kClearStep)));
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    if (!TankFits(map, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t})) return false;
  }
  return true;
}

bool LineOfFire(const MapData& map, const std::vector<Player>& players, const Player& own, Position to) {
  const Position from{own.x, own.y};
  if (Blocked(map, Sweep(to, from, kShellSize, kShellSize), true)) return false;
  const PixelPoint a = Truncated(from), b = Truncated(to);
  for (const Player& p : players) {
    if (p.id == own.id || p.team != own.team || p.life != kAlive) continue;
    if (SweepHitsBox(a, b, TankHitBox({p.x, p.y}))) return false;
  }
  return true;
}

// The shell meets the target after t ticks where |target + velocity t - from|
// = shellSpeed t: the smallest positive root of a t^2 + b t + c = 0.
Position LeadPoint(Position from, Position target, Position velocity, double shellSpeed) {
  const double px = target.x - from.x, py = target.y - from.y;
  const double a = velocity.x * velocity.x + velocity.y * velocity.y - shellSpeed * shellSpeed;
  const double b = 2 * (px * velocity.x + py * velocity.y);
  const double c = px * px + py * py;
  double t = -1;
  if (std::abs(a) < 1e-9) {
    if (b < 0) t = -c / b;
  } else {
    const double d = b * b - 4 * a * c;
    if (d >= 0) {
      const double r1 = (-b - std::sqrt(d)) / (2 * a), r2 = (-b + std::sqrt(d)) / (2 * a);
      t = std::min(r1, r2) > 0 ? std::min(r1, r2) : std::max(r1, r2);
    }
  }
  if (!(t > 0)) return target;
  return {target.x + velocity.x * t, target.y + velocity.y * t};
}

}  // namespace bkm::bot
