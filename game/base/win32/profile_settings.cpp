#include "game/base/win32/profile_settings.h"

#include <windows.h>
#include <wincrypt.h>

#include <optional>
#include <vector>

namespace bkm {

namespace {

constexpr std::string_view kProtectedPrefix = "dpapi:";
const wchar_t* const kDescription = L"Brakmor";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t ProfileSettingsStore::GetInt(const char* section, const char* key, int32_t fallback) {
  return static_cast<int32_t>(GetPrivateProfileIntA(section, key, fallback, path_.c_str()));
}

std::string ProfileSettingsStore::GetText(const char* section, const char* key, const char* fallback,
                                          size_t capacity) {
  std::vector<char> buffer(capacity, '\0');
  GetPrivateProfileStringA(section, key, fallback, buffer.data(), static_cast<DWORD>(capacity), path_.c_str());
  return std::string(buffer.data());
}

void ProfileSettingsStore::PutText(const char* section, const char* key, const std::string& value) {
  WritePrivateProfileStringA(section, key, value.c_str(), path_.c_str());
}

namespace {

std::wstring CurrentDirectory() {
  // The directory may be longer than MAX_PATH: ask for its length first, so
  // that a long one never turns into the drive's root.
  std::wstring dir(GetCurrentDirectoryW(0, nullptr), L'\0');
  dir.resize(GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data()));
  return dir;
}

// The path in the ANSI code page, or nothing when a character of it has no
// place there (a Japanese folder on an English Windows).
std::optional<std::string> AnsiPath(const std::wstring& path) {
  if (path.empty()) return std::string();
  BOOL lost = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0,
                              nullptr, &lost);
  if (n == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
    // A UTF-8 ANSI code page takes no such flags and loses nothing.
    lost = FALSE;
    n = WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
  }
  if (n <= 0 || lost) return std::nullopt;
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), ansi.data(), n, nullptr, nullptr);
  return ansi;
}

}  // namespace

std::string SettingsFilePath() {
  // The private-profile functions keep the file's Shift-JIS bytes only in
  // their A form, which takes the path in the ANSI code page. A folder that
  // code page cannot name is given by its short form, which is plain ASCII
  // where the volume makes short names.
  std::wstring dir = CurrentDirectory();
  std::optional<std::string> ansi = AnsiPath(dir);
  if (!ansi) {
    std::wstring shortDir(GetShortPathNameW(dir.c_str(), nullptr, 0), L'\0');
    shortDir.resize(GetShortPathNameW(dir.c_str(), shortDir.data(), static_cast<DWORD>(shortDir.size())));
    ansi = AnsiPath(shortDir);
  }
  std::string path = ansi.value_or(std::string());
  if (path.empty()) {
    // Nothing names the folder in the ANSI code page: the closest form, as
    // before.
    path.resize(GetCurrentDirectoryA(0, nullptr));
    path.resize(GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data()));
  }
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + "Brakmor.ini";
}

std::string DataProtection::Protect(std::string_view secret) {
  if (secret.empty()) return std::string();
  DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, kDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    // Never fall back to the clear text: the password is then not kept.
    return std::string();
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text(kProtectedPrefix);
  for (DWORD i = 0; i < out.cbData; ++i) {
    text += kHex[out.pbData[i] >> 4];
    text += kHex[out.pbData[i] & 15];
  }
  LocalFree(out.pbData);
  return text;
}

bool DataProtection::IsProtected(std::string_view stored) const {
  return stored.substr(0, kProtectedPrefix.size()) == kProtectedPrefix;
}

std::optional<std::string> DataProtection::Unprotect(std::string_view stored) {
  if (!IsProtected(stored)) return std::nullopt;
  std::string_view hex = stored.substr(kProtectedPrefix.size());
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::vector<BYTE> blob(hex.size() / 2);
  for (size_t i = 0; i < blob.size(); ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    blob[i] = static_cast<BYTE>(hi * 16 + lo);
  }
  DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  std::string secret(reinterpret_cast<char*>(out.pbData), out.cbData);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return secret;
}

}  // namespace bkm
