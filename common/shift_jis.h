// Shift-JIS texts cut to a byte limit without splitting a two-byte
// character: names, passwords, chat lines and dialog fields all keep whole
// characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bkm {

inline bool IsShiftJisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest start of `text` of whole characters and at most `maxBytes`
// bytes; a lead byte without its second byte is no character.
inline std::string_view CutShiftJis(std::string_view text, size_t maxBytes) {
  const size_t limit = std::min(maxBytes, text.size());
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = IsShiftJisLeadByte(static_cast<uint8_t>(text[end])) ? 2 : 1;
    if (end + width > limit) break;
    end += width;
  }
  return text.substr(0, end);
}

}  // namespace bkm
