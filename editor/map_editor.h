// The map editor's model: the document, the view's mouse editing and the
// undo history. Every user action goes through here, and each one that
// changes the map (a command, a drag, an edit in the object dialog, a new
// size or name) is one undo step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "editor/document.h"
#include "editor/history.h"
#include "editor/view_editing.h"

namespace bkm::editor {

// The commands of the object menu and the view's popup menu.
enum class ObjectCommand {
  kAdd,
  kDelete,
  kCopy,
  kPaste,
  kPasteAtClick,
  kToFront,
  kToBack,
  kAlignLeft,
  kAlignRight,
  kAlignTop,
  kAlignBottom,
  kSpaceHorizontally,
  kSpaceVertically,
  kSameWidth,
  kSameHeight,
  kSameSize,
  kPictureSize,
};

// Keys the view takes for itself.
enum class ViewKey { kLeft, kRight, kUp, kDown, kDelete };

// What the view must do after an action.
enum class Outcome {
  kNothing,  // nothing changed
  kRedraw,   // the view shows something new
  kChanged,  // redraw, and tell the main dialog that the objects changed
};

// Whether a reading of the name and size fields is a step of its own, or
// part of the new or loaded map it follows.
enum class HeadStep { kOwn, kJoinsReplacement };

// The fields of the object edit dialog.
struct ObjectFields {
  uint8_t kind;
  uint8_t hp;
  uint16_t picture;  // the picture word: number and tile flag
  uint8_t front;
};

class MapEditor {
 public:
  MapEditor() = default;
  explicit MapEditor(History history) : history_(std::move(history)) {}
  // An editor that starts on `map`, with nothing to undo.
  explicit MapEditor(MapData map, std::filesystem::path file = {}) : file_(std::move(file)) {
    doc_.map = std::move(map);
  }

  const EditorDocument& Document() const { return doc_; }
  const MapData& Map() const { return doc_.map; }
  const ViewEditing& Editing() const { return view_; }

  Outcome Run(ObjectCommand command, Viewport scroll, const std::vector<PictureSize>& pictures);
  // Whether the command's precondition holds now: the menus grey the
  // commands that would do nothing.
  bool CanRun(ObjectCommand command) const;
  // A key of the view; `repeat` for the keyboard's repeats of a held key,
  // which go into the step of its first press.
  Outcome Key(ViewKey key, bool shift, bool ctrl, bool repeat = false);
  // Copy, then delete, as one step.
  Outcome Cut();
  // Copies of the selection `offset` pixels right of and below it, selected.
  Outcome Duplicate(int32_t offset);
  Outcome SelectAll();

  Outcome PressLeft(Point at, Viewport scroll, Modifiers keys);
  // `snap` is the grid step the drag snaps to, 0 for none.
  Outcome DragTo(Point at, Viewport scroll, int32_t snap = 0);
  Outcome ReleaseLeft(Viewport scroll);
  // A right click: cancels a left-button action and returns true, or
  // remembers the point for the popup menu's commands and returns false.
  bool PressRight(Point at);
  size_t DoubleClickTarget() const { return editor::DoubleClickTarget(doc_); }

  // The edit dialog confirmed: the object takes the fields and becomes the
  // template of new objects. False when no such object exists.
  bool EditObject(size_t index, const ObjectFields& fields);
  // The name (as its 11 bytes are saved) and the size from the dialog's
  // fields. A drag in progress goes on (the fields are read when one of them
  // loses the focus, as a press in the view takes it). The first reading of
  // the fields of a map just made or loaded joins that step
  // (kJoinsReplacement, directly after NewMap or ReplaceMap).
  void SetHead(const char (&name)[kMapNameBytes], int32_t width, int32_t height, HeadStep step = HeadStep::kOwn);

  // A new empty map, or a loaded one with the file it came from: one undo
  // step, which brings back the previous map, its selection and its file.
  // Nothing is selected in the new one; the template and the clipboard stay.
  void NewMap();
  void ReplaceMap(MapData map, std::filesystem::path file);
  // The file of the document: empty for a new map never saved.
  const std::filesystem::path& File() const { return file_; }
  // The document was saved to `file`.
  void SavedAs(std::filesystem::path file) { file_ = std::move(file); }

  Outcome Undo();
  Outcome Redo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // The history's bytes, within its budget.
  size_t HistoryBytes() const { return history_.Bytes(); }

  // Counts the actions that may have changed the map: what was read from
  // the map before a modal dialog still holds after it when this is the
  // same.
  uint64_t Revision() const { return revision_; }

 private:
  EditorState Capture() const;
  void Restore(EditorState state);
  // Runs `change` as one undo step; true when its precondition held and the
  // map still fits in a map file afterwards (a change that would make it
  // larger than the game loads is not made). A drag in progress goes on:
  // the commands that end it say so.
  template <typename Change>
  bool Step(Change change);
  // Ends a drag or rubber band as a release would: before a command or a
  // history step changes the map under it.
  void EndLeftAction();
  // Goes to the state the history gives for the current one, if any.
  Outcome Travel(std::optional<EditorState> (History::*step)(EditorState));

  EditorDocument doc_;
  ViewEditing view_;
  History history_;
  Viewport dragScroll_{0, 0};
  EditorState dragStart_;  // the state before the drag in progress
  uint64_t revision_ = 0;
  // The revision after the last key's step: a repeat of the key adds to that
  // step while nothing else happened since.
  uint64_t keyStepRevision_ = UINT64_MAX;
  std::filesystem::path file_;
};

}  // namespace bkm::editor
