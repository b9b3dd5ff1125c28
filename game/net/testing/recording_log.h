// An error log that keeps the texts it was given.
#pragma once

#include <string>
#include <vector>

#include "game/base/error_log.h"

namespace bkm::testing {

class RecordingLog : public ErrorLog {
 public:
  void LogError(const char* text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

}  // namespace bkm::testing
