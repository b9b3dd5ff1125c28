#include "game/base/win32/error_reporting.h"

#include <winsock2.h>

#include "common/win32/wide_text.h"

namespace bkm {

void FileErrorLog::LogError(const char* text) {
  // Read first: opening an existing file with OPEN_ALWAYS sets the last error
  // to ERROR_ALREADY_EXISTS, which would hide the caller's code.
  const DWORD socket_error = static_cast<DWORD>(WSAGetLastError());
  const DWORD api_error = GetLastError();

  HANDLE file = CreateFileA("bkm_error.log", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    OutputDebugStringA("ファイルオープン");
    return;
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string line = FormatLogLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond},
                                         text, api_error, socket_error);
  DWORD written = 0;
  if (!WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) {
    OutputDebugStringA("出力");
  }
  CloseHandle(file);
}

int MessageBoxes::Show(const char* format, int32_t value1, uint32_t value2, const wchar_t* caption,
                       UINT icon) {
  char text[1024];
  wsprintfA(text, format, value1, value2);
  HWND owner = static_cast<HWND>(*owner_);
  return MessageBoxW(owner, WideFromCp932(text).c_str(), caption, MB_OK | icon);
}

int MessageBoxes::ShowInfoMessage(const char* format, int32_t value1, uint32_t value2) {
  return Show(format, value1, value2, L"Information", MB_ICONINFORMATION);
}

int MessageBoxes::ShowErrorMessage(const char* format, int32_t value1, uint32_t value2) {
  return Show(format, value1, value2, nullptr, MB_ICONEXCLAMATION);
}

}  // namespace bkm
