#include "editor/history.h"

#include <cstring>
#include <utility>

namespace bkm::editor {

bool SameMap(const MapData& a, const MapData& b) {
  return std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.width == b.width && a.height == b.height &&
         a.objects.size() == b.objects.size() &&
         (a.objects.empty() ||
          std::memcmp(a.objects.data(), b.objects.data(), a.objects.size() * sizeof(MapObject)) == 0);
}

size_t History::Bytes(const EditorState& s) {
  const size_t file = s.file ? s.file->native().size() * sizeof(std::filesystem::path::value_type) : 0;
  return sizeof s + s.map.objects.size() * sizeof(MapObject) + s.selection.size() * sizeof(size_t) + file;
}

void History::Record(EditorState before) {
  for (const EditorState& s : redo_) bytes_ -= Bytes(s);
  redo_.clear();
  bytes_ += Bytes(before);
  undo_.push_back(std::move(before));
  Trim();
}

template <typename From, typename To>
std::optional<EditorState> History::Swap(From& from, To& to, EditorState current) {
  if (from.empty()) return std::nullopt;
  EditorState taken = std::move(from.back());
  from.pop_back();
  bytes_ = bytes_ + Bytes(current) - Bytes(taken);
  to.push_back(std::move(current));
  return taken;
}

std::optional<EditorState> History::Undo(EditorState current) { return Swap(undo_, redo_, std::move(current)); }

std::optional<EditorState> History::Redo(EditorState current) {
  std::optional<EditorState> forward = Swap(redo_, undo_, std::move(current));
  Trim();
  return forward;
}

void History::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}

// Forgets the oldest undo steps until the history fits; the newest step is
// always kept, however large its map.
void History::Trim() {
  while (undo_.size() > 1 && (undo_.size() > maxSteps_ || bytes_ > budget_)) {
    bytes_ -= Bytes(undo_.front());
    undo_.pop_front();
  }
}

}  // namespace bkm::editor
