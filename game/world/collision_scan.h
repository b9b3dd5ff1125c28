// The object and shell tests for the many sweeps of one tick. Their answers
// are those of ObjectTest and ShellTest; they keep the bounds of what can
// block side by side and scan them in blocks, so that each sweep rejects
// what lies far away in a few compares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/world/collision.h"

namespace bkm {

// Closed bounds of `count` boxes, all unreachable until set, padded to whole
// blocks with bounds that no hull reaches.
class BoundsList {
 public:
  static constexpr size_t kBlock = 16;
  static constexpr size_t kNone = SIZE_MAX;

  explicit BoundsList(size_t count = 0);
  void Set(size_t i, const Box& box);
  void Clear(size_t i);  // unreachable from now on

  // The first i in order whose bounds reach the closed `hull` and for which
  // accept(i) holds, or kNone.
  template <typename Accept>
  size_t FirstNear(const Box& hull, Accept accept) const {
    for (size_t base = 0; base < minX_.size(); base += kBlock) {
      uint8_t near[kBlock];
      for (size_t k = 0; k < kBlock; ++k) {
        const size_t i = base + k;
        // Without a branch per compare, so that the block compiles to vector code.
        near[k] = static_cast<uint8_t>(int{maxX_[i] >= hull.left} & int{minX_[i] <= hull.right} &
                                       int{maxY_[i] >= hull.top} & int{minY_[i] <= hull.bottom});
      }
      uint64_t any[2];
      std::memcpy(any, near, sizeof any);
      if ((any[0] | any[1]) == 0) continue;
      for (size_t k = 0; k < kBlock; ++k) {
        if (near[k] && base + k < count_ && accept(base + k)) return base + k;
      }
    }
    return kNone;
  }

 private:
  size_t count_;
  std::vector<int32_t> minX_, maxX_, minY_, maxY_;
};

// Closed bounds of `count` boxes filed by the square cells of the map they
// reach, so that a hull looks only at the boxes of the cells it covers. The
// cells cover the map (at most kMaxCells a side); a box beyond the map is
// filed in the edge cells it is nearest to. A box that reaches more than
// kMaxCellsPerBox cells is kept apart in a list scanned whole, so the cells
// hold at most that many entries per box.
class CellGrid {
 public:
  static constexpr int kMaxCells = 64;
  static constexpr int kMinShift = 6;  // cells of 64 pixels at least
  static constexpr int kMaxCellsPerBox = 16;

  CellGrid(int32_t mapWidth, int32_t mapHeight, const std::vector<Box>& boxes);

  // As BoundsList::FirstNear.
  template <typename Accept>
  size_t FirstNear(const Box& hull, Accept accept) const {
    size_t best = large_.FirstNear(hull, [&](size_t k) { return accept(largeIndex_[k]); });
    if (best != BoundsList::kNone) best = largeIndex_[best];
    const Span xs = Cells(hull.left, hull.right, cols_), ys = Cells(hull.top, hull.bottom, rows_);
    for (int32_t cy = ys.first; cy <= ys.last; ++cy) {
      for (int32_t cx = xs.first; cx <= xs.last; ++cx) {
        const size_t cell = static_cast<size_t>(cy) * static_cast<size_t>(cols_) + static_cast<size_t>(cx);
        // Each cell lists its boxes in order: the first that answers is its best.
        for (uint32_t e = cellStart_[cell]; e < cellStart_[cell + 1]; ++e) {
          const size_t i = entries_[e];
          if (i >= best) break;
          const Box& b = bounds_[i];
          if (b.right >= hull.left && b.left <= hull.right && b.bottom >= hull.top && b.top <= hull.bottom &&
              accept(i)) {
            best = i;
            break;
          }
        }
      }
    }
    return best;
  }

 private:
  struct Span {
    int32_t first, last;
  };
  Span Cells(int32_t from, int32_t to, int32_t count) const;

  int shift_ = kMinShift;
  int32_t cols_ = 1, rows_ = 1;
  std::vector<Box> bounds_;           // closed, per box
  std::vector<uint32_t> cellStart_;   // cell c lists entries_[cellStart_[c] .. cellStart_[c + 1])
  std::vector<uint32_t> entries_;
  std::vector<size_t> largeIndex_;    // the boxes kept apart, in order
  BoundsList large_;
};

// ObjectTest's answers while the objects' rectangles and kinds stay as they
// were when it was made (a battle changes only hit points and teams). It
// keeps apart the objects that can ever stop a tank and those that can ever
// stop a shell, so terrain and background cost nothing, and files them by
// the cells of the map they reach.
class ObjectScan {
 public:
  explicit ObjectScan(const MapData& map);
  int32_t Test(const MapData& map, const Sweep& sweep, bool shellMode) const;
  // Whether the map's size and its objects' rectangles and kinds are still
  // those the scan was made from.
  bool MadeFrom(const MapData& map) const;

 private:
  struct Candidates {
    Candidates(const MapData& map, std::vector<int32_t> objects);
    std::vector<int32_t> index;  // into the live objects, in map order
    CellGrid cells;
  };
  static Candidates Blocking(const MapData& map, bool shellMode);
  struct Shape {
    Box box;
    uint8_t kind;
  };
  int32_t width_, height_;
  std::vector<Shape> shapes_;  // of every live object, in map order
  Candidates tanks_, shells_;
};

// ShellTest's answers for the table it was made from, as long as it is told
// of every slot that moved or was freed since.
class ShellScan {
 public:
  explicit ShellScan(const ShotTable& shots);
  void Update(const ShotTable& shots, size_t slot);
  uint16_t Test(const ShotTable& shots, const Sweep& sweep, uint16_t owner) const;

 private:
  BoundsList bounds_;
};

}  // namespace bkm
