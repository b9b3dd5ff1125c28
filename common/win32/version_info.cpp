#include "common/version_info.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bkm {

namespace {

constexpr size_t kTextBytes = 256;

// Looks up one string of the table named by the translation key.
bool QueryString(std::vector<BYTE>& block, DWORD key, const char* name, const char* failure,
                 const char** out) {
  char path[128];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(key), name);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path, &value, &length) || value == nullptr) {
    OutputDebugStringA(failure);
    return false;
  }
  *out = static_cast<const char*>(value);
  return true;
}

void CopyText(char* dst, const char* src) {
  std::strncpy(dst, src, kTextBytes - 1);
  dst[kTextBytes - 1] = '\0';
}

}  // namespace

void ReadVersionInfo(char* productName, char* versionText, char* legalNotice) {
  char module[261];
  if (GetModuleFileNameA(nullptr, module, sizeof module) == 0) {
    OutputDebugStringA("GetModuleFileName - 現在の実行モジュールを含む EXE ファイルのフル・パスを取得");
    return;
  }
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(module, &handle);
  if (size == 0) {
    OutputDebugStringA("GetFileVersionInfoSize - ファイルのバージョン情報のサイズを取得");
    return;
  }
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoA(module, 0, size, block.data())) {
    OutputDebugStringA("GetFileVersionInfo - ファイルのバージョン情報を取得");
    return;
  }
  void* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
      length < 4) {
    OutputDebugStringA("VerQueryValue - 言語・キャラクタセット変換テーブルを取得");
    return;
  }
  const WORD* pair = static_cast<const WORD*>(translation);
  const DWORD key = static_cast<DWORD>(pair[0]) * 65536u + pair[1];

  const char* text = nullptr;
  if (productName) {
    if (!QueryString(block, key, "ProductName", "VerQueryValue - 製品名", &text)) return;
    CopyText(productName, text);
  }
  if (versionText) {
    if (!QueryString(block, key, "ProductVersion", "VerQueryValue - 製品バージョン", &text)) return;
    std::snprintf(versionText, kTextBytes, "Version %s", text);
  }
  if (legalNotice) {
    if (!QueryString(block, key, "LegalCopyright", "VerQueryValue - 著作権名", &text)) return;
    CopyText(legalNotice, text);
  }
}

}  // namespace bkm
