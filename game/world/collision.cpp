#include "game/world/collision.h"

#include <algorithm>
#include <climits>

#include "common/geometry.h"

namespace bkm {

namespace {

// The sign of the cross term that says on which side of line PQ the point R
// lies. 128 bits, so that no coordinates of a map file overflow it.
int Side(PixelPoint p, PixelPoint q, PixelPoint r) {
  __int128 t = __int128{r.y - int64_t{p.y}} * (int64_t{p.x} - q.x) +
               __int128{int64_t{p.x} - r.x} * (int64_t{p.y} - q.y);
  return (t > 0) - (t < 0);
}

constexpr int kTankHitHalf = 12;

// A position truncated towards zero in 64 bits, where a map's 32-bit edges
// and a box's size add without overflow. Beyond +-2^62 and for NaN (never a
// real position) the value is marked as beyond 32 bits.
int64_t TruncatedWide(double v, bool& beyond) {
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  if (v > -kLimit && v < kLimit) return static_cast<int64_t>(v);
  beyond = true;
  return v > 0 ? int64_t{1} << 62 : v < 0 ? -(int64_t{1} << 62) : 0;
}

int32_t Clamped(int64_t v, bool& beyond) {
  if (v < INT32_MIN || v > INT32_MAX) beyond = true;
  return ClampToInt32(v);
}

// Both values strictly beyond the span [lo, hi] on the same side.
bool BothOutside(int32_t c, int32_t d, int32_t lo, int32_t hi) {
  return (c > hi && d > hi) || (c < lo && d < lo);
}

}  // namespace

bool Blocks(const MapObject& o, bool shellMode) {
  switch (static_cast<ObjectKind>(o.kind)) {
    case ObjectKind::kObstacle: return true;
    case ObjectKind::kDestructible: return o.hp != 0;
    case ObjectKind::kHollow: return !shellMode;
    case ObjectKind::kTerrain:
    case ObjectKind::kBackground:
    case ObjectKind::kTeamArea: return false;
    case ObjectKind::kTeamBase: return o.hp != 0 && o.team != kNoTeam;
  }
  return true;  // unknown kinds block like obstacles
}

Box BoxAt(Position centre, int w, int h, bool* beyond32Bits) {
  bool beyond = false;
  const int64_t left = TruncatedWide(centre.x - w / 2, beyond);
  const int64_t top = TruncatedWide(centre.y - h / 2, beyond);
  const Box box{Clamped(left, beyond), Clamped(top, beyond), Clamped(left + w, beyond), Clamped(top + h, beyond)};
  if (beyond32Bits != nullptr) *beyond32Bits = beyond;
  return box;
}

// The same box as BoxAt gives: the edges truncated from centre - 12, then 24 on.
Box TankHitBox(Position centre) { return BoxAt(centre, 2 * kTankHitHalf, 2 * kTankHitHalf); }

PixelPoint Truncated(Position p) {
  bool beyond = false;
  return {Clamped(TruncatedWide(p.x, beyond), beyond), Clamped(TruncatedWide(p.y, beyond), beyond)};
}

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool SegmentsCross(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint d) {
  if (BothOutside(c.x, d.x, std::min(a.x, b.x), std::max(a.x, b.x))) return false;
  if (BothOutside(c.y, d.y, std::min(a.y, b.y), std::max(a.y, b.y))) return false;
  // C and D strictly on the same side of AB: the product of the two terms
  // would be positive. Comparing signs keeps the product from overflowing.
  if (Side(a, b, d) * Side(a, b, c) > 0) return false;
  return Side(c, d, b) * Side(c, d, a) <= 0;
}

bool SweepHitsBox(PixelPoint a, PixelPoint b, const Box& box) {
  return SegmentsCross(a, b, {box.left, box.top}, {box.right, box.bottom}) ||
         SegmentsCross(a, b, {box.left, box.bottom}, {box.right, box.top});
}

Sweep::Sweep(Position to, Position from, int w, int h)
    : box(BoxAt(to, w, h, &beyond32Bits)), head(Truncated(to)), tail(Truncated(from)) {
  hull = {std::min({box.left, head.x, tail.x}), std::min({box.top, head.y, tail.y}),
          std::max({box.right, head.x, tail.x}), std::max({box.bottom, head.y, tail.y})};
}

bool Sweep::Hits(const Box& b) const {
  // Neither the overlap nor a diagonal crossing is possible when the box lies
  // wholly beside the closed hull of the moving box and its path.
  if (std::max(b.left, b.right) < hull.left || std::min(b.left, b.right) > hull.right ||
      std::max(b.top, b.bottom) < hull.top || std::min(b.top, b.bottom) > hull.bottom) {
    return false;
  }
  return Overlap(box, b) || SweepHitsBox(head, tail, b);
}

bool LeavesMap(const MapData& map, const Box& b) {
  return b.left < 0 || b.top < 0 || b.right > map.width || b.bottom > map.height;
}

bool LeavesMap(const MapData& map, const Sweep& sweep) { return sweep.beyond32Bits || LeavesMap(map, sweep.box); }

Box ObjectBox(const MapObject& o) { return {o.left, o.top, o.right, o.bottom}; }

int32_t ObjectTest(const MapData& map, const Sweep& sweep, bool shellMode) {
  if (LeavesMap(map, sweep)) return kOutsideMap;
  for (size_t i = 0; i < map.objects.size(); ++i) {
    const MapObject& o = map.objects[i];
    if (sweep.Hits(ObjectBox(o)) && Blocks(o, shellMode)) {
      return static_cast<int32_t>(i);
    }
  }
  return kNothingHit;
}

uint16_t ShellTest(const ShotTable& shots, const Sweep& sweep, uint16_t owner) {
  for (size_t i = 0; i < shots.slots.size(); ++i) {
    const Shot& s = shots.slots[i];
    if (s.state != kShotFlying || s.owner == owner) continue;
    if (sweep.Hits(BoxAt({s.x, s.y}, s.width, s.height))) return static_cast<uint16_t>(i);
  }
  return kNoHit;
}

uint16_t TankTest(const std::vector<Player>& players, const Sweep& sweep, uint16_t excluded) {
  for (size_t i = 0; i < players.size(); ++i) {
    const Player& p = players[i];
    if (p.id == excluded || p.life != kAlive) continue;
    if (sweep.Hits(TankHitBox({p.x, p.y}))) return static_cast<uint16_t>(i);
  }
  return kNoHit;
}

}  // namespace bkm
