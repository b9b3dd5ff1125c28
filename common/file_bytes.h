// Whole-file reads and writes through the C runtime (narrow, code page 932
// paths on Windows).
#pragma once

#include <cstdint>
#include <vector>

namespace bkm {

// No file that a program of ours reads whole comes near this.
constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;

// Reads the whole existing file, opened without sharing where the platform has
// sharing modes. False when it cannot be opened or read, or when it holds more
// than `maxBytes`; that is found before anything is allocated, so a file of
// any size fails as a missing one does. `out` changes only on success.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, uint64_t maxBytes = kMaxWholeFileBytes);

// Creates or replaces the file with `bytes`. False when any step fails; a
// partly written file stays.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);

}  // namespace bkm
