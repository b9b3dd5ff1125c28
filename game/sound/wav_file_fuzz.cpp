// Any bytes given to the WAV reader: it must never read outside them, and
// what it accepts must hold no more sample bytes than the file had. What the
// sound bank would take is then mixed buffer after buffer: the mixer stays
// inside the data and moves on with every buffer until the effect ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/bytes.h"
#include "game/sound/mixer.h"
#include "game/sound/wav_file.h"

namespace {

// Short buffers keep each run quick; the stepping is the same as in 100 ms ones.
constexpr uint32_t kBufferBytes = 64;
constexpr int kBuffers = 8;

void MixLikeTheEngine(const bkm::WavSound& sound) {
  const bkm::WavFormat& out = bkm::kOutputFormat;
  if (!bkm::MixableFormat(sound.format) || !bkm::MovesOnEachBuffer(out, kBufferBytes, sound.format)) return;
  const uint32_t size = static_cast<uint32_t>(sound.data.size());
  uint8_t buffer[kBufferBytes];
  uint32_t position = 0;
  for (int i = 0; i < kBuffers && position < size; ++i) {
    bkm::FillSilence(out, buffer, kBufferBytes);
    const uint32_t before = position;
    bkm::MixSound(out, buffer, kBufferBytes, sound.format, sound.data.data(), size, position);
    if (position <= before || position > size) std::abort();
  }
}

void LoadAndMix(const uint8_t* data, size_t size) {
  if (size == 0) return;
  bkm::WavSound sound;
  if (!bkm::ParseWavFile({data, size}, sound)) return;
  // 44 bytes: the RIFF head (12), the "fmt " chunk (8 + 16) and the "data" chunk head (8).
  if (sound.data.size() + 44 > size) std::abort();
  MixLikeTheEngine(sound);
}

// `chunks` behind a RIFF head that fits them.
std::vector<uint8_t> RiffFile(const uint8_t* chunks, size_t size) {
  std::vector<uint8_t> file(12 + size);
  std::memcpy(file.data(), "RIFF", 4);
  bkm::PutU32(&file[4], static_cast<uint32_t>(4 + size));
  std::memcpy(file.data() + 8, "WAVE", 4);
  if (size > 0) std::memcpy(file.data() + 12, chunks, size);
  return file;
}

// A well-formed file whose format is drawn from the first bytes near what
// the mixer takes (1 to 4 channels, 8 or 16 bits, blocks as wide as a frame
// or a little wider, any rate from 300 Hz), the rest its samples.
std::vector<uint8_t> MixableFile(const uint8_t* data, size_t size) {
  if (size < 6) return {};
  const uint16_t channels = static_cast<uint16_t>(1 + data[0] % 4);
  const uint16_t bits = data[1] % 2 ? 16 : 8;
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8 + data[2] % 3);
  const uint32_t rate = 300 + bkm::GetU16(data + 3) * (1u + data[5] % 8);
  std::vector<uint8_t> chunks(8 + 16 + 8 + (size - 6));
  uint8_t* p = chunks.data();
  std::memcpy(p, "fmt ", 4);
  bkm::PutU32(p + 4, 16);
  bkm::PutU16(p + 8, 1);
  bkm::PutU16(p + 10, channels);
  bkm::PutU32(p + 12, rate);
  bkm::PutU32(p + 16, rate * align);
  bkm::PutU16(p + 20, align);
  bkm::PutU16(p + 22, bits);
  std::memcpy(p + 24, "data", 4);
  bkm::PutU32(p + 28, static_cast<uint32_t>(size - 6));
  std::memcpy(p + 32, data + 6, size - 6);
  return RiffFile(chunks.data(), chunks.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The bytes as they are; behind a RIFF head that fits them, so that the
  // chunk walk is reached without first guessing the RIFF size; and as the
  // samples of a file the mixer takes, so that mixing is reached at all.
  LoadAndMix(data, size);
  const std::vector<uint8_t> walked = RiffFile(data, size);
  LoadAndMix(walked.data(), walked.size());
  const std::vector<uint8_t> mixable = MixableFile(data, size);
  LoadAndMix(mixable.data(), mixable.size());
  return 0;
}
