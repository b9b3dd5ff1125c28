// Work that a peer's frames ask for, done at most once a period, so that a
// flood of small frames cannot make the program rebuild and resend without
// end: a request within a period of the last run is due at the period's end,
// and the work then reads the world as it stands (the last change wins).
#pragma once

#include <cstdint>

#include "game/net/clock.h"

namespace bkm {

class Coalescer {
 public:
  explicit Coalescer(uint32_t periodMs) : periodMs_(periodMs) {}

  // True: do it now. False: it is due and Due will say when.
  bool Request(uint32_t nowMs) {
    if (ran_ && ElapsedMs(lastRunMs_, nowMs) < periodMs_) {
      due_ = true;
      return false;
    }
    Ran(nowMs);
    return true;
  }
  // True once, when a request is due and its period has passed.
  bool Due(uint32_t nowMs) {
    if (!due_ || ElapsedMs(lastRunMs_, nowMs) < periodMs_) return false;
    Ran(nowMs);
    return true;
  }
  bool Pending() const { return due_; }
  // The work was done another way: nothing is due.
  void Ran(uint32_t nowMs) {
    ran_ = true;
    lastRunMs_ = nowMs;
    due_ = false;
  }
  void Forget() { due_ = false; }

 private:
  uint32_t periodMs_;
  uint32_t lastRunMs_ = 0;
  bool ran_ = false;
  bool due_ = false;
};

// The period of the work a peer's frames ask for: a team change's list and
// sprites on the host, a map's mini map and pristine copy on a client. The
// short timer (50 ms) runs what is due, so a change shows within 150 ms.
constexpr uint32_t kCoalescePeriodMs = 100;

}  // namespace bkm
