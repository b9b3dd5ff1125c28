#include "game/base/error_log.h"

#include <cstdio>

namespace bkm {

std::string FormatLogLine(const LocalTime& t, const char* text, uint32_t api_error,
                          uint32_t socket_error) {
  constexpr size_t kBuffer = 1024;
  char line[kBuffer];
  int n = std::snprintf(line, sizeof line, "[%04d/%02d/%02d %02d:%02d:%02d]%s[WINAPIERR:%08x, WINSOCKERR:%08x]\r\n",
                        t.year, t.month, t.day, t.hour, t.minute, t.second, text,
                        static_cast<unsigned>(api_error), static_cast<unsigned>(socket_error));
  if (n < 0) return std::string();
  return std::string(line, static_cast<size_t>(n) < kBuffer ? static_cast<size_t>(n) : kBuffer - 1);
}

std::string_view WholeLinesOf(std::string_view newerHalf) {
  const size_t end = newerHalf.find('\n');
  return end == std::string_view::npos ? std::string_view() : newerHalf.substr(end + 1);
}

}  // namespace bkm
