// The process's current directory, put back when a scope ends. The system's
// open and save dialogs may change it as the user browses (OFN_NOCHANGEDIR is
// documented as ineffective for the open dialog), and both programs keep
// their files relative to it.
#pragma once

#include <windows.h>

#include <string>

namespace bkm {

class KeptCurrentDirectory {
 public:
  KeptCurrentDirectory() {
    // Asked for its length first: a directory may be longer than MAX_PATH.
    directory_.resize(GetCurrentDirectoryW(0, nullptr));
    directory_.resize(GetCurrentDirectoryW(static_cast<DWORD>(directory_.size()), directory_.data()));
  }
  ~KeptCurrentDirectory() {
    if (!directory_.empty()) SetCurrentDirectoryW(directory_.c_str());
  }
  KeptCurrentDirectory(const KeptCurrentDirectory&) = delete;
  KeptCurrentDirectory& operator=(const KeptCurrentDirectory&) = delete;

 private:
  std::wstring directory_;
};

}  // namespace bkm
