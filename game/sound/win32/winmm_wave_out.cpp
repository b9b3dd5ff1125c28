#include "game/sound/win32/winmm_wave_out.h"

namespace bkm {

namespace {

constexpr DWORD kLoopFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;

}  // namespace

bool WinmmWaveOut::Open(const WavFormat& f) {
  WAVEFORMATEX format{};
  format.wFormatTag = f.format_tag;
  format.nChannels = f.channels;
  format.nSamplesPerSec = f.samples_per_second;
  format.nAvgBytesPerSec = f.bytes_per_second;
  format.nBlockAlign = f.block_align;
  format.wBitsPerSample = f.bits_per_sample;
  format.cbSize = 0;
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
  device_ = device;
  return true;
}

void WinmmWaveOut::Close() {
  if (device_ == nullptr) return;
  waveOutClose(device_);
  device_ = nullptr;
}

void WinmmWaveOut::Reset() {
  if (device_ != nullptr) waveOutReset(device_);
}

void WinmmWaveOut::SetUpBuffer(int slot, uint8_t* data, uint32_t length) {
  WAVEHDR& h = headers_[slot];
  h = WAVEHDR{};
  h.lpData = reinterpret_cast<LPSTR>(data);
  h.dwBufferLength = length;
  h.dwFlags = WHDR_DONE | kLoopFlags;
  h.dwLoops = 1;
}

bool WinmmWaveOut::Prepare(int slot) {
  WAVEHDR& h = headers_[slot];
  // A header is prepared with its flags cleared; the loop flags may be set
  // again between the preparing and the writing.
  h.dwFlags = 0;
  const bool prepared = waveOutPrepareHeader(device_, &h, sizeof h) == MMSYSERR_NOERROR;
  h.dwFlags |= kLoopFlags;
  // Not prepared, it is not written either: it stays the thread's.
  if (!prepared) h.dwFlags |= WHDR_DONE;
  return prepared;
}

void WinmmWaveOut::Unprepare(int slot) { waveOutUnprepareHeader(device_, &headers_[slot], sizeof(WAVEHDR)); }

bool WinmmWaveOut::Write(int slot) {
  WAVEHDR& h = headers_[slot];
  if (waveOutWrite(device_, &h, sizeof h) == MMSYSERR_NOERROR) return true;
  // Not queued: the buffer is still the thread's, to fill again.
  h.dwFlags |= WHDR_DONE;
  return false;
}

}  // namespace bkm
