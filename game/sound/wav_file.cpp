#include "game/sound/wav_file.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "common/bytes.h"

namespace bkm {

namespace {

constexpr uint32_t kFormatBytes = 16;

bool Is(const char (&id)[4], const char* want) { return std::memcmp(id, want, 4) == 0; }

void ReadFormat(ByteReader& r, WavFormat& f) {
  r.U16(f.format_tag);
  r.U16(f.channels);
  r.U32(f.samples_per_second);
  r.U32(f.bytes_per_second);
  r.U16(f.block_align);
  r.U16(f.bits_per_sample);
}

}  // namespace

bool ParseWavFile(std::span<const uint8_t> file, WavSound& out) {
  ByteReader r(file);
  char id[4];
  uint32_t riff_size = 0;
  if (!r.Bytes(id, 4) || !Is(id, "RIFF")) return false;
  if (!r.U32(riff_size) || uint64_t{riff_size} + 8 != file.size()) return false;
  if (!r.Bytes(id, 4) || !Is(id, "WAVE")) return false;

  std::optional<WavFormat> format;
  std::optional<std::vector<uint8_t>> data;
  while (!format || !data) {
    uint32_t size = 0;
    if (!r.Bytes(id, 4) || !r.U32(size)) break;
    if (Is(id, "fmt ") && !format) {
      if (size < kFormatBytes) break;
      WavFormat f;
      ReadFormat(r, f);
      if (!r.Ok()) return false;
      format = f;
      if (!r.Skip(size - kFormatBytes)) return false;
    } else if (Is(id, "data") && !data) {
      if (size > r.Remaining()) return false;
      data.emplace(size);
      if (size > 0) r.Bytes(data->data(), size);
    } else if (!r.Skip(size)) {
      return false;
    }
    // RIFF chunks are word-aligned: an odd chunk is followed by a pad byte.
    if (size % 2 == 1 && !r.Skip(1)) break;
  }
  if (!format || !data) return false;
  out.format = *format;
  out.data = std::move(*data);
  return true;
}

bool MixableFormat(const WavFormat& f) {
  if (f.bits_per_sample != 8 && f.bits_per_sample != 16) return false;
  if (f.channels == 0 || f.samples_per_second == 0) return false;
  return f.block_align >= uint32_t{f.channels} * (f.bits_per_sample / 8);
}

std::string SoundEffectPath(int number) {
  char path[32];
  std::snprintf(path, sizeof path, "SE\\%d.wav", number);
  return path;
}

}  // namespace bkm
