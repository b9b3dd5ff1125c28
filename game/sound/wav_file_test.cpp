#include "game/sound/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bytes.h"

namespace bkm {
namespace {

struct Chunk {
  std::string id;
  std::vector<uint8_t> body;
};

std::vector<uint8_t> Format(uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  w.U16(1);
  w.U16(channels);
  w.U32(rate);
  w.U32(rate * channels * bits / 8);
  w.U16(static_cast<uint16_t>(channels * bits / 8));
  w.U16(bits);
  b.resize(b.size() + extra, 0);
  return b;
}

// A RIFF file of the chunks, padded to even sizes, with a correct RIFF size
// unless `size_delta` moves it.
std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks, int size_delta = 0) {
  std::vector<uint8_t> body;
  ByteWriter w(body);
  w.Bytes("WAVE", 4);
  for (const Chunk& c : chunks) {
    w.Bytes(c.id.data(), 4);
    w.U32(static_cast<uint32_t>(c.body.size()));
    w.Bytes(c.body.data(), c.body.size());
    if (c.body.size() % 2) w.U8(0);
  }
  std::vector<uint8_t> file;
  ByteWriter f(file);
  f.Bytes("RIFF", 4);
  f.U32(static_cast<uint32_t>(body.size() + size_delta));
  f.Bytes(body.data(), body.size());
  return file;
}

const std::vector<uint8_t> kSamples = {1, 2, 3, 4, 5, 6};

TEST(WavFile, ReadsFormatAndSamplesAsStored) {
  WavSound sound;
  ASSERT_TRUE(ParseWavFile(Riff({{"fmt ", Format(1, 11025, 16)}, {"data", kSamples}}), sound));
  EXPECT_EQ(sound.format.format_tag, 1);
  EXPECT_EQ(sound.format.channels, 1);
  EXPECT_EQ(sound.format.samples_per_second, 11025u);
  EXPECT_EQ(sound.format.bytes_per_second, 22050u);
  EXPECT_EQ(sound.format.block_align, 2);
  EXPECT_EQ(sound.format.bits_per_sample, 16);
  EXPECT_EQ(sound.data, kSamples);

  // Other formats are not converted or judged here.
  ASSERT_TRUE(ParseWavFile(Riff({{"fmt ", Format(2, 44100, 16)}, {"data", kSamples}}), sound));
  EXPECT_EQ(sound.format.channels, 2);
  EXPECT_EQ(sound.format.samples_per_second, 44100u);
  ASSERT_TRUE(ParseWavFile(Riff({{"fmt ", Format(1, 22050, 8)}, {"data", kSamples}}), sound));
  EXPECT_EQ(sound.format.bits_per_sample, 8);
}

TEST(WavFile, AcceptsOddButValidLayouts) {
  const std::vector<uint8_t> odd = {9, 8, 7};
  struct Case {
    const char* name;
    std::vector<Chunk> chunks;
    std::vector<uint8_t> data;
  };
  const std::vector<Case> cases = {
      {"data before fmt", {{"data", kSamples}, {"fmt ", Format(1, 11025, 16)}}, kSamples},
      {"fmt of 18 bytes", {{"fmt ", Format(1, 11025, 16, 2)}, {"data", kSamples}}, kSamples},
      {"unknown chunk first", {{"junk", {1, 2, 3}}, {"fmt ", Format(1, 11025, 16)}, {"data", kSamples}}, kSamples},
      {"LIST after data", {{"fmt ", Format(1, 11025, 16)}, {"data", kSamples}, {"LIST", {1, 2, 3, 4}}}, kSamples},
      {"odd data, padded", {{"data", odd}, {"fmt ", Format(1, 11025, 8)}}, odd},
      {"second data ignored", {{"fmt ", Format(1, 11025, 16)}, {"data", kSamples}, {"data", odd}}, kSamples},
  };
  for (const Case& c : cases) {
    WavSound sound;
    EXPECT_TRUE(ParseWavFile(Riff(c.chunks), sound)) << c.name;
    EXPECT_EQ(sound.data, c.data) << c.name;
  }
}

TEST(WavFile, RejectsBrokenFilesAndKeepsTheOutput) {
  const Chunk fmt{"fmt ", Format(1, 11025, 16)};
  const Chunk data{"data", kSamples};
  std::vector<uint8_t> not_riff = Riff({fmt, data});
  not_riff[0] = 'X';
  std::vector<uint8_t> not_wave = Riff({fmt, data});
  not_wave[8] = 'X';
  std::vector<uint8_t> trailing = Riff({fmt, data});
  trailing.push_back(0);
  std::vector<uint8_t> data_cut = Riff({fmt, data});
  data_cut[data_cut.size() - kSamples.size() - 4] = 100;  // data size beyond the file
  std::vector<uint8_t> short_fmt = Format(1, 11025, 16);
  short_fmt.resize(14);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"not RIFF", not_riff},
      {"not WAVE", not_wave},
      {"RIFF size one short", Riff({fmt, data}, -1)},
      {"RIFF size one long", Riff({fmt, data}, +1)},
      {"bytes after the RIFF chunk", trailing},
      {"no data", Riff({fmt})},
      {"no fmt", Riff({data})},
      {"fmt shorter than 16 stops the walk", Riff({{"fmt ", short_fmt}, data})},
      {"data runs past the end", data_cut},
  };
  for (const Case& c : cases) {
    WavSound sound;
    sound.data = {42};
    EXPECT_FALSE(ParseWavFile(c.file, sound)) << c.name;
    EXPECT_EQ(sound.data, std::vector<uint8_t>{42}) << c.name;
  }
}

TEST(WavFile, EffectPaths) {
  EXPECT_EQ(SoundEffectPath(0), "SE\\0.wav");
  EXPECT_EQ(SoundEffectPath(21), "SE\\21.wav");
}

}  // namespace
}  // namespace bkm
