// The clock port: milliseconds since the system started, as the platform's
// tick count gives them. The count wraps after about 49 days; differences
// taken in unsigned 32-bit arithmetic stay right across the wrap.
#pragma once

#include <cstdint>

namespace bkm {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t NowMs() const = 0;
};

// Milliseconds from `earlier` to `later`, also across the wrap.
inline uint32_t ElapsedMs(uint32_t earlier, uint32_t later) { return later - earlier; }

}  // namespace bkm
