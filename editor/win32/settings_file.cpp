#include "editor/win32/settings_file.h"

#include <windows.h>

#include <filesystem>
#include <vector>

#include "common/file_bytes.h"

namespace bkm::editor {

namespace {

constexpr const wchar_t* kFileName = L"BKMME.ini";
// Four paths and the grid come nowhere near this.
constexpr uint64_t kMaxFileBytes = 64 * 1024;

std::wstring ProgramFolder() {
  std::vector<wchar_t> path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder(path.data(), length < path.size() ? length : 0);
  const size_t slash = folder.find_last_of(L"\\/");
  folder.erase(slash == std::wstring::npos ? 0 : slash + 1);
  return folder;
}

}  // namespace

std::wstring EditorSettingsPath() { return ProgramFolder() + kFileName; }

std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

EditorSettings LoadEditorSettings() {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(std::filesystem::path(EditorSettingsPath()), bytes, kMaxFileBytes)) return {};
  return ParseEditorSettings(std::string(bytes.begin(), bytes.end()));
}

bool SaveEditorSettings(const EditorSettings& settings) {
  const std::string text = SerializeEditorSettings(settings);
  return WriteWholeFile(std::filesystem::path(EditorSettingsPath()), std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace bkm::editor
