// The Win32 side of error reporting: the log file and the message boxes.
#pragma once

#include <windows.h>

#include "game/base/error_log.h"
#include "game/base/user_messages.h"

namespace bkm {

// Appends to "bkm_error.log" in the current directory, opened without sharing
// for each entry. The error codes in the line are the caller's, read before the
// log file is touched. A line that would take the file past kMaxLogBytes
// goes into a new file with the newer half of the old one, which then
// replaces it.
class FileErrorLog : public ErrorLog {
 public:
  void LogError(const char* text) override;
};

// Message boxes owned by `*owner` (the main window once it exists).
class MessageBoxes : public UserMessages {
 public:
  explicit MessageBoxes(void* const* owner) : owner_(owner) {}
  int ShowInfoMessage(const char* format, int32_t value1, uint32_t value2) override;
  int ShowErrorMessage(const char* format, int32_t value1, uint32_t value2) override;

 private:
  int Show(const char* format, int32_t value1, uint32_t value2, const wchar_t* caption, UINT icon);
  void* const* owner_;
};

}  // namespace bkm
