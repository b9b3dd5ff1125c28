#include "game/sound/mixer.h"

#include <algorithm>
#include <cstring>

namespace bkm {

namespace {

int32_t Signed16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// A source sample widened to 16 bits.
int32_t Wide(const uint8_t* p, uint32_t bytes) { return bytes == 1 ? (p[0] - 128) * 256 : Signed16(p); }

// A source sample narrowed to a signed 8-bit value (the high byte of a
// 16-bit one).
int32_t Narrow(const uint8_t* p, uint32_t bytes) { return bytes == 1 ? p[0] - 128 : static_cast<int8_t>(p[1]); }

}  // namespace

uint32_t PlaybackBufferBytes(const WavFormat& output, uint32_t durationMs) {
  if (output.block_align == 0) return 0;
  const uint32_t bytes =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t{durationMs} * output.bytes_per_second / 1000, UINT32_MAX));
  return bytes - bytes % output.block_align;
}

bool MovesOnEachBuffer(const WavFormat& output, uint32_t length, const WavFormat& effect) {
  if (output.block_align == 0) return false;
  return uint64_t{length / output.block_align} * effect.samples_per_second >= output.samples_per_second;
}

void FillSilence(const WavFormat& format, uint8_t* buffer, uint32_t length) {
  if (buffer == nullptr) return;
  if (format.bits_per_sample == 8) std::memset(buffer, 128, length);
  if (format.bits_per_sample == 16) std::memset(buffer, 0, length);
}

void MixFrame(uint8_t* output, uint32_t outputBytes, uint32_t outputChannels, const uint8_t* source,
              uint32_t sourceBytes, uint32_t sourceChannels) {
  if (sourceChannels == 0) return;
  for (uint32_t c = 0; c < outputChannels; ++c) {
    const uint8_t* sample = source + (c % sourceChannels) * sourceBytes;
    if (outputBytes == 2) {
      uint8_t* out = output + 2 * c;
      const int32_t sum = std::clamp(Signed16(out) + Wide(sample, sourceBytes), -32768, 32767);
      out[0] = static_cast<uint8_t>(sum);
      out[1] = static_cast<uint8_t>(sum >> 8);
    } else if (outputBytes == 1) {
      output[c] = static_cast<uint8_t>(std::clamp(output[c] + Narrow(sample, sourceBytes), 0, 255));
    }
  }
}

void MixSound(const WavFormat& output, uint8_t* buffer, uint32_t length, const WavFormat& effect,
              const uint8_t* data, uint32_t size, uint32_t& position) {
  if (buffer == nullptr || length == 0 || data == nullptr || size == 0) return;
  if (!MixableFormat(output) || !MixableFormat(effect)) return;
  const uint32_t outputBytes = output.bits_per_sample / 8;
  const uint32_t sourceBytes = effect.bits_per_sample / 8;
  // The bytes MixFrame reads of one source frame.
  const uint64_t frameBytes = uint64_t{effect.channels} * sourceBytes;
  // 64 bits: offsets and steps from the file cannot wrap.
  uint64_t cursor = position;
  uint64_t step = 0;
  for (uint64_t out = 0; out + output.block_align <= length && cursor + frameBytes <= size;
       out += output.block_align) {
    MixFrame(buffer + out, outputBytes, output.channels, data + cursor, sourceBytes, effect.channels);
    // The effect's rate counted against the output's: whole source frames
    // are passed over, any number of them at once.
    step += effect.samples_per_second;
    cursor += step / output.samples_per_second * effect.block_align;
    step %= output.samples_per_second;
  }
  if (cursor + frameBytes > size) cursor = size;
  position = static_cast<uint32_t>(cursor);
}

}  // namespace bkm
