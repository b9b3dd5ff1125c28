// "Brakmor.ini" through the private-profile functions, and the passwords
// through the per-user data protection.
#pragma once

#include <string>

#include "game/base/settings.h"

namespace bkm {

class ProfileSettingsStore : public SettingsStore {
 public:
  // `path`: the file's full path; a bare name would go to the Windows folder.
  explicit ProfileSettingsStore(std::string path) : path_(std::move(path)) {}
  int32_t GetInt(const char* section, const char* key, int32_t fallback) override;
  std::string GetText(const char* section, const char* key, const char* fallback, size_t capacity) override;
  void PutText(const char* section, const char* key, const std::string& value) override;

 private:
  std::string path_;
};

// The current directory, a "\" unless it ends with one, and "Brakmor.ini".
std::string SettingsFilePath();

// Protected text is "dpapi:" followed by the protected blob in hexadecimal.
class DataProtection : public SecretProtector {
 public:
  std::string Protect(std::string_view secret) override;
  bool IsProtected(std::string_view stored) const override;
  std::optional<std::string> Unprotect(std::string_view stored) override;
};

}  // namespace bkm
