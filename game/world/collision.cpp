#include "game/world/collision.h"

#include <algorithm>

namespace bkm {

namespace {

// The sign of the cross term that says on which side of line PQ the point R
// lies. 128 bits, so that no coordinates of a map file overflow it.
int Side(PixelPoint p, PixelPoint q, PixelPoint r) {
  __int128 t = __int128{r.y - int64_t{p.y}} * (int64_t{p.x} - q.x) +
               __int128{int64_t{p.x} - r.x} * (int64_t{p.y} - q.y);
  return (t > 0) - (t < 0);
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

Box BoxAt(Position centre, int w, int h) {
  int32_t left = static_cast<int32_t>(centre.x - w / 2);
  int32_t top = static_cast<int32_t>(centre.y - h / 2);
  return {left, top, left + w, top + h};
}

Box TankHitBox(Position centre) {
  int32_t left = static_cast<int32_t>(centre.x - 12.0);
  int32_t top = static_cast<int32_t>(centre.y - 12.0);
  return {left, top, static_cast<int32_t>(left + 24.0), static_cast<int32_t>(top + 24.0)};
}

PixelPoint Truncated(Position p) { return {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)}; }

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
    : box(BoxAt(to, w, h)), head(Truncated(to)), tail(Truncated(from)) {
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

Box ObjectBox(const MapObject& o) { return {o.left, o.top, o.right, o.bottom}; }

int32_t ObjectTest(const MapData& map, const Sweep& sweep, bool shellMode) {
  if (LeavesMap(map, sweep.box)) return kOutsideMap;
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
