#include "game/sound/win32/win32_threading.h"

namespace bkm {

Win32Threading::~Win32Threading() {
  if (thread_ != nullptr) {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  DeleteCriticalSection(&lock_);
}

bool Win32Threading::StartThread(void (*body)(void*), void* argument) {
  if (thread_ != nullptr) return false;
  body_ = body;
  argument_ = argument;
  thread_ = CreateThread(nullptr, 0, &Win32Threading::Entry, this, 0, &threadId_);
  return thread_ != nullptr;
}

bool Win32Threading::WaitThread(uint32_t ms) {
  // A handle that cannot be waited on has no thread left to wait for.
  return WaitForSingleObject(thread_, ms) != WAIT_TIMEOUT;
}

void Win32Threading::ReleaseThread() {
  if (thread_ == nullptr) return;
  CloseHandle(thread_);
  thread_ = nullptr;
  threadId_ = 0;
}

DWORD WINAPI Win32Threading::Entry(LPVOID self) {
  auto* t = static_cast<Win32Threading*>(self);
  t->body_(t->argument_);
  return 0;
}

}  // namespace bkm
