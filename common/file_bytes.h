// Whole-file reads and writes. Paths are std::filesystem::path: wide on
// Windows, where they reach the wide file functions and so name any file of
// any language; build them from wide text there (a narrow literal of plain
// ASCII is fine too).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bkm {

// No file that a program of ours reads whole comes near this.
constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;

// Reads the whole existing file, opened without sharing where the platform has
// sharing modes. False when it cannot be opened or read, or when it holds more
// than `maxBytes`; that is found before anything is allocated, so a file of
// any size fails as a missing one does. `out` changes only on success.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out,
                   uint64_t maxBytes = kMaxWholeFileBytes);

// Creates or replaces the file with `bytes`, all or nothing: the bytes go to a
// new file beside it, which is flushed to the disk and only then takes the
// file's name. False when any step fails (a full disk, a folder that cannot be
// written, a read-only file); the old file then stays as it was, byte for
// byte, and nothing of the new one is left.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The name of the new file while it is written: in the same folder (so that
// taking the old one's name is a rename on one volume), outside a listing of
// *.mpd, short (so that a long path rarely outgrows the platform's limit on
// the way), and told apart from other writers' by `tag` (the process and an
// attempt: a file that a crash left under one name does not block the next
// write).
inline std::filesystem::path ScratchPathFor(const std::filesystem::path& path, unsigned long tag) {
  std::filesystem::path name = "~bkm";
  name += std::to_string(tag);
  name += ".tmp";
  return std::filesystem::path(path).replace_filename(name);
}
// How many scratch names a write tries before it gives up.
constexpr unsigned kScratchAttempts = 16;

}  // namespace bkm
