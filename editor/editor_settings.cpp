#include "editor/editor_settings.h"

#include <algorithm>
#include <charconv>

namespace bkm::editor {

namespace {

constexpr std::string_view kSection = "[Editor]";

bool SamePath(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

bool Usable(std::string_view path) { return !path.empty() && path.size() <= EditorSettings::kMaxPathBytes; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

}  // namespace

void AddRecentFile(EditorSettings& settings, std::string_view path) {
  if (!Usable(path)) return;
  RemoveRecentFile(settings, path);
  settings.recentFiles.insert(settings.recentFiles.begin(), std::string(path));
  if (settings.recentFiles.size() > EditorSettings::kRecentFiles) settings.recentFiles.resize(EditorSettings::kRecentFiles);
}

void RemoveRecentFile(EditorSettings& settings, std::string_view path) {
  std::erase_if(settings.recentFiles, [&](const std::string& p) { return SamePath(p, path); });
}

std::string SerializeEditorSettings(const EditorSettings& settings) {
  std::string text(kSection);
  text += "\r\nGrid=" + std::to_string(settings.grid.on ? 1 : 0);
  text += "\r\nGridSize=" + std::to_string(settings.grid.size);
  for (size_t i = 0; i < settings.recentFiles.size(); ++i) {
    text += "\r\nRecent" + std::to_string(i + 1) + "=" + settings.recentFiles[i];
  }
  return text + "\r\n";
}

EditorSettings ParseEditorSettings(std::string_view text) {
  EditorSettings settings;
  std::string_view recent[EditorSettings::kRecentFiles];
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
    int64_t number = 0;
    const bool numeric = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc{};
    if (key == "Grid" && numeric) {
      settings.grid.on = number != 0;
    } else if (key == "GridSize" && numeric) {
      settings.grid.size = static_cast<int32_t>(std::clamp<int64_t>(number, Grid::kMinSize, Grid::kMaxSize));
    } else if (key.size() == 7 && key.starts_with("Recent") && key[6] >= '1' &&
               key[6] < '1' + static_cast<int>(EditorSettings::kRecentFiles)) {
      recent[key[6] - '1'] = value;
    }
  }
  // Added oldest first, so that the first stays first and repeats go.
  for (size_t i = EditorSettings::kRecentFiles; i-- > 0;) AddRecentFile(settings, recent[i]);
  return settings;
}

}  // namespace bkm::editor
