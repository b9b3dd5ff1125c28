// The map file named on the editor's command line.
#pragma once

#include <string>
#include <string_view>

namespace bkm::editor {

// What follows the program's own name on a command line: the name ends at
// the closing quote when it begins with one, else at the first blank.
std::wstring_view ArgumentsAfterProgram(std::wstring_view commandLine);

// The arguments as one map file path: every double quote becomes a blank
// and blanks at both ends go, so that a quoted path with blanks inside
// stays whole. Empty when no path was given.
std::wstring MapPathFromArguments(std::wstring_view arguments);

}  // namespace bkm::editor
