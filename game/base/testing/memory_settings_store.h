// In-memory stand-ins for the settings file and the password protection.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/base/settings.h"

namespace bkm {

class MemorySettingsStore : public SettingsStore {
 public:
  std::map<std::pair<std::string, std::string>, std::string> values;
  std::vector<std::string> writeOrder;  // "SECTION/Key" as written

  int32_t GetInt(const char* section, const char* key, int32_t fallback) override {
    auto it = values.find({section, key});
    return it == values.end() ? fallback : ProfileInteger(it->second, fallback);
  }
  std::string GetText(const char* section, const char* key, const char* fallback, size_t capacity) override {
    auto it = values.find({section, key});
    std::string v = it == values.end() ? fallback : it->second;
    return v.substr(0, capacity - 1);
  }
  void PutText(const char* section, const char* key, const std::string& value) override {
    values[{section, key}] = value;
    writeOrder.push_back(std::string(section) + "/" + key);
  }
};

// Marks protected text with a prefix and reverses it: enough to tell protected
// from plain values apart in tests. A protected value holding '#' stands for
// one that cannot be undone (another user's, or damaged).
class ReversingProtector : public SecretProtector {
 public:
  std::string Protect(std::string_view s) override { return "P:" + std::string(s.rbegin(), s.rend()); }
  bool IsProtected(std::string_view s) const override { return s.substr(0, 2) == "P:"; }
  std::optional<std::string> Unprotect(std::string_view s) override {
    if (!IsProtected(s) || s.find('#') != std::string_view::npos) return std::nullopt;
    return std::string(s.rbegin(), s.rend() - 2);
  }
};

}  // namespace bkm
