// Checks a map against the rules of the game's loader, of the map editor and
// of battle setup, and says exactly which rule is broken and where.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/map_file.h"

namespace bkm::maptools {

enum class Severity {
  kError,    // the game does not load it, or the editor never writes it
  kWarning,  // it loads, but plays or looks other than its maker likely meant
};

struct Finding {
  Severity severity;
  std::string text;
};

// The loader's checks on the file's bytes, in the loader's order; at most one
// finding (the first rule broken), none when the game loads the file.
std::vector<Finding> CheckMapFileBytes(std::span<const uint8_t> file);

struct CheckOptions {
  int picture_count = -1;  // object pictures available; below 0: not checked
};

// The editor's rules (name, size, kinds, hit points, rectangles) and the
// rules of battle setup for team bases and areas.
std::vector<Finding> CheckMap(const MapData& map, const CheckOptions& options = {});

bool HasErrors(const std::vector<Finding>& findings);

}  // namespace bkm::maptools
