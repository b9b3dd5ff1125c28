#include "tools/bot/frame_tally.h"

#include <algorithm>

#include "game/net/frame.h"

namespace bkm::bot {

namespace {
constexpr uint64_t kDigestStart = 1469598103934665603ull;  // FNV-1a
constexpr uint64_t kDigestPrime = 1099511628211ull;
}  // namespace

void FrameTally::BodyDone() {
  inBody_ = false;
  checksumLeft_ = kFrameChecksumBytes;
  if (onBody_) onBody_(kind_, digest_);
}

void FrameTally::Feed(const uint8_t* bytes, size_t size) {
  while (size > 0) {
    if (inBody_) {
      const size_t n = std::min(bodyLeft_, size);
      for (size_t i = 0; i < n; ++i) digest_ = (digest_ ^ bytes[i]) * kDigestPrime;
      bodyLeft_ -= n;
      bytes += n;
      size -= n;
      if (bodyLeft_ == 0) BodyDone();
      continue;
    }
    if (checksumLeft_ > 0) {
      const size_t n = std::min(checksumLeft_, size);
      checksumLeft_ -= n;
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
    headerHave_ = 0;
    kind_ = static_cast<uint16_t>(header_[2] | header_[3] << 8);
    bodyLeft_ = static_cast<size_t>(header_[4] | header_[5] << 8);
    ++byKind_[kind_];
    digest_ = kDigestStart;
    inBody_ = true;
    if (bodyLeft_ == 0) BodyDone();
  }
}

}  // namespace bkm::bot
