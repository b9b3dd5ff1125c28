// The game's one sound engine: the bank of loaded effects, and their playback
// by one thread that mixes every playing effect into 100 ms buffers for the
// wave-out device, two of them in flight.
//
// Threads: the user-interface thread loads, opens, plays and closes; the
// playback thread mixes. They share only the play list, under the lock. The
// bank is filled and emptied only while the engine is stopped, so the
// playback thread reads it without the lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/sound/sound_ports.h"
#include "game/sound/wav_file.h"

namespace bkm {

// One loaded effect.
struct SoundData {
  int32_t number = 0;  // unique within the bank
  WavFormat format;    // as stored in the file
  std::vector<uint8_t> data;  // the "data" chunk's bytes, unchanged
};

// One effect that is playing.
struct PlayEntry {
  int32_t id;
  int32_t number;       // in the bank
  uint32_t position;    // byte offset of the next frame to mix; 0 when queued
  uint32_t playsLeft;   // passes still to play, this one included; kEndless: for ever
};
static_assert(sizeof(PlayEntry) == 16);

class SoundEngine {
 public:
  static constexpr uint32_t kEndless = 0xFFFFFFFF;
  // Effects that play at once at most; a Play beyond it is refused, so that
  // sound events from a peer cannot grow the list or the mixing without end.
  static constexpr size_t kMaxPlaying = 256;
  static constexpr uint32_t kBufferDurationMs = 100;

  SoundEngine(WaveOutDevice& device, SoundThreading& threading);
  // Stops the thread, then frees the bank.
  virtual ~SoundEngine();
  SoundEngine(const SoundEngine&) = delete;
  SoundEngine& operator=(const SoundEngine&) = delete;

  // --- The sound bank, changed only while the engine is stopped ------------

  // Reads one WAV file into the bank under `number`: 1, or 0 when the engine
  // runs, the path is null, the number is taken, or the file cannot be read,
  // breaks the WAV rules or holds a format the mixer cannot play (MixableFormat,
  // and a sample rate that moves on within one buffer).
  int LoadSound(const char* path, int32_t number);
  // Effects "SE\%d.wav" 0 to 21; a file that does not load leaves its number
  // without an effect.
  void LoadSoundEffects();
  const SoundData* FindSound(int32_t number) const;
  // Frees every effect and empties the play list; does nothing while running.
  void UnloadSounds();

  // --- Playback ------------------------------------------------------------

  // Opens the default wave-out device and starts the playback thread: 1, or
  // 0 when already running or when either cannot be had (nothing is held).
  int Open();
  // Stops the thread and waits for it, closes the device, empties the play
  // list: 1, or 0 when nothing was running.
  int Close();
  bool Running() const { return threadHeld_; }

  // Adds effect `number` to the play list for `plays` passes (kEndless, or 0,
  // for ever) and returns the entry's id; -1 when the engine is stopped, the
  // bank has no such effect or the list is full. Never waits for the sound.
  int32_t Play(int32_t number, uint32_t plays);
  // The entries playing now.
  size_t Playing();

  const WavFormat& OutputFormat() const { return output_; }

 private:
  static void PlaybackThread(void* engine);
  void RunPlayback();
  // Steps 4.4 to 4.7 of a pass, under the lock: false, with the buffer
  // untouched, when nothing plays.
  bool FillFromPlayList(uint8_t* buffer, uint32_t length);
  void EndPasses();
  // The smallest id no entry carries; the lock is held.
  int32_t NewPlayId() const;

  WavFormat output_;
  WaveOutDevice& device_;
  SoundThreading& threading_;
  bool threadHeld_ = false;
  // Written by Close, read by the playback thread once a pass.
  std::atomic<uint32_t> stopRequest_{0};
  uint32_t bufferDurationMs_ = kBufferDurationMs;
  std::vector<PlayEntry> playList_;  // under the lock
  std::vector<SoundData> bank_;
};

}  // namespace bkm
