// The undo and redo history of the editor: whole states of the document
// (the map with the selection of that moment), one per user action. Each
// step costs a copy of the map, so the history keeps the newest steps within
// a byte budget and a step count and forgets the oldest.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/map_file.h"

namespace bkm::editor {

struct EditorState {
  MapData map;
  std::vector<size_t> selection;
  size_t primary;
  // Set on the states of steps that replaced the whole document (new, open,
  // a dropped file): the file the document going back came from. Other steps
  // stay within one document and leave its file as it is.
  std::optional<std::filesystem::path> file;
};

// Whether two maps would be saved as the same bytes.
bool SameMap(const MapData& a, const MapData& b);

class History {
 public:
  static constexpr size_t kDefaultBudgetBytes = size_t{64} << 20;
  static constexpr size_t kDefaultMaxSteps = 1000;

  explicit History(size_t budgetBytes = kDefaultBudgetBytes, size_t maxSteps = kDefaultMaxSteps)
      : budget_(budgetBytes), maxSteps_(maxSteps) {}

  // A new step: `before` is the state the step changed. Forgets what could
  // be redone.
  void Record(EditorState before);
  // The state to go back to, given the current one (kept for redo); none
  // when there is nothing to undo.
  std::optional<EditorState> Undo(EditorState current);
  std::optional<EditorState> Redo(EditorState current);
  void Clear();

  // Whether the step that Undo (Redo) would take replaced the document.
  bool UndoReplacesDocument() const { return !undo_.empty() && undo_.back().file.has_value(); }
  bool RedoReplacesDocument() const { return !redo_.empty() && redo_.back().file.has_value(); }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  size_t UndoSteps() const { return undo_.size(); }
  // What both stacks hold, as the budget counts it.
  size_t Bytes() const { return bytes_; }

 private:
  static size_t Bytes(const EditorState& s);
  // Takes the newest state of `from` for `current`, which goes onto `to`.
  template <typename From, typename To>
  std::optional<EditorState> Swap(From& from, To& to, EditorState current);
  void Trim();

  size_t budget_;
  size_t maxSteps_;
  std::deque<EditorState> undo_;  // oldest first
  std::vector<EditorState> redo_;  // the next redo last
  size_t bytes_ = 0;               // of both stacks
};

}  // namespace bkm::editor
