#include "common/win32/wide_text.h"

#include <vector>

#include "common/shift_jis.h"

namespace bkm {

namespace {
constexpr UINT kShiftJis = 932;
}

std::wstring WideFromCp932(const char* text) {
  int n = MultiByteToWideChar(kShiftJis, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(kShiftJis, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n) - 1);
  return wide;
}

std::string Cp932FromWide(const wchar_t* text) {
  int n = WideCharToMultiByte(kShiftJis, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(kShiftJis, 0, text, -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(n) - 1);
  return narrow;
}

std::filesystem::path PathFromCp932(const char* text) { return std::filesystem::path(WideFromCp932(text)); }

void SetWindowTextCp932(HWND window, const char* text) {
  SetWindowTextW(window, WideFromCp932(text).c_str());
}

void SetDlgItemTextCp932(HWND dialog, int id, const char* text) {
  SetDlgItemTextW(dialog, id, WideFromCp932(text).c_str());
}

std::string GetDlgItemTextCp932(HWND dialog, int id, size_t capacity) {
  std::vector<wchar_t> wide(capacity + 1, L'\0');
  GetDlgItemTextW(dialog, id, wide.data(), static_cast<int>(wide.size()));
  std::string text = Cp932FromWide(wide.data());
  // Never end inside a two-byte character.
  if (text.size() >= capacity) text.resize(CutShiftJis(text, capacity - 1).size());
  return text;
}

}  // namespace bkm
