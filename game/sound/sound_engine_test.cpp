#include "game/sound/sound_engine.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "game/sound/testing/fake_sound_platform.h"
#include "game/sound/testing/wav_bytes.h"

namespace bkm {
namespace {

namespace fs = std::filesystem;
using testing::Chunk;
using testing::FakeWaveOut;
using testing::Format;
using testing::FormatBody;
using testing::Pcm16;
using testing::Riff;
using testing::Samples16;
using testing::StdThreading;
using testing::Wav;

constexpr size_t kBufferSamples = 1102;

// Samples 1, 2, 3, ...: every output sample shows which source frame it came from.
std::vector<int16_t> Ramp(size_t n) {
  std::vector<int16_t> s(n);
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<int16_t>(i + 1);
  return s;
}

class SoundEngineTest : public ::testing::Test {
 protected:
  SoundEngineTest() {
    std::string pattern = (fs::temp_directory_path() / "bkm-sound-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  ~SoundEngineTest() override { fs::remove_all(dir_); }

  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    EXPECT_TRUE(WriteWholeFile(path.c_str(), bytes));
    return path;
  }
  int Load(int32_t number, const std::vector<int16_t>& samples) {
    return engine.LoadSound(File(std::to_string(number) + ".wav", Wav(Format(1, 11025, 16), Pcm16(samples))).c_str(),
                            number);
  }
  // Lets the device play buffers until `writes` have been written in all.
  void PlayUntil(size_t writes) {
    while (device.Written().size() < writes) {
      const size_t before = device.Written().size();
      device.PlayOne();
      ASSERT_TRUE(device.WaitForWrites(before + 1)) << "stuck after " << before << " buffers";
    }
  }

  fs::path dir_;
  FakeWaveOut device;
  StdThreading threads;
  SoundEngine engine{device, threads};
};

// --- The sound bank ---------------------------------------------------------

TEST_F(SoundEngineTest, LoadsFilesAsWritingToolsLayThemOutAndRefusesWhatTheMixerCannotPlay) {
  const std::vector<uint8_t> samples = Pcm16({100, -100, 200, -200});
  const std::vector<uint8_t> odd8 = {128, 129, 130};
  const Chunk list{"LIST", {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 5, 0, 0, 0, 't', 'o', 'o', 'l', 0}};
  WavFormat extensible = Format(2, 44100, 16);
  extensible.format_tag = 0xFFFE;
  WavFormat floats = Format(1, 44100, 32);
  floats.format_tag = 3;
  std::vector<uint8_t> streamed = Wav(Format(1, 11025, 16), samples);
  PutU32(&streamed[4], 0xFFFFFFFF);  // a writer that never went back to fill in the size

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"16-bit mono 11025 Hz", Wav(Format(1, 11025, 16), samples), true},
      {"8-bit mono 22050 Hz", Wav(Format(1, 22050, 8), odd8), true},
      {"16-bit stereo 44100 Hz", Wav(Format(2, 44100, 16), samples), true},
      {"LIST before data, odd chunks with pad bytes", Riff({{"fmt ", FormatBody(Format(1, 8000, 8))}, list, {"data", odd8}}), true},
      {"last odd data chunk without its pad byte", Riff({{"fmt ", FormatBody(Format(1, 8000, 8))}, {"data", odd8}}, 0, false), true},
      {"fact chunk and an 18-byte fmt", Riff({{"fmt ", FormatBody(Format(1, 11025, 16), 2)}, {"fact", {4, 0, 0, 0}}, {"data", samples}}), true},
      {"extensible 40-byte fmt", Riff({{"fmt ", FormatBody(extensible, 24)}, {"data", samples}}), true},
      {"data before fmt", Riff({{"data", samples}, {"fmt ", FormatBody(Format(1, 11025, 16))}}), true},
      {"RIFF size one byte short", Riff({{"fmt ", FormatBody(Format(1, 11025, 16))}, {"data", samples}}, -1), false},
      {"RIFF size left unset", streamed, false},
      {"no data", Riff({{"fmt ", FormatBody(Format(1, 11025, 16))}}), false},
      {"block alignment 0", Wav(Format(1, 11025, 16, 0), samples), false},
      {"no channels", Wav(Format(0, 11025, 16, 2), samples), false},
      {"sample rate 0", Wav(Format(1, 0, 16), samples), false},
      {"10 Hz: not a frame on in a buffer", Wav(Format(1, 10, 16), samples), false},
      {"11 Hz: a frame on in each buffer", Wav(Format(1, 11, 16), samples), true},
      {"24-bit samples", Wav(Format(1, 11025, 24), samples), false},
      {"32-bit float samples", Wav(floats, samples), false},
  };
  int32_t number = 0;
  for (const Case& c : cases) {
    const std::string path = File("case" + std::to_string(number) + ".wav", c.file);
    EXPECT_EQ(engine.LoadSound(path.c_str(), number), c.loads ? 1 : 0) << c.name;
    const SoundData* s = engine.FindSound(number);
    ASSERT_EQ(s != nullptr, c.loads) << c.name;
    if (s != nullptr) {
      WavSound parsed;
      ASSERT_TRUE(ParseWavFile(c.file, parsed));
      EXPECT_EQ(s->number, number);
      EXPECT_EQ(s->data, parsed.data) << c.name << ": samples unchanged";
      EXPECT_EQ(s->format.samples_per_second, parsed.format.samples_per_second) << c.name;
      EXPECT_EQ(s->format.channels, parsed.format.channels) << c.name;
      EXPECT_EQ(s->format.bits_per_sample, parsed.format.bits_per_sample) << c.name;
    }
    ++number;
  }
}

TEST_F(SoundEngineTest, TheBankKeepsItsFirstEffectPerNumberAndChangesOnlyWhileStopped) {
  ASSERT_EQ(Load(4, {1, 2}), 1);
  EXPECT_EQ(Load(4, {3, 4, 5}), 0);
  EXPECT_EQ(engine.FindSound(4)->data, Pcm16({1, 2}));
  EXPECT_EQ(engine.LoadSound(nullptr, 5), 0);
  EXPECT_EQ(engine.LoadSound((dir_ / "missing.wav").string().c_str(), 5), 0);
  EXPECT_EQ(engine.FindSound(5), nullptr);

  ASSERT_EQ(engine.Open(), 1);
  EXPECT_EQ(Load(6, {1}), 0);
  engine.UnloadSounds();
  EXPECT_NE(engine.FindSound(4), nullptr);
  EXPECT_EQ(engine.Close(), 1);
  engine.UnloadSounds();
  EXPECT_EQ(engine.FindSound(4), nullptr);
}

// --- Opening and closing ----------------------------------------------------

TEST_F(SoundEngineTest, WithoutADeviceOrAThreadTheGameIsSilent) {
  ASSERT_EQ(Load(0, {1, 2}), 1);
  EXPECT_EQ(engine.Play(0, 1), -1) << "before Open";

  device.openSucceeds = false;
  EXPECT_EQ(engine.Open(), 0);
  EXPECT_FALSE(engine.Running());
  EXPECT_EQ(engine.Play(0, 1), -1);

  device.openSucceeds = true;
  threads.startSucceeds = false;
  EXPECT_EQ(engine.Open(), 0);
  EXPECT_FALSE(device.IsOpen()) << "the device is closed again";
  EXPECT_EQ(engine.Play(0, 1), -1);
  EXPECT_EQ(engine.Close(), 0);
  EXPECT_TRUE(threads.Traces().empty());
}

TEST_F(SoundEngineTest, OpensOnceClosesOnceAndOpensAgain) {
  ASSERT_EQ(Load(0, Ramp(10)), 1);
  ASSERT_EQ(engine.Open(), 1);
  const WavFormat f = device.OpenedFormat();
  EXPECT_EQ(f.format_tag, 1);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.samples_per_second, 11025u);
  EXPECT_EQ(f.bytes_per_second, 22050u);
  EXPECT_EQ(f.block_align, 2);
  EXPECT_EQ(f.bits_per_sample, 16);
  EXPECT_EQ(engine.Open(), 0);
  EXPECT_EQ(engine.Play(7, 1), -1) << "no such effect";
  EXPECT_EQ(engine.Close(), 1);
  EXPECT_EQ(engine.Close(), 0);
  EXPECT_EQ(engine.Play(0, 1), -1) << "after Close";
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"open", "reset", "close"}));

  ASSERT_EQ(engine.Open(), 1);
  EXPECT_EQ(engine.Play(0, 1), 0);
  ASSERT_TRUE(device.WaitForWrites(1)) << "a thread runs again after a second Open";
}

TEST_F(SoundEngineTest, EmptyListWritesNothingAndWakesEveryQuarterBuffer) {
  ASSERT_EQ(engine.Open(), 1);
  ASSERT_TRUE(threads.WaitForSleeps(5));
  EXPECT_TRUE(device.Written().empty());
  for (uint32_t ms : threads.Sleeps()) EXPECT_EQ(ms, 25u);
}

// --- Playing ----------------------------------------------------------------

TEST_F(SoundEngineTest, PlaysTwoPassesEachStartingInTheBufferAfterTheLastEnded) {
  const std::vector<int16_t> ramp = Ramp(1500);
  ASSERT_EQ(Load(3, ramp), 1);
  ASSERT_EQ(engine.Open(), 1);
  EXPECT_EQ(engine.Play(3, 2), 0);
  PlayUntil(4);
  device.PlayOne();
  device.PlayOne();
  ASSERT_TRUE(threads.WaitForSleeps(3));
  EXPECT_EQ(engine.Playing(), 0u);

  std::vector<int16_t> head(ramp.begin(), ramp.begin() + kBufferSamples);
  std::vector<int16_t> tail(ramp.begin() + kBufferSamples, ramp.end());
  tail.resize(kBufferSamples, 0);
  const std::vector<std::vector<uint8_t>> written = device.Written();
  ASSERT_EQ(written.size(), 4u) << "nothing is written once the list is empty";
  for (size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(written[i].size(), 2204u);
    EXPECT_EQ(Samples16(written[i]), i % 2 == 0 ? head : tail) << "buffer " << i;
  }
}

TEST_F(SoundEngineTest, TheSameEffectTwiceSoundsSummed) {
  ASSERT_EQ(Load(0, {1000, -1000, 30000}), 1);
  ASSERT_EQ(engine.Open(), 1);
  device.Hold(true);
  EXPECT_EQ(engine.Play(0, 1), 0);
  EXPECT_EQ(engine.Play(0, 1), 1);
  device.Hold(false);
  ASSERT_TRUE(device.WaitForWrites(1));
  const std::vector<int16_t> out = Samples16(device.Written()[0]);
  EXPECT_EQ((std::vector<int16_t>(out.begin(), out.begin() + 4)), (std::vector<int16_t>{2000, -2000, 32767, 0}));
}

TEST_F(SoundEngineTest, EndlessPlaysLastUntilCloseWhichStopsTheDeviceAndEmptiesTheList) {
  ASSERT_EQ(Load(0, Ramp(300)), 1);
  ASSERT_EQ(engine.Open(), 1);
  device.Hold(true);
  engine.Play(0, SoundEngine::kEndless);
  engine.Play(0, 0);  // the first pass leaves kEndless
  device.Hold(false);
  PlayUntil(8);
  EXPECT_EQ(engine.Playing(), 2u);
  std::vector<int16_t> twice = Ramp(300);
  for (int16_t& s : twice) s = static_cast<int16_t>(2 * s);
  twice.resize(kBufferSamples, 0);
  EXPECT_EQ(Samples16(device.Written()[7]), twice);

  EXPECT_EQ(engine.Close(), 1);
  EXPECT_EQ(engine.Playing(), 0u);
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"open", "reset", "close"}));
  EXPECT_FALSE(device.IsOpen());
}

TEST_F(SoundEngineTest, IdsAreTheSmallestFreeAndTheListHasABound) {
  ASSERT_EQ(Load(0, Ramp(5000)), 1);
  ASSERT_EQ(Load(1, Ramp(10)), 1);
  ASSERT_EQ(engine.Open(), 1);
  device.Hold(true);
  EXPECT_EQ(engine.Play(0, 1), 0);
  EXPECT_EQ(engine.Play(1, 1), 1);
  EXPECT_EQ(engine.Play(0, 1), 2);
  device.Hold(false);
  ASSERT_TRUE(device.WaitForWrites(1));
  ASSERT_TRUE(threads.WaitForSleeps(1)) << "the second buffer is written too; then the thread waits";
  EXPECT_EQ(engine.Playing(), 2u) << "the short effect has ended";
  EXPECT_EQ(engine.Play(1, 1), 1);
  EXPECT_EQ(engine.Play(1, 1), 3);

  device.Hold(true);
  while (engine.Playing() < SoundEngine::kMaxPlaying) ASSERT_GE(engine.Play(0, 1), 0);
  EXPECT_EQ(engine.Play(0, 1), -1);
}

TEST(SoundEngineLifetime, DestroyingARunningEngineStopsItsThreadFirst) {
  FakeWaveOut device;
  StdThreading threads;
  {
    SoundEngine engine(device, threads);
    ASSERT_EQ(engine.Open(), 1);
  }
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"open", "reset", "close"}));
  const std::vector<std::string> traces = threads.Traces();
  ASSERT_FALSE(traces.empty());
  EXPECT_EQ(traces.back(), "再生スレッド終了\n");
}

}  // namespace
}  // namespace bkm
