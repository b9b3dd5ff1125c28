// Frames counted by kind as they cross a socket, for the bots' statistics:
// fed the bytes of one direction of one connection as they go, it follows the
// frame headers through the stream (a frame may come a byte at a time) and
// counts each frame once its header is whole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>

namespace bkm::bot {

class FrameTally {
 public:
  void Feed(const uint8_t* bytes, size_t size);
  // Frames so far by kind (the kind field as it stands, acknowledgements apart).
  const std::map<uint16_t, long>& ByKind() const { return byKind_; }

 private:
  std::array<uint8_t, 6> header_{};
  size_t headerHave_ = 0;
  size_t skip_ = 0;  // body and checksum bytes of the current frame still to come
  std::map<uint16_t, long> byKind_;
};

}  // namespace bkm::bot
