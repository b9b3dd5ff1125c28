// The engine on the real wave-out device. The test command gives Wine a
// PulseAudio null sink, which plays in real time; the case without a device
// runs as a test of its own, with Wine's audio drivers turned off.
#include "game/sound/win32/win32_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "game/sound/testing/wav_bytes.h"

namespace bkm {
namespace {

using testing::Format;
using testing::Pcm16;
using testing::Wav;

double NowMs() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// A 440 Hz tone of `ms` in the device's own format.
std::vector<uint8_t> ToneFile(int ms) {
  std::vector<int16_t> samples(static_cast<size_t>(11025 * ms / 1000));
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / 11025));
  return Wav(Format(1, 11025, 16), Pcm16(samples));
}

// A fresh folder under the temporary folder, made the current directory
// while the test runs.
class InTemporaryFolder {
 public:
  InTemporaryFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    GetCurrentDirectoryA(MAX_PATH, previous_);
    folder_ = std::string(temp) + "bkm-sound-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder_.c_str(), nullptr);
    SetCurrentDirectoryA(folder_.c_str());
  }
  ~InTemporaryFolder() {
    SetCurrentDirectoryA(previous_);
    for (const std::string& f : files_) DeleteFileA((folder_ + "\\" + f).c_str());
    for (const std::string& d : folders_) RemoveDirectoryA((folder_ + "\\" + d).c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  void Folder(const std::string& name) {
    CreateDirectoryA(name.c_str(), nullptr);
    folders_.insert(folders_.begin(), name);
  }
  std::string File(const std::string& name, const std::vector<uint8_t>& bytes) {
    EXPECT_TRUE(WriteWholeFile(name.c_str(), bytes)) << name;
    files_.push_back(name);
    return name;
  }

 private:
  char previous_[MAX_PATH];
  std::string folder_;
  std::vector<std::string> files_, folders_;
};

// Waits until nothing plays; the time it took, or a negative value after `limitMs`.
double MsUntilSilent(SoundEngine& engine, double limitMs) {
  const double start = NowMs();
  while (engine.Playing() != 0) {
    if (NowMs() - start > limitMs) return -1;
    Sleep(5);
  }
  return NowMs() - start;
}

TEST(SoundWine, AnEffectPlaysInRealTimeAndCloseReturnsPromptly) {
  InTemporaryFolder folder;
  Win32Sound sound;
  ASSERT_EQ(sound.engine.LoadSound(folder.File("tone.wav", ToneFile(1000)).c_str(), 0), 1);
  ASSERT_EQ(sound.engine.Open(), 1) << "no wave-out device: is the null sink running?";
  ASSERT_EQ(sound.engine.Play(0, 1), 0);

  // The list lets go of the effect when its last buffer is filled, two
  // buffers before the end: about 800 ms of a 1,000 ms effect when the device
  // plays in real time.
  const double ms = MsUntilSilent(sound.engine, 5000);
  std::printf("1000 ms effect taken off the list after %.0f ms\n", ms);
  EXPECT_GT(ms, 600);
  EXPECT_LT(ms, 3000);

  const double start = NowMs();
  EXPECT_EQ(sound.engine.Close(), 1);
  const double closeMs = NowMs() - start;
  std::printf("Close took %.1f ms\n", closeMs);
  EXPECT_LT(closeMs, 500) << "one wait of the thread";
  EXPECT_EQ(sound.engine.Play(0, 1), -1);
}

TEST(SoundWine, CloseWhileEffectsPlayStopsTheDeviceAtOnce) {
  InTemporaryFolder folder;
  Win32Sound sound;
  ASSERT_EQ(sound.engine.LoadSound(folder.File("tone.wav", ToneFile(300)).c_str(), 0), 1);
  ASSERT_EQ(sound.engine.Open(), 1);
  EXPECT_EQ(sound.engine.Play(0, SoundEngine::kEndless), 0);
  EXPECT_EQ(sound.engine.Play(0, 1), 1);
  Sleep(400);
  EXPECT_EQ(sound.engine.Playing(), 1u) << "the endless one";

  const double start = NowMs();
  EXPECT_EQ(sound.engine.Close(), 1);
  const double closeMs = NowMs() - start;
  std::printf("Close while playing took %.1f ms\n", closeMs);
  EXPECT_LT(closeMs, 500);
  EXPECT_EQ(sound.engine.Playing(), 0u);
  // Stopped, it opens again.
  EXPECT_EQ(sound.engine.Open(), 1);
  EXPECT_EQ(sound.engine.Close(), 1);
}

TEST(SoundWine, TheEffectsComeFromTheSeFolderOfTheCurrentDirectory) {
  InTemporaryFolder folder;
  folder.Folder("SE");
  folder.File("SE\\1.wav", ToneFile(50));
  folder.File("SE\\2.wav", Wav(Format(1, 0, 16), Pcm16({1, 2})));
  folder.File("SE\\21.wav", ToneFile(50));
  Win32Sound sound;
  sound.engine.LoadSoundEffects();
  EXPECT_EQ(sound.engine.FindSound(0), nullptr) << "missing";
  EXPECT_NE(sound.engine.FindSound(1), nullptr);
  EXPECT_EQ(sound.engine.FindSound(2), nullptr) << "a sample rate of 0";
  EXPECT_NE(sound.engine.FindSound(21), nullptr);
  ASSERT_EQ(sound.engine.Open(), 1);
  EXPECT_EQ(sound.engine.Play(0, 1), -1);
  EXPECT_EQ(sound.engine.Play(1, 1), 0);
}

// Run without any audio driver (sound_wine_no_device_test).
TEST(SoundWineNoDevice, TheEngineStaysStoppedAndPlayReturnsMinusOne) {
  InTemporaryFolder folder;
  Win32Sound sound;
  ASSERT_EQ(sound.engine.LoadSound(folder.File("tone.wav", ToneFile(100)).c_str(), 0), 1);
  EXPECT_EQ(sound.engine.Open(), 0);
  EXPECT_FALSE(sound.engine.Running());
  EXPECT_EQ(sound.engine.Play(0, 1), -1);
  EXPECT_EQ(sound.engine.Close(), 0);
}

}  // namespace
}  // namespace bkm
