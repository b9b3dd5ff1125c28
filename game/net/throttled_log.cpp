#include "game/net/throttled_log.h"

#include <cstdio>

namespace bkm {

bool ThrottledLog::MayWrite() {
  const uint32_t now = clock_.NowMs();
  if (!started_ || ElapsedMs(secondStartMs_, now) >= 1000) {
    started_ = true;
    secondStartMs_ = now;
    written_ = 0;
    if (leftOut_ != 0) {
      char line[64];
      std::snprintf(line, sizeof line, "[LOG]%u件の記録を省略しました", static_cast<unsigned>(leftOut_));
      leftOut_ = 0;
      ++written_;
      out_.LogError(line);
    }
  }
  return written_ < kLinesPerSecond;
}

void ThrottledLog::LogError(const char* text) {
  if (!MayWrite()) {
    ++leftOut_;
    return;
  }
  ++written_;
  out_.LogError(text);
}

void ThrottledLog::Flush() {
  if (leftOut_ != 0) MayWrite();
}

}  // namespace bkm
