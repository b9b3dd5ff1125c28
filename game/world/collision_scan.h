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

// ObjectTest's answers while the objects' rectangles and kinds stay as they
// were when it was made (a battle changes only hit points and teams). It
// keeps apart the objects that can ever stop a tank and those that can ever
// stop a shell, so terrain and background cost nothing.
class ObjectScan {
 public:
  explicit ObjectScan(const MapData& map);
  int32_t Test(const MapData& map, const Sweep& sweep, bool shellMode) const;

 private:
  struct Candidates {
    Candidates(const MapData& map, std::vector<int32_t> objects);
    std::vector<int32_t> index;  // into the live objects, in map order
    BoundsList bounds;
  };
  static Candidates Blocking(const MapData& map, bool shellMode);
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
