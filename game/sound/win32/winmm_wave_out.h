// The wave-out device over the multimedia functions: the default device
// opened without a callback, and the headers of the two playback buffers,
// whose done flags the playback thread polls.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include "game/sound/sound_ports.h"

namespace bkm {

class WinmmWaveOut : public WaveOutDevice {
 public:
  WinmmWaveOut() = default;
  ~WinmmWaveOut() override { Close(); }
  WinmmWaveOut(const WinmmWaveOut&) = delete;
  WinmmWaveOut& operator=(const WinmmWaveOut&) = delete;

  bool Open(const WavFormat& format) override;
  void Close() override;
  void Reset() override;
  void SetUpBuffer(int slot, uint8_t* data, uint32_t length) override;
  bool Done(int slot) override { return (Flags(slot) & WHDR_DONE) != 0; }
  bool Prepared(int slot) override { return (Flags(slot) & WHDR_PREPARED) != 0; }
  bool Prepare(int slot) override;
  void Unprepare(int slot) override;
  bool Write(int slot) override;

 private:
  // The driver sets the done flag from its own thread.
  DWORD Flags(int slot) const { return reinterpret_cast<const volatile DWORD&>(headers_[slot].dwFlags); }

  HWAVEOUT device_ = nullptr;
  WAVEHDR headers_[kPlaybackBufferCount] = {};
};

}  // namespace bkm
