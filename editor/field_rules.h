// The rules of the editor's dialog fields, as the dialogs' data exchange
// checks them: how a number is read from a field's text, and the ranges and
// lengths the map and its objects allow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace bkm::editor {

struct IntRange {
  int32_t min;
  int32_t max;

  bool Holds(int64_t v) const { return v >= min && v <= max; }
};

inline constexpr IntRange kMapSizeRange{500, 10000};
inline constexpr size_t kMapNameMaxBytes = 10;
inline constexpr IntRange kHitPointRange{1, 255};
inline constexpr IntRange kPictureNumberRange{0, 32767};

// A whole number written in decimal: blanks around it, an optional sign and
// at least one digit, nothing else. A number too large for 64 bits reads as
// the nearest 64-bit value (it lies outside every range anyway). None for a
// text that is not a number.
std::optional<int64_t> ParseFieldInteger(std::string_view text);

}  // namespace bkm::editor
