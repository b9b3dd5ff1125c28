// The error log as a room's peers reach it: a peer that sends one bad piece
// after another cannot grow the log at the speed of its link. At most
// kLinesPerSecond lines go in a second; what is left out is counted, and the
// count goes into the log as a line of its own when lines may go again.
#pragma once

#include <cstdint>

#include "game/base/error_log.h"
#include "game/net/clock.h"

namespace bkm {

class ThrottledLog : public ErrorLog {
 public:
  static constexpr uint32_t kLinesPerSecond = 5;

  ThrottledLog(ErrorLog& out, const Clock& clock) : out_(out), clock_(clock) {}

  void LogError(const char* text) override;
  // The count of what was left out, once a second has passed (the upkeep
  // timer runs it, so the count goes in also when nothing more comes).
  void Flush();

 private:
  // A new second begins when the last one is over; the count goes first.
  bool MayWrite();

  ErrorLog& out_;
  const Clock& clock_;
  uint32_t secondStartMs_ = 0;
  uint32_t written_ = 0;
  uint32_t leftOut_ = 0;
  bool started_ = false;
};

}  // namespace bkm
