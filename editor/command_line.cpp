#include "editor/command_line.h"

#include <algorithm>

namespace bkm::editor {

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::wstring_view ArgumentsAfterProgram(std::wstring_view line) {
  size_t end = 0;
  if (!line.empty() && line.front() == L'"') {
    const size_t close = line.find(L'"', 1);
    end = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (end < line.size() && !Blank(line[end])) ++end;
  }
  return line.substr(end);
}

std::wstring MapPathFromArguments(std::wstring_view arguments) {
  std::wstring path(arguments);
  std::replace(path.begin(), path.end(), L'"', L' ');
  const auto first = std::find_if_not(path.begin(), path.end(), Blank);
  const auto last = std::find_if_not(path.rbegin(), path.rend(), Blank).base();
  return first < last ? std::wstring(first, last) : std::wstring();
}

}  // namespace bkm::editor
