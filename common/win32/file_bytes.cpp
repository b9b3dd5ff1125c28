// The whole-file functions on Windows, through the wide file functions.
#include "common/file_bytes.h"

#include <windows.h>

#include <string>

namespace bkm {

namespace {

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool Open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    if (!Open()) return true;
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// ReadFile and WriteFile move at most this much at a time.
constexpr size_t kChunk = size_t{1} << 24;

bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
  while (size > 0) {
    const DWORD part = static_cast<DWORD>(size < kChunk ? size : kChunk);
    DWORD written = 0;
    if (!WriteFile(file, data, part, &written, nullptr) || written != part) return false;
    data += part;
    size -= part;
  }
  return true;
}

// The new file under a scratch name of its own; INVALID_HANDLE_VALUE when
// none can be made.
HANDLE CreateScratch(const std::filesystem::path& path, std::filesystem::path& scratch) {
  const unsigned long process = GetCurrentProcessId();
  for (unsigned attempt = 0; attempt < kScratchAttempts; ++attempt) {
    scratch = ScratchPathFor(path, process * kScratchAttempts + attempt);
    HANDLE file = CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, uint64_t maxBytes) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Open()) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > maxBytes) {
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  for (size_t done = 0; done < bytes.size();) {
    const DWORD part = static_cast<DWORD>(bytes.size() - done < kChunk ? bytes.size() - done : kChunk);
    DWORD read = 0;
    if (!ReadFile(file.Get(), bytes.data() + done, part, &read, nullptr) || read == 0) return false;
    done += read;
  }
  out.swap(bytes);
  return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // A read-only file is not replaced, as Windows refuses to open it for
  // writing (the rename below alone would not refuse it everywhere).
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  std::filesystem::path scratch;
  FileHandle file(CreateScratch(path, scratch));
  if (!file.Open()) return false;
  bool ok = WriteAll(file.Get(), bytes.data(), bytes.size()) && FlushFileBuffers(file.Get()) != 0;
  ok = file.Close() && ok;
  // A rename within the folder: the old file keeps its bytes until the new
  // one has all of its own. (ReplaceFileW is not used: where it fails midway
  // without a backup it may leave neither file under the name.)
  ok = ok && MoveFileExW(scratch.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) DeleteFileW(scratch.c_str());
  return ok;
}

}  // namespace bkm
