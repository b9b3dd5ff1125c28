#include "common/file_bytes.h"

#include <cstdio>
#if defined(_WIN32)
#include <share.h>
#endif

namespace bkm {

namespace {

std::FILE* OpenExclusiveForReading(const char* path) {
#if defined(_WIN32)
  return _fsopen(path, "rb", _SH_DENYRW);
#else
  return std::fopen(path, "rb");
#endif
}

}  // namespace

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out) {
  std::FILE* f = OpenExclusiveForReading(path);
  if (f == nullptr) return false;
  std::vector<uint8_t> bytes;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (ok) out.swap(bytes);
  return ok;
}

bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace bkm
