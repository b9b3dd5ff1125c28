#include "game/net/host_lookup.h"

namespace bkm {

std::optional<uint32_t> ParseDottedAddress(std::string_view text) {
  uint32_t parts[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    size_t digits = 0;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      value = value * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    parts[i] = value;
  }
  if (at != text.size()) return std::nullopt;
  // Network byte order: the first part is the first byte in memory.
  const uint32_t address = parts[0] | (parts[1] << 8) | (parts[2] << 16) | (parts[3] << 24);
  if (address == 0xFFFFFFFFu) return std::nullopt;
  return address;
}

uint32_t ResolveHost(std::string_view text, HostLookup& lookup) {
  if (std::optional<uint32_t> dotted = ParseDottedAddress(text)) return *dotted;
  if (text.empty()) return 0;
  return lookup.LookUp(std::string(text)).value_or(0);
}

}  // namespace bkm
