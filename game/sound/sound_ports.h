// What the playback engine asks of the platform: the wave-out device with the
// headers of the two playback buffers, and a thread, a lock, sleeping and the
// debugger output. The Win32 shell implements them over the multimedia and
// kernel functions; native tests fake them.
#pragma once

#include <cstdint>

#include "game/sound/wav_file.h"

namespace bkm {

inline constexpr int kPlaybackBufferCount = 2;

// The default wave-out device, played as buffers are written, without a
// callback: the playback thread looks at each buffer's done flag. Only the
// playback thread touches the buffers; Open and Close run on the thread that
// starts and stops the engine.
class WaveOutDevice {
 public:
  virtual ~WaveOutDevice() = default;
  // Opens the default device for `format`; false when there is none for it.
  virtual bool Open(const WavFormat& format) = 0;
  virtual void Close() = 0;
  // Stops playback: every written buffer comes back done.
  virtual void Reset() = 0;

  // Buffer `slot` (0 or 1) now describes `length` bytes at `data`; it is
  // done (the application's) and not prepared.
  virtual void SetUpBuffer(int slot, uint8_t* data, uint32_t length) = 0;
  // True while the buffer is the application's: never written, or played
  // and given back.
  virtual bool Done(int slot) = 0;
  virtual bool Prepared(int slot) = 0;
  virtual bool Prepare(int slot) = 0;
  virtual void Unprepare(int slot) = 0;
  // Queues the buffer behind those already playing; a buffer that is not
  // taken stays done.
  virtual bool Write(int slot) = 0;
};

// The playback thread, the lock over the play list, and the thread's waits.
// One thread at a time.
class SoundThreading {
 public:
  virtual ~SoundThreading() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Runs `body(argument)` on a new thread; false when none can be made.
  virtual bool StartThread(void (*body)(void*), void* argument) = 0;
  // Waits up to `ms` for the thread to end; true when it has ended.
  virtual bool WaitThread(uint32_t ms) = 0;
  // Lets go of the ended thread.
  virtual void ReleaseThread() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // A line for the debugger (Shift-JIS text); no behaviour hangs on it.
  virtual void Trace(const char* text) = 0;
};

}  // namespace bkm
