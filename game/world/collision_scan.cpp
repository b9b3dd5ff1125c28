#include "game/world/collision_scan.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace bkm {

namespace {

// The closed span a box's corners cover, whichever way round they are.
Box ClosedBounds(const Box& b) {
  return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
          std::max(b.top, b.bottom)};
}

constexpr Box kUnreachable{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

}  // namespace

BoundsList::BoundsList(size_t count) : count_(count) {
  const size_t padded = (count + kBlock - 1) / kBlock * kBlock;
  minX_.assign(padded, kUnreachable.left);
  minY_.assign(padded, kUnreachable.top);
  maxX_.assign(padded, kUnreachable.right);
  maxY_.assign(padded, kUnreachable.bottom);
}

void BoundsList::Set(size_t i, const Box& box) {
  Box b = ClosedBounds(box);
  minX_[i] = b.left;
  minY_[i] = b.top;
  maxX_[i] = b.right;
  maxY_[i] = b.bottom;
}

void BoundsList::Clear(size_t i) {
  minX_[i] = kUnreachable.left;
  minY_[i] = kUnreachable.top;
  maxX_[i] = kUnreachable.right;
  maxY_[i] = kUnreachable.bottom;
}

ObjectScan::Candidates::Candidates(const MapData& map, std::vector<int32_t> objects)
    : index(std::move(objects)), bounds(index.size()) {
  for (size_t k = 0; k < index.size(); ++k) bounds.Set(k, ObjectBox(map.objects[index[k]]));
}

// The objects whose kind can ever stop a tank (or a shell); hit points and
// teams are looked at when they are met.
ObjectScan::Candidates ObjectScan::Blocking(const MapData& map, bool shellMode) {
  std::vector<int32_t> objects;
  for (size_t i = 0; i < map.objects.size(); ++i) {
    switch (static_cast<ObjectKind>(map.objects[i].kind)) {
      case ObjectKind::kTerrain:
      case ObjectKind::kBackground:
      case ObjectKind::kTeamArea: break;
      case ObjectKind::kHollow:
        if (!shellMode) objects.push_back(static_cast<int32_t>(i));
        break;
      default: objects.push_back(static_cast<int32_t>(i));
    }
  }
  return Candidates(map, std::move(objects));
}

ObjectScan::ObjectScan(const MapData& map) : tanks_(Blocking(map, false)), shells_(Blocking(map, true)) {}

int32_t ObjectScan::Test(const MapData& map, const Sweep& sweep, bool shellMode) const {
  if (LeavesMap(map, sweep)) return kOutsideMap;
  const Candidates& c = shellMode ? shells_ : tanks_;
  size_t i = c.bounds.FirstNear(sweep.hull, [&](size_t k) {
    const MapObject& o = map.objects[c.index[k]];
    return sweep.Hits(ObjectBox(o)) && Blocks(o, shellMode);
  });
  return i == BoundsList::kNone ? kNothingHit : c.index[i];
}

ShellScan::ShellScan(const ShotTable& shots) : bounds_(shots.slots.size()) {
  for (size_t i = 0; i < shots.slots.size(); ++i) Update(shots, i);
}

void ShellScan::Update(const ShotTable& shots, size_t slot) {
  const Shot& s = shots.slots[slot];
  if (s.state == kShotFlying) {
    bounds_.Set(slot, BoxAt({s.x, s.y}, s.width, s.height));
  } else {
    bounds_.Clear(slot);
  }
}

uint16_t ShellScan::Test(const ShotTable& shots, const Sweep& sweep, uint16_t owner) const {
  size_t i = bounds_.FirstNear(sweep.hull, [&](size_t k) {
    const Shot& s = shots.slots[k];
    return s.state == kShotFlying && s.owner != owner && sweep.Hits(BoxAt({s.x, s.y}, s.width, s.height));
  });
  return i == BoundsList::kNone ? kNoHit : static_cast<uint16_t>(i);
}

}  // namespace bkm
