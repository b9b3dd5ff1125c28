#include "editor/map_editor.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace bkm::editor {

namespace {

constexpr int32_t kKeyStep = 10;
constexpr int32_t kFineKeyStep = 1;

bool RunCommand(EditorDocument& doc, ObjectCommand command, Viewport scroll,
                const std::vector<PictureSize>& pictures) {
  switch (command) {
    case ObjectCommand::kAdd: return AddObject(doc, scroll);
    case ObjectCommand::kDelete: return DeleteSelected(doc);
    case ObjectCommand::kCopy: return CopySelected(doc);
    case ObjectCommand::kPaste: return PasteOffset(doc);
    case ObjectCommand::kPasteAtClick: return PasteAtClick(doc, scroll);
    case ObjectCommand::kToFront: return BringToFront(doc);
    case ObjectCommand::kToBack: return SendToBack(doc);
    case ObjectCommand::kAlignLeft: return Align(doc, Side::kLeft);
    case ObjectCommand::kAlignRight: return Align(doc, Side::kRight);
    case ObjectCommand::kAlignTop: return Align(doc, Side::kTop);
    case ObjectCommand::kAlignBottom: return Align(doc, Side::kBottom);
    case ObjectCommand::kSpaceHorizontally: return SpaceEvenly(doc, Axis::kHorizontal);
    case ObjectCommand::kSpaceVertically: return SpaceEvenly(doc, Axis::kVertical);
    case ObjectCommand::kSameWidth: return MakeSameSize(doc, SizeParts::kWidth);
    case ObjectCommand::kSameHeight: return MakeSameSize(doc, SizeParts::kHeight);
    case ObjectCommand::kSameSize: return MakeSameSize(doc, SizeParts::kBoth);
    case ObjectCommand::kPictureSize: return FitPictureSize(doc, pictures);
  }
  return false;
}

}  // namespace

EditorState MapEditor::Capture() const { return {doc_.map, doc_.selection.Order(), doc_.primary, std::nullopt}; }

void MapEditor::Restore(EditorState state) {
  doc_.map = std::move(state.map);
  doc_.selection = Selection(std::move(state.selection));
  doc_.primary = state.primary;
  KeepSelectionValid(doc_);
}

template <typename Change>
bool MapEditor::Step(Change change) {
  EditorState before = Capture();
  if (!change()) return false;
  ++revision_;
  if (doc_.map.objects.size() > kMaxMapObjects && doc_.map.objects.size() > before.map.objects.size()) {
    Restore(std::move(before));
    return false;
  }
  if (!SameMap(before.map, doc_.map)) history_.Record(std::move(before));
  return true;
}

void MapEditor::EndLeftAction() {
  if (view_.buttonDown) ReleaseLeft(dragScroll_);
}

Outcome MapEditor::Run(ObjectCommand command, Viewport scroll, const std::vector<PictureSize>& pictures) {
  if (command == ObjectCommand::kCopy) {
    CopySelected(doc_);  // the map and the view stay as they are
    return Outcome::kNothing;
  }
  EndLeftAction();
  const bool held = Step([&] { return RunCommand(doc_, command, scroll, pictures); });
  return held ? Outcome::kChanged : Outcome::kNothing;
}

bool MapEditor::CanRun(ObjectCommand command) const {
  const size_t selected = doc_.selection.size();
  switch (command) {
    case ObjectCommand::kAdd: return true;
    case ObjectCommand::kPaste:
    case ObjectCommand::kPasteAtClick: return !doc_.clipboard.objects.empty();
    case ObjectCommand::kDelete:
    case ObjectCommand::kCopy:
    case ObjectCommand::kToFront:
    case ObjectCommand::kToBack:
    case ObjectCommand::kPictureSize: return selected >= 1;
    case ObjectCommand::kAlignLeft:
    case ObjectCommand::kAlignRight:
    case ObjectCommand::kAlignTop:
    case ObjectCommand::kAlignBottom:
    case ObjectCommand::kSameWidth:
    case ObjectCommand::kSameHeight:
    case ObjectCommand::kSameSize: return selected >= 2;
    case ObjectCommand::kSpaceHorizontally:
    case ObjectCommand::kSpaceVertically: return selected >= 3;
  }
  return false;
}

Outcome MapEditor::Key(ViewKey key, bool shift, bool ctrl, bool repeat) {
  EndLeftAction();
  const int32_t s = ctrl ? kFineKeyStep : kKeyStep;
  int32_t dx = 0, dy = 0;
  switch (key) {
    case ViewKey::kLeft: dx = -s; break;
    case ViewKey::kRight: dx = s; break;
    case ViewKey::kUp: dy = -s; break;
    case ViewKey::kDown: dy = s; break;
    case ViewKey::kDelete: return Step([&] { return DeleteSelected(doc_); }) ? Outcome::kChanged : Outcome::kNothing;
  }
  const auto change = [&] { return shift ? ResizeSelected(doc_, dx, dy) : MoveSelected(doc_, dx, dy); };
  if (repeat && keyStepRevision_ == revision_) {
    // The held key's step already holds the state before its first press.
    if (!change()) return Outcome::kNothing;
    keyStepRevision_ = ++revision_;
    return Outcome::kChanged;
  }
  if (!Step(change)) return Outcome::kNothing;
  keyStepRevision_ = revision_;
  return Outcome::kChanged;
}

Outcome MapEditor::Cut() {
  EndLeftAction();
  const bool held = Step([&] { return CopySelected(doc_) && DeleteSelected(doc_); });
  return held ? Outcome::kChanged : Outcome::kNothing;
}

Outcome MapEditor::Duplicate(int32_t offset) {
  EndLeftAction();
  return Step([&] { return DuplicateSelected(doc_, offset); }) ? Outcome::kChanged : Outcome::kNothing;
}

Outcome MapEditor::SelectAll() {
  EndLeftAction();
  ++revision_;
  return editor::SelectAll(doc_) ? Outcome::kRedraw : Outcome::kNothing;
}

Outcome MapEditor::PressLeft(Point at, Viewport scroll, Modifiers keys) {
  EndLeftAction();
  ++revision_;
  editor::PressLeft(doc_, view_, at, scroll, keys);
  dragScroll_ = scroll;
  if (view_.Dragging()) dragStart_ = Capture();
  return Outcome::kRedraw;
}

Outcome MapEditor::DragTo(Point at, Viewport scroll, int32_t snap) {
  if (!view_.buttonDown) return Outcome::kNothing;
  editor::DragTo(doc_, view_, at, scroll, snap);
  dragScroll_ = scroll;
  ++revision_;
  return Outcome::kRedraw;
}

Outcome MapEditor::ReleaseLeft(Viewport scroll) {
  if (!view_.buttonDown) return Outcome::kNothing;
  const bool dragged = view_.Dragging();
  editor::ReleaseLeft(doc_, view_, scroll);
  if (dragged && !SameMap(dragStart_.map, doc_.map)) history_.Record(std::move(dragStart_));
  dragStart_ = {};
  return Outcome::kChanged;
}

bool MapEditor::PressRight(Point at) {
  if (view_.buttonDown) {
    CancelLeftAction(doc_, view_);
    ++revision_;
    dragStart_ = {};
    return true;
  }
  ++revision_;
  doc_.clickPoint = at;
  return false;
}

bool MapEditor::EditObject(size_t index, const ObjectFields& fields) {
  if (index >= doc_.map.objects.size()) return false;
  EndLeftAction();
  Step([&] {
    MapObject& o = doc_.map.objects[index];
    o.kind = fields.kind;
    o.hp = fields.hp;
    o.picture = fields.picture;
    o.front = fields.front;
    doc_.objectTemplate = o;
    return true;
  });
  return true;
}

void MapEditor::SetHead(const char (&name)[kMapNameBytes], int32_t width, int32_t height, HeadStep step) {
  const auto apply = [&](MapData& map) {
    std::copy(std::begin(name), std::end(name), map.name);
    map.width = width;
    map.height = height;
  };
  if (step == HeadStep::kJoinsReplacement) {
    ++revision_;
    apply(doc_.map);
    return;
  }
  if (!view_.Dragging()) {
    Step([&] {
      apply(doc_.map);
      return true;
    });
    return;
  }
  // During a drag the step comes before it: it goes back to the state the
  // drag began in, and the drag's own step starts from the new head.
  ++revision_;
  EditorState before = dragStart_;
  apply(dragStart_.map);
  apply(doc_.map);
  if (!SameMap(before.map, dragStart_.map)) history_.Record(std::move(before));
}

void MapEditor::NewMap() { ReplaceMap(NewEditorMap(), {}); }

void MapEditor::ReplaceMap(MapData map, std::filesystem::path file) {
  EndLeftAction();
  EditorState before = Capture();
  before.file = file_;
  ++revision_;
  view_ = {};
  dragStart_ = {};
  doc_.map = std::move(map);
  ClearSelection(doc_);
  file_ = std::move(file);
  history_.Record(std::move(before));
}

Outcome MapEditor::Undo() { return Travel(&History::Undo); }

Outcome MapEditor::Redo() { return Travel(&History::Redo); }

Outcome MapEditor::Travel(std::optional<EditorState> (History::*step)(EditorState)) {
  EndLeftAction();
  const bool replaces = step == &History::Undo ? history_.UndoReplacesDocument() : history_.RedoReplacesDocument();
  EditorState current = Capture();
  if (replaces) current.file = file_;
  std::optional<EditorState> state = (history_.*step)(std::move(current));
  if (!state) return Outcome::kNothing;
  ++revision_;
  if (state->file) file_ = std::move(*state->file);
  Restore(std::move(*state));
  return Outcome::kChanged;
}

}  // namespace bkm::editor
