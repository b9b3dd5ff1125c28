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

namespace {

std::vector<Box> BoxesOf(const MapData& map, const std::vector<int32_t>& index) {
  std::vector<Box> boxes;
  boxes.reserve(index.size());
  for (int32_t i : index) boxes.push_back(ObjectBox(map.objects[static_cast<size_t>(i)]));
  return boxes;
}

}  // namespace

CellGrid::CellGrid(int32_t mapWidth, int32_t mapHeight, const std::vector<Box>& boxes) {
  const int64_t side = std::max<int64_t>({1, mapWidth, mapHeight});
  while ((side >> shift_) >= kMaxCells && shift_ < 31) ++shift_;
  cols_ = static_cast<int32_t>(std::clamp<int64_t>(((std::max<int64_t>(mapWidth, 1) - 1) >> shift_) + 1, 1, kMaxCells));
  rows_ = static_cast<int32_t>(std::clamp<int64_t>(((std::max<int64_t>(mapHeight, 1) - 1) >> shift_) + 1, 1, kMaxCells));
  bounds_.reserve(boxes.size());
  std::vector<uint32_t> counts(static_cast<size_t>(cols_) * static_cast<size_t>(rows_) + 1, 0);
  std::vector<bool> apart(boxes.size(), false);
  const auto eachCell = [&](const Box& b, auto visit) {
    const Span xs = Cells(b.left, b.right, cols_), ys = Cells(b.top, b.bottom, rows_);
    for (int32_t cy = ys.first; cy <= ys.last; ++cy)
      for (int32_t cx = xs.first; cx <= xs.last; ++cx)
        visit(static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx));
  };
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Box b = ClosedBounds(boxes[i]);
    bounds_.push_back(b);
    const Span xs = Cells(b.left, b.right, cols_), ys = Cells(b.top, b.bottom, rows_);
    if (int64_t{xs.last - xs.first + 1} * (ys.last - ys.first + 1) > kMaxCellsPerBox) {
      apart[i] = true;
      largeIndex_.push_back(i);
      continue;
    }
    eachCell(b, [&](size_t cell) { ++counts[cell + 1]; });
  }
  for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
  cellStart_ = counts;
  entries_.resize(counts.back());
  // Filed in order, so each cell's list is in order.
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (apart[i]) continue;
    eachCell(bounds_[i], [&](size_t cell) { entries_[counts[cell]++] = static_cast<uint32_t>(i); });
  }
  large_ = BoundsList(largeIndex_.size());
  for (size_t k = 0; k < largeIndex_.size(); ++k) large_.Set(k, bounds_[largeIndex_[k]]);
}

// The cells from..to reaches, the ends beyond the map taken to its edge cells.
CellGrid::Span CellGrid::Cells(int32_t from, int32_t to, int32_t count) const {
  const auto cell = [&](int32_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} >> shift_, 0, count - 1));
  };
  return {cell(from), cell(to)};
}

ObjectScan::Candidates::Candidates(const MapData& map, std::vector<int32_t> objects)
    : index(std::move(objects)), cells(map.width, map.height, BoxesOf(map, index)) {}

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

ObjectScan::ObjectScan(const MapData& map)
    : width_(map.width), height_(map.height), tanks_(Blocking(map, false)), shells_(Blocking(map, true)) {
  shapes_.reserve(map.objects.size());
  for (const MapObject& o : map.objects) shapes_.push_back({ObjectBox(o), o.kind});
}

bool ObjectScan::MadeFrom(const MapData& map) const {
  if (map.width != width_ || map.height != height_ || map.objects.size() != shapes_.size()) return false;
  for (size_t i = 0; i < shapes_.size(); ++i) {
    const MapObject& o = map.objects[i];
    const Shape& s = shapes_[i];
    if (o.left != s.box.left || o.top != s.box.top || o.right != s.box.right || o.bottom != s.box.bottom ||
        o.kind != s.kind)
      return false;
  }
  return true;
}

int32_t ObjectScan::Test(const MapData& map, const Sweep& sweep, bool shellMode) const {
  if (LeavesMap(map, sweep)) return kOutsideMap;
  const Candidates& c = shellMode ? shells_ : tanks_;
  size_t i = c.cells.FirstNear(sweep.hull, [&](size_t k) {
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
