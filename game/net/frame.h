// The frame, the one unit of both TCP protocols: a 6-byte header (player id,
// kind, body length), the body and a 4-byte additive checksum, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bkm {

class StreamBuffer;

constexpr size_t kFrameHeaderBytes = 6;
constexpr size_t kFrameChecksumBytes = 4;
constexpr size_t kFrameOverhead = kFrameHeaderBytes + kFrameChecksumBytes;
// A frame never exceeds a receive buffer or the sender's scratch area.
constexpr size_t kMaxFrameBytes = 65536;
constexpr size_t kMaxBodyBytes = kMaxFrameBytes - kFrameOverhead;

// A checked frame as extracted: the header's fields and the body, which points
// into the area the frame was extracted to.
struct FrameView {
  uint16_t playerId = 0;
  uint16_t kind = 0;
  std::span<const uint8_t> body;
};

// The sum of the bytes, each taken unsigned, as a 32-bit number.
uint32_t FrameChecksum(const uint8_t* bytes, size_t count);

// Writes the whole frame (header, body, checksum) to `out`, which has room for
// kFrameOverhead + length bytes; returns that size. `body` may be null when
// `length` is 0.
size_t BuildFrame(uint8_t* out, uint16_t playerId, uint16_t kind, uint16_t length,
                  const void* body);

enum ExtractResult : int {
  kFrameExtracted = 0,
  kFrameIncomplete = -1,
  kNoFrameArea = -2,
  kFrameChecksumWrong = -3,
  // The header announces more than a receive buffer can ever hold: the peer
  // can never complete it.
  kFrameTooLong = -4,
};

// Takes one frame out of `buffer` into `frame` (room for kMaxFrameBytes):
// header and body, without the checksum. Restores nothing on
// kFrameIncomplete; the caller holds a mark.
int ExtractFrame(StreamBuffer& buffer, uint8_t* frame);

// One frame out of `buffer`, all or nothing: a frame that is not yet whole
// stays where it is, uncopied. A whole frame that lies in one run of the ring
// is checked and viewed in place; one that wraps round the storage end is
// extracted to `area`. `out` stays valid until the buffer is next written to
// or released.
int TakeFrame(StreamBuffer& buffer, uint8_t* area, FrameView& out);

// The header fields and body of an extracted frame in `frame`.
FrameView ViewFrame(const uint8_t* frame);

}  // namespace bkm
