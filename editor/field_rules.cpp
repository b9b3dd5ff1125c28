#include "editor/field_rules.h"

#include <limits>

namespace bkm::editor {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<int64_t> ParseFieldInteger(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    magnitude = magnitude > (kLimit - digit) / 10 ? kLimit : magnitude * 10 + digit;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace bkm::editor
