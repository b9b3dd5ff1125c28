// The game's one pseudo-random generator: values 0 to 32767, seeded once at
// start-up. It is our own code, not the C library's rand, so that a seeded
// battle unfolds the same way natively, under Wine and on Windows.
#pragma once

#include <cstdint>

namespace bkm {

class Random {
 public:
  static constexpr int kMax = 32767;
  explicit Random(uint32_t seed = 1) : state_(seed) {}
  void Seed(uint32_t seed) { state_ = seed; }
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

}  // namespace bkm
