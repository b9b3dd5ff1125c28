// A clock that stands still until a test moves it.
#pragma once

#include <cstdint>

#include "game/net/clock.h"

namespace bkm::testing {

class ManualClock : public Clock {
 public:
  uint32_t NowMs() const override { return now; }
  void Advance(uint32_t ms) { now += ms; }
  uint32_t now = 1000;
};

}  // namespace bkm::testing
