#include "game/sound/mixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/sound/testing/wav_bytes.h"

namespace bkm {
namespace {

using testing::Format;
using testing::Pcm16;
using testing::Samples16;

constexpr uint32_t kOutputSamples = 8;

struct Mixed {
  std::vector<int16_t> out;
  uint32_t position;
};

Mixed Mix(const WavFormat& effect, const std::vector<uint8_t>& data, uint32_t position = 0,
          std::vector<int16_t> out = std::vector<int16_t>(kOutputSamples)) {
  std::vector<uint8_t> buffer = Pcm16(out);
  MixSound(kOutputFormat, buffer.data(), static_cast<uint32_t>(buffer.size()), effect, data.data(),
           static_cast<uint32_t>(data.size()), position);
  return {Samples16(buffer), position};
}

TEST(Mixer, StepsEveryFormatToTheDeviceRateByWholeFrames) {
  std::vector<int16_t> ramp(16);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(100 + i);
  std::vector<int16_t> stereo;  // left 100, 101, ...; right -1
  for (int16_t s : ramp) stereo.insert(stereo.end(), {s, -1});

  struct Case {
    const char* name;
    WavFormat effect;
    std::vector<uint8_t> data;
    std::vector<int16_t> out;
    uint32_t position;
  };
  const std::vector<Case> cases = {
      {"11025 Hz: one frame per sample", Format(1, 11025, 16), Pcm16({1, 2, 3, 4}), {1, 2, 3, 4, 0, 0, 0, 0}, 8},
      {"22050 Hz: every second frame", Format(1, 22050, 16), Pcm16(ramp), {100, 102, 104, 106, 108, 110, 112, 114}, 32},
      {"44100 Hz stereo: the left channel of every fourth frame", Format(2, 44100, 16), Pcm16(stereo),
       {100, 104, 108, 112, 0, 0, 0, 0}, 64},
      {"8000 Hz: frames held for one or two samples", Format(1, 8000, 16), Pcm16(ramp), {100, 100, 101, 102, 102, 103, 104, 105}, 10},
      {"8-bit samples widened", Format(1, 11025, 8), {128, 255, 0, 129}, {0, 32512, -32768, 256, 0, 0, 0, 0}, 4},
      {"a last frame cut short is not mixed and ends the data", Format(1, 11025, 16), {1, 0, 2, 0, 3},
       {1, 2, 0, 0, 0, 0, 0, 0}, 5},
  };
  for (const Case& c : cases) {
    const Mixed m = Mix(c.effect, c.data);
    EXPECT_EQ(m.out, c.out) << c.name;
    EXPECT_EQ(m.position, c.position) << c.name;
  }
}

TEST(Mixer, GoesOnFromThePositionInTheNextBuffer) {
  const std::vector<uint8_t> data = Pcm16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  const Mixed first = Mix(Format(1, 11025, 16), data);
  EXPECT_EQ(first.out, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(first.position, 16u);
  const Mixed second = Mix(Format(1, 11025, 16), data, first.position);
  EXPECT_EQ(second.out, (std::vector<int16_t>{9, 10, 11, 12, 0, 0, 0, 0}));
  EXPECT_EQ(second.position, 24u);
}

TEST(Mixer, EffectsAddUpAndEachAdditionSaturatesOnItsOwn) {
  const WavFormat mono = Format(1, 11025, 16);
  std::vector<int16_t> out = Mix(mono, Pcm16({1000, -2000, 30000, -30000})).out;
  out = Mix(mono, Pcm16({500, 500, 30000, -30000}), 0, out).out;
  EXPECT_EQ((std::vector<int16_t>(out.begin(), out.begin() + 4)), (std::vector<int16_t>{1500, -1500, 32767, -32768}));
  // Clipped first, then lowered: the order of the play list shows only here.
  out = Mix(mono, Pcm16({0, 0, -10000, 10000}), 0, out).out;
  EXPECT_EQ(out[2], 22767);
  EXPECT_EQ(out[3], -22768);
}

TEST(Mixer, LeavesTheBufferAloneForNothingOrAFormatItCannotStep) {
  const std::vector<uint8_t> data = Pcm16({1, 2});
  for (WavFormat effect : {Format(1, 0, 16), Format(0, 11025, 16), Format(1, 11025, 24), Format(1, 11025, 16, 0)}) {
    const Mixed m = Mix(effect, data, 0, std::vector<int16_t>(kOutputSamples, 7));
    EXPECT_EQ(m.out, std::vector<int16_t>(kOutputSamples, 7));
    EXPECT_EQ(m.position, 0u);
  }
  EXPECT_EQ(Mix(Format(1, 11025, 16), {}).out, std::vector<int16_t>(kOutputSamples));
}

TEST(Mixer, FramesIntoOtherOutputs) {
  // Two output channels from a mono source: the source sample again.
  uint8_t stereo[4] = {};
  const uint8_t mono[2] = {0x10, 0x00};
  MixFrame(stereo, 2, 2, mono, 2, 1);
  EXPECT_EQ(Samples16({stereo, stereo + 4}), (std::vector<int16_t>{16, 16}));

  // 8-bit output: the high byte of a 16-bit sample, 8-bit samples around 128.
  uint8_t out8[3] = {128, 250, 5};
  const uint8_t loud[2] = {0x00, 0x7F}, soft[2] = {0xFF, 0xFF}, low = 0;
  MixFrame(&out8[0], 1, 1, soft, 2, 1);
  MixFrame(&out8[1], 1, 1, loud, 2, 1);
  MixFrame(&out8[2], 1, 1, &low, 1, 1);
  EXPECT_EQ(out8[0], 127);
  EXPECT_EQ(out8[1], 255);
  EXPECT_EQ(out8[2], 0);
}

TEST(Mixer, SilenceAndTheBufferSize) {
  std::vector<uint8_t> buffer(6, 9);
  FillSilence(Format(1, 11025, 8), buffer.data(), 6);
  EXPECT_EQ(buffer, std::vector<uint8_t>(6, 128));
  FillSilence(Format(1, 11025, 16), buffer.data(), 6);
  EXPECT_EQ(buffer, std::vector<uint8_t>(6, 0));
  buffer.assign(6, 9);
  FillSilence(Format(1, 11025, 24), buffer.data(), 6);
  EXPECT_EQ(buffer, std::vector<uint8_t>(6, 9));

  EXPECT_EQ(PlaybackBufferBytes(kOutputFormat, 100), 2204u);
  EXPECT_FALSE(MovesOnEachBuffer(kOutputFormat, 2204, Format(1, 10, 16)));
  EXPECT_TRUE(MovesOnEachBuffer(kOutputFormat, 2204, Format(1, 11, 16)));
  EXPECT_EQ(PlaybackBufferBytes(Format(2, 44100, 16), 100), 17640u);
}

}  // namespace
}  // namespace bkm
