// Whole-file reads and writes through the C runtime (narrow, code page 932
// paths on Windows).
#pragma once

#include <cstdint>
#include <vector>

namespace bkm {

// Reads the whole existing file, opened without sharing where the platform has
// sharing modes. False when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out);

// Creates or replaces the file with `bytes`. False when any step fails; a
// partly written file stays.
bool WriteWholeFile(const char* path, const std::vector<uint8_t>& bytes);

}  // namespace bkm
