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

// The size of the open file in 64 bits (a long has 32 on Windows), or -1.
int64_t FileSize(std::FILE* f) {
#if defined(_WIN32)
  if (_fseeki64(f, 0, SEEK_END) != 0) return -1;
  const int64_t size = _ftelli64(f);
  return _fseeki64(f, 0, SEEK_SET) == 0 ? size : -1;
#else
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  const int64_t size = ftello(f);
  return fseeko(f, 0, SEEK_SET) == 0 ? size : -1;
#endif
}

}  // namespace

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, uint64_t maxBytes) {
  std::FILE* f = OpenExclusiveForReading(path);
  if (f == nullptr) return false;
  const int64_t size = FileSize(f);
  bool ok = size >= 0 && static_cast<uint64_t>(size) <= maxBytes;
  std::vector<uint8_t> bytes;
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
