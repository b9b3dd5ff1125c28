// The playback thread on kernel threads, the play list's lock a critical
// section, the trace lines for the debugger.
#pragma once

#include <windows.h>

#include "game/sound/sound_ports.h"

namespace bkm {

class Win32Threading : public SoundThreading {
 public:
  Win32Threading() { InitializeCriticalSection(&lock_); }
  // The engine has stopped its thread by now; a thread still held is waited for.
  ~Win32Threading() override;
  Win32Threading(const Win32Threading&) = delete;
  Win32Threading& operator=(const Win32Threading&) = delete;

  void Lock() override { EnterCriticalSection(&lock_); }
  void Unlock() override { LeaveCriticalSection(&lock_); }
  bool StartThread(void (*body)(void*), void* argument) override;
  bool WaitThread(uint32_t ms) override;
  void ReleaseThread() override;
  void Sleep(uint32_t ms) override { ::Sleep(ms); }
  void Trace(const char* text) override { OutputDebugStringA(text); }

 private:
  static DWORD WINAPI Entry(LPVOID self);

  CRITICAL_SECTION lock_;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  void (*body_)(void*) = nullptr;
  void* argument_ = nullptr;
};

}  // namespace bkm
