#include "game/input/assignment_fields.h"

#include <bit>
#include <charconv>

namespace bkm {

namespace {

// The whole text as an unsigned decimal, spaces around it allowed; 0 for
// anything else (empty, signs, letters, too large).
uint32_t FieldNumber(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}

}  // namespace

int HighestBitNumber(uint32_t mask) { return mask == 0 ? 0 : std::bit_width(mask) - 1; }

uint32_t PadMaskFromField(std::string_view text) { return uint32_t{1} << (FieldNumber(text) % 32); }

uint32_t KeyCodeFromField(std::string_view text) { return FieldNumber(text); }

int NextPadField(int id) {
  for (size_t i = 0; i < kPadFields.size(); ++i) {
    if (kPadFields[i].id == id) return kPadFields[(i + 1) % kPadFields.size()].id;
  }
  return 0;
}

}  // namespace bkm
