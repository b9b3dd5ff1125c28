#include "game/sound/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sound/testing/wav_bytes.h"

namespace bkm {
namespace {

using testing::Chunk;
using testing::Riff;

std::vector<uint8_t> Format(uint16_t channels, uint32_t rate, uint16_t bits, size_t extra = 0) {
  return testing::FormatBody(testing::Format(channels, rate, bits), extra);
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
  // A chunk whose size runs past the end of the file, after "data" was taken.
  std::vector<uint8_t> fmt_cut = Riff({data, fmt});
  fmt_cut[fmt_cut.size() - 16 - 4] = 40;
  std::vector<uint8_t> junk_cut = Riff({data, {"junk", {1, 2}}, fmt});
  junk_cut[12 + 8 + kSamples.size() + 4] = 200;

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
      {"fmt runs past the end", fmt_cut},
      {"another chunk runs past the end", junk_cut},
  };
  for (const Case& c : cases) {
    WavSound sound;
    sound.data = {42};
    EXPECT_FALSE(ParseWavFile(c.file, sound)) << c.name;
    EXPECT_EQ(sound.data, std::vector<uint8_t>{42}) << c.name;
  }
}

TEST(WavFile, MixableFormatsAreThoseTheMixerCanStepThrough) {
  using testing::Format;
  struct Case {
    const char* name;
    WavFormat format;
    bool mixable;
  };
  WavFormat extensible = Format(2, 48000, 16);
  extensible.format_tag = 0xFFFE;
  const std::vector<Case> cases = {
      {"16-bit mono", Format(1, 11025, 16), true},
      {"8-bit stereo", Format(2, 22050, 8), true},
      {"a wider block than the frame", Format(1, 11025, 16, 4), true},
      {"any format tag", extensible, true},
      {"block alignment 0", Format(1, 11025, 16, 0), false},
      {"block narrower than the frame", Format(2, 11025, 16, 2), false},
      {"no channels", Format(0, 11025, 16, 2), false},
      {"sample rate 0", Format(1, 0, 16), false},
      {"24-bit", Format(1, 11025, 24), false},
      {"32-bit", Format(1, 11025, 32), false},
      {"4-bit", Format(1, 11025, 4, 1), false},
      {"0 bits", Format(1, 11025, 0, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(MixableFormat(c.format), c.mixable) << c.name;
}

TEST(WavFile, EffectPaths) {
  EXPECT_EQ(SoundEffectPath(0), "SE\\0.wav");
  EXPECT_EQ(SoundEffectPath(21), "SE\\21.wav");
}

}  // namespace
}  // namespace bkm
