// What the editor keeps from one run to the next: the four maps opened or
// saved last, and the grid. Kept in a small text file beside the program
// ("BKMME.ini", UTF-8 lines `key=value` under "[Editor]"), which the editor
// replaces whole after every change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/viewport.h"

namespace bkm::editor {

struct EditorSettings {
  static constexpr size_t kRecentFiles = 4;
  // No path of a file the system opens is longer.
  static constexpr size_t kMaxPathBytes = 4096;

  std::vector<std::string> recentFiles;  // UTF-8 paths, the newest first
  Grid grid;

  friend bool operator==(const EditorSettings&, const EditorSettings&) = default;
};

// Puts the path first, once (paths that differ only in the case of ASCII
// letters name one file), and keeps the four newest.
void AddRecentFile(EditorSettings& settings, std::string_view path);
void RemoveRecentFile(EditorSettings& settings, std::string_view path);

std::string SerializeEditorSettings(const EditorSettings& settings);
// Any text: unknown keys and lines are skipped, a grid size outside 5 to
// 500 is brought into it, and paths beyond the four or too long are dropped.
EditorSettings ParseEditorSettings(std::string_view text);

}  // namespace bkm::editor
