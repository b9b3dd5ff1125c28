#include "game/net/frame.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "common/bytes.h"
#include "game/net/stream_buffer.h"

namespace bkm {

namespace {

uint64_t SumTail(const uint8_t* bytes, size_t count) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += bytes[i];
  return total;
}

#if defined(__x86_64__) || defined(__i386__)
// The sum of absolute differences against zero adds the unsigned bytes of
// each 8-byte group into a 64-bit lane; four sums run side by side so that
// the additions do not wait for each other.
uint64_t SumSse2(const uint8_t* bytes, size_t count) {
  const __m128i zero = _mm_setzero_si128();
  __m128i a = zero, b = zero, c = zero, d = zero;
  auto load = [bytes](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  size_t i = 0;
  for (; count - i >= 64; i += 64) {
    a = _mm_add_epi64(a, _mm_sad_epu8(load(i), zero));
    b = _mm_add_epi64(b, _mm_sad_epu8(load(i + 16), zero));
    c = _mm_add_epi64(c, _mm_sad_epu8(load(i + 32), zero));
    d = _mm_add_epi64(d, _mm_sad_epu8(load(i + 48), zero));
  }
  for (; count - i >= 16; i += 16) a = _mm_add_epi64(a, _mm_sad_epu8(load(i), zero));
  __m128i lanes = _mm_add_epi64(_mm_add_epi64(a, b), _mm_add_epi64(c, d));
  return static_cast<uint64_t>(_mm_cvtsi128_si64(lanes)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(lanes, lanes))) +
         SumTail(bytes + i, count - i);
}

__attribute__((target("avx2"))) uint64_t SumAvx2(const uint8_t* bytes, size_t count) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i a = zero, b = zero;
  const auto* words = reinterpret_cast<const __m256i*>(bytes);
  size_t i = 0;
  for (; count - i >= 64; i += 64, words += 2) {
    a = _mm256_add_epi64(a, _mm256_sad_epu8(_mm256_loadu_si256(words), zero));
    b = _mm256_add_epi64(b, _mm256_sad_epu8(_mm256_loadu_si256(words + 1), zero));
  }
  if (count - i >= 32) {
    a = _mm256_add_epi64(a, _mm256_sad_epu8(_mm256_loadu_si256(words), zero));
    i += 32;
  }
  if (count - i >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    a = _mm256_add_epi64(a, _mm256_castsi128_si256(_mm_sad_epu8(v, _mm_setzero_si128())));
    i += 16;
  }
  alignas(32) uint64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(a, b));
  return lanes[0] + lanes[1] + lanes[2] + lanes[3] + SumTail(bytes + i, count - i);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

uint32_t FrameChecksum(const uint8_t* bytes, size_t count) {
#if defined(__x86_64__) || defined(__i386__)
  return static_cast<uint32_t>(kHasAvx2 ? SumAvx2(bytes, count) : SumSse2(bytes, count));
#else
  return static_cast<uint32_t>(SumTail(bytes, count));
#endif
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

namespace {

// The length field of the next header without taking it, also when the
// header wraps round the storage end.
bool PeekLength(StreamBuffer& buffer, uint16_t& length) {
  if (buffer.Used() < kFrameHeaderBytes) return false;
  uint32_t run = 0;
  const uint8_t* p = buffer.ContiguousData(run);
  if (run >= kFrameHeaderBytes) {
    length = GetU16(p + 4);
    return true;
  }
  uint8_t header[kFrameHeaderBytes];
  buffer.SetMark();
  buffer.Read(header, kFrameHeaderBytes);
  buffer.RewindToMark();
  buffer.ClearMark();
  length = GetU16(header + 4);
  return true;
}

}  // namespace

int TakeFrame(StreamBuffer& buffer, uint8_t* area, FrameView& out) {
  uint16_t length = 0;
  if (!PeekLength(buffer, length)) return kFrameIncomplete;
  if (length > kMaxBodyBytes) return kFrameTooLong;
  size_t end = kFrameHeaderBytes + length;
  // Nothing is copied for a frame that is not yet whole.
  if (buffer.Used() < end + kFrameChecksumBytes) return kFrameIncomplete;
  uint32_t run = 0;
  const uint8_t* p = buffer.ContiguousData(run);
  if (run < end + kFrameChecksumBytes) {
    int r = ExtractFrame(buffer, area);  // whole, so never incomplete
    if (r == kFrameExtracted) out = ViewFrame(area);
    return r;
  }
  buffer.Skip(static_cast<uint32_t>(end + kFrameChecksumBytes));
  if (FrameChecksum(p, end) != GetU32(p + end)) return kFrameChecksumWrong;
  out = ViewFrame(p);
  return kFrameExtracted;
}

FrameView ViewFrame(const uint8_t* frame) {
  uint16_t length = GetU16(frame + 4);
  return FrameView{GetU16(frame), GetU16(frame + 2),
                   std::span<const uint8_t>(frame + kFrameHeaderBytes, length)};
}

}  // namespace bkm
