// Text is Shift-JIS (code page 932) inside the game; what the user sees goes
// through the wide APIs so that it reads correctly on a Windows of any language.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace bkm {

std::wstring WideFromCp932(const char* text);
std::string Cp932FromWide(const wchar_t* text);
// A path kept as Shift-JIS text (a setting), for the wide file functions:
// converted with code page 932 whatever the system's ANSI code page is.
std::filesystem::path PathFromCp932(const char* text);

void SetWindowTextCp932(HWND window, const char* text);
void SetDlgItemTextCp932(HWND dialog, int id, const char* text);
// The control's text in code page 932, at most capacity − 1 bytes.
std::string GetDlgItemTextCp932(HWND dialog, int id, size_t capacity);

}  // namespace bkm
