// WAV files and sample blocks made in tests, laid out as writing tools lay
// them out: chunks in any order, odd chunks followed by their pad byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "game/sound/wav_file.h"

namespace bkm::testing {

// A PCM format; the block alignment follows from the channels and bits
// unless given.
inline WavFormat Format(uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
  const uint16_t align = blockAlign >= 0 ? static_cast<uint16_t>(blockAlign) : static_cast<uint16_t>(channels * bits / 8);
  return {1, channels, rate, rate * align, align, bits};
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  ByteWriter w(out);
  for (int16_t s : samples) w.U16(static_cast<uint16_t>(s));
  return out;
}

inline std::vector<int16_t> Samples16(std::span<const uint8_t> bytes) {
  std::vector<int16_t> out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(static_cast<int16_t>(GetU16(&bytes[i])));
  return out;
}

struct Chunk {
  std::string id;
  std::vector<uint8_t> body;
};

// A "fmt " chunk body: the 16 PCM bytes, then `extra` bytes of zeros.
inline std::vector<uint8_t> FormatBody(const WavFormat& f, size_t extra = 0) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  w.U16(f.format_tag);
  w.U16(f.channels);
  w.U32(f.samples_per_second);
  w.U32(f.bytes_per_second);
  w.U16(f.block_align);
  w.U16(f.bits_per_sample);
  b.resize(b.size() + extra, 0);
  return b;
}

// A RIFF "WAVE" file of the chunks, each odd one padded (unless `padLast` is
// false for the last), with a correct RIFF size unless `sizeDelta` moves it.
inline std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int sizeDelta = 0, bool padLast = true) {
  std::vector<uint8_t> body;
  ByteWriter w(body);
  w.Bytes("WAVE", 4);
  for (size_t i = 0; i < chunks.size(); ++i) {
    const Chunk& c = chunks[i];
    w.Bytes(c.id.data(), 4);
    w.U32(static_cast<uint32_t>(c.body.size()));
    w.Bytes(c.body.data(), c.body.size());
    if (c.body.size() % 2 && (padLast || i + 1 < chunks.size())) w.U8(0);
  }
  std::vector<uint8_t> file(8 + body.size());
  std::memcpy(file.data(), "RIFF", 4);
  PutU32(&file[4], static_cast<uint32_t>(static_cast<int64_t>(body.size()) + sizeDelta));
  std::memcpy(file.data() + 8, body.data(), body.size());
  return file;
}

// The plain file: "fmt " then "data".
inline std::vector<uint8_t> Wav(const WavFormat& f, const std::vector<uint8_t>& data) {
  return Riff({{"fmt ", FormatBody(f)}, {"data", data}});
}

}  // namespace bkm::testing
