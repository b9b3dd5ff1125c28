#include "game/base/win32/error_reporting.h"

#include <winsock2.h>

#include "common/win32/wide_text.h"

namespace bkm {

namespace {

constexpr wchar_t kLogName[] = L"bkm_error.log";
constexpr wchar_t kNewLogName[] = L"bkm_error.log.new";

// The log's newer whole lines and `line`, written to a new file that then
// replaces the log: a failure on the way leaves the old log as it was.
// `file` is the log, open; it is closed here.
void ReplaceWithNewerHalf(HANDLE file, LONGLONG size, const std::string& line) {
  const LONGLONG from = size / 2;
  std::string half(static_cast<size_t>(size - from), '\0');
  LARGE_INTEGER at;
  at.QuadPart = from;
  DWORD read = 0;
  const bool readAll = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                       ReadFile(file, half.data(), static_cast<DWORD>(half.size()), &read, nullptr) &&
                       read == half.size();
  CloseHandle(file);
  if (!readAll) {
    OutputDebugStringA("出力");
    return;
  }
  const std::string kept = std::string(WholeLinesOf(half)) + line;
  HANDLE fresh = CreateFileW(kNewLogName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (fresh == INVALID_HANDLE_VALUE) {
    OutputDebugStringA("ファイルオープン");
    return;
  }
  DWORD written = 0;
  const bool wrote = WriteFile(fresh, kept.data(), static_cast<DWORD>(kept.size()), &written, nullptr) &&
                     written == kept.size() && FlushFileBuffers(fresh);
  CloseHandle(fresh);
  if (!wrote || !MoveFileExW(kNewLogName, kLogName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(kNewLogName);
    OutputDebugStringA("出力");
  }
}

}  // namespace

void FileErrorLog::LogError(const char* text) {
  // Read first: opening an existing file with OPEN_ALWAYS sets the last error
  // to ERROR_ALREADY_EXISTS, which would hide the caller's code.
  const DWORD socket_error = static_cast<DWORD>(WSAGetLastError());
  const DWORD api_error = GetLastError();

  HANDLE file = CreateFileW(kLogName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    OutputDebugStringA("ファイルオープン");
    return;
  }
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string line = FormatLogLine({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond},
                                         text, api_error, socket_error);
  LARGE_INTEGER size{};
  GetFileSizeEx(file, &size);
  if (size.QuadPart + static_cast<LONGLONG>(line.size()) > static_cast<LONGLONG>(kMaxLogBytes)) {
    ReplaceWithNewerHalf(file, size.QuadPart, line);
    return;
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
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
