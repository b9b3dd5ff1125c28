#include "game/net/frame.h"

#include <cstring>

#include "game/net/stream_buffer.h"

namespace bkm {

namespace {

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

uint32_t FrameChecksum(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return sum;
}

size_t BuildFrame(uint8_t* out, uint16_t playerId, uint16_t kind, uint16_t length,
                  const void* body) {
  PutU16(out, playerId);
  PutU16(out + 2, kind);
  PutU16(out + 4, length);
  if (length != 0) std::memcpy(out + kFrameHeaderBytes, body, length);
  size_t end = kFrameHeaderBytes + length;
  uint32_t sum = FrameChecksum(out, end);
  for (int i = 0; i < 4; ++i) out[end + i] = static_cast<uint8_t>(sum >> (8 * i));
  return end + kFrameChecksumBytes;
}

int ExtractFrame(StreamBuffer& buffer, uint8_t* frame) {
  if (frame == nullptr) return kNoFrameArea;
  if (!buffer.Read(frame, kFrameHeaderBytes)) return kFrameIncomplete;
  uint16_t length = GetU16(frame + 4);
  if (length > kMaxBodyBytes) return kFrameTooLong;
  if (length != 0 && !buffer.Read(frame + kFrameHeaderBytes, length)) return kFrameIncomplete;
  uint8_t sum[kFrameChecksumBytes];
  if (!buffer.Read(sum, kFrameChecksumBytes)) return kFrameIncomplete;
  return FrameChecksum(frame, kFrameHeaderBytes + length) == GetU32(sum) ? kFrameExtracted
                                                                         : kFrameChecksumWrong;
}

FrameView ViewFrame(const uint8_t* frame) {
  uint16_t length = GetU16(frame + 4);
  return FrameView{GetU16(frame), GetU16(frame + 2),
                   std::span<const uint8_t>(frame + kFrameHeaderBytes, length)};
}

}  // namespace bkm
