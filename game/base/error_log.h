// The error log port: failures inside the room protocol that the user need not
// see are appended as one line to "bkm_error.log". The Win32 shell writes the
// file; tests record the texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bkm {

class ErrorLog {
 public:
  virtual ~ErrorLog() = default;
  // `text` is a zero-terminated Shift-JIS string, written as it stands.
  virtual void LogError(const char* text) = 0;
};

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// "[YYYY/MM/DD hh:mm:ss]text[WINAPIERR:%08x, WINSOCKERR:%08x]\r\n", cut to
// 1,023 characters as the Windows formatter's 1,024-byte buffer cuts it.
std::string FormatLogLine(const LocalTime& time, const char* text, uint32_t api_error,
                          uint32_t socket_error);

// The log never grows past this: before a line would take it over, the
// older half of it goes.
constexpr size_t kMaxLogBytes = 1 << 20;

// Of the newer half of a log (the bytes from its middle on), the whole lines:
// what follows the first line end. Empty when no line end is there.
std::string_view WholeLinesOf(std::string_view newerHalf);

}  // namespace bkm
