// Frames counted by kind as they cross a socket, for the bots' statistics:
// fed the bytes of one direction of one connection as they go, it follows the
// frames through the stream (a frame may come a byte at a time), counts each
// frame once its header is whole and tells each whole body's digest, the same
// for the same body at every client.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace bkm::bot {

class FrameTally {
 public:
  using BodyHandler = std::function<void(uint16_t kind, uint64_t digest)>;

  void OnBody(BodyHandler handler) { onBody_ = std::move(handler); }
  void Feed(const uint8_t* bytes, size_t size);
  // Frames so far by kind (the kind field as it stands, acknowledgements apart).
  const std::map<uint16_t, long>& ByKind() const { return byKind_; }

 private:
  void BodyDone();

  std::array<uint8_t, 6> header_{};
  size_t headerHave_ = 0;
  uint16_t kind_ = 0;
  size_t bodyLeft_ = 0;      // body bytes of the current frame still to come
  size_t checksumLeft_ = 0;  // then its checksum's
  bool inBody_ = false;
  uint64_t digest_ = 0;
  std::map<uint16_t, long> byKind_;
  BodyHandler onBody_;
};

}  // namespace bkm::bot
