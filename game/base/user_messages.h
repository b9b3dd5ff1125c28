// The two message boxes through which the game shows a failure to the user.
// Formats follow wsprintfA and take up to two conversions: value1 signed,
// value2 unsigned; formats with fewer conversions ignore the rest.
#pragma once

#include <cstdint>

namespace bkm {

class UserMessages {
 public:
  virtual ~UserMessages() = default;
  // Caption "Information", information icon, OK.
  virtual int ShowInfoMessage(const char* format, int32_t value1, uint32_t value2) = 0;
  // The system's default caption "Error", exclamation icon, OK.
  virtual int ShowErrorMessage(const char* format, int32_t value1, uint32_t value2) = 0;
};

}  // namespace bkm
