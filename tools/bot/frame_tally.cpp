#include "tools/bot/frame_tally.h"

#include <algorithm>

#include "game/net/frame.h"

namespace bkm::bot {

void FrameTally::Feed(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    if (skip_ > 0) {
      const size_t n = std::min(skip_, size);
      skip_ -= n;
      bytes += n;
      size -= n;
      continue;
    }
    const size_t n = std::min(header_.size() - headerHave_, size);
    std::copy(bytes, bytes + n, header_.begin() + static_cast<std::ptrdiff_t>(headerHave_));
    headerHave_ += n;
    bytes += n;
    size -= n;
    if (headerHave_ < header_.size()) return;
    const uint16_t kind = static_cast<uint16_t>(header_[2] | header_[3] << 8);
    const size_t length = static_cast<size_t>(header_[4] | header_[5] << 8);
    ++byKind_[kind];
    skip_ = length + kFrameChecksumBytes;
    headerHave_ = 0;
  }
}

}  // namespace bkm::bot
