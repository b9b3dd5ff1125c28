// One undo step per user action, and undo and redo bringing back the exact
// bytes of the saved map after any sequence of actions.
#include "editor/map_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/random.h"
#include "common/testing/map_fixtures.h"

namespace bkm::editor {
namespace {

using bkm::testing::MapOf;
using bkm::testing::ObjectOver;
using Bytes = std::vector<uint8_t>;

const std::vector<PictureSize> kPictures{{128, 128}, {64, 64}, {5, 5}, {10, 10}, {32, 32}};

MapObject Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return ObjectOver(ObjectKind::kObstacle, {left, top, right, bottom}, 1, 0, 4);
}

Bytes Saved(const MapEditor& editor) { return SerializeMapFile(editor.Map()); }

// An editor on a map of three boxes in a row, the last two selected.
class MapEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor = MapEditor(MapOf(1000, 800, {Box(0, 0, 20, 20), Box(100, 50, 140, 70), Box(300, 10, 330, 30)}), "row.mpd");
    Click({105, 55});
    Click({305, 15}, true);
  }
  void Click(Point at, bool ctrl = false) {
    editor.PressLeft(at, scroll, {false, ctrl, false});
    editor.ReleaseLeft(scroll);
  }
  Rect At(size_t i) const { return ObjectRect(editor.Map().objects[i]); }

  MapEditor editor;
  Viewport scroll{0, 0};
};

TEST_F(MapEditorTest, EachKindOfActionIsOneStep) {
  const Bytes start = Saved(editor);
  struct Action {
    const char* what;
    std::function<void(MapEditor&)> run;
  };
  const Action actions[] = {
      {"align", [&](MapEditor& e) { e.Run(ObjectCommand::kAlignTop, scroll, kPictures); }},
      {"drag", [&](MapEditor& e) {
         e.PressLeft({305, 15}, scroll, {});
         for (int x = 310; x < 400; x += 10) e.DragTo({x, 20}, scroll);
         e.ReleaseLeft(scroll);
       }},
      {"key", [&](MapEditor& e) { e.Key(ViewKey::kLeft, true, false); }},
      {"edit", [&](MapEditor& e) { e.EditObject(0, {6, 40, 0x8007, 1}); }},
      {"head", [&](MapEditor& e) {
         const char name[kMapNameBytes] = "arena";
         e.SetHead(name, 2000, 600);
       }},
  };
  for (const Action& a : actions) {
    const Bytes before = Saved(editor);
    a.run(editor);
    ASSERT_NE(Saved(editor), before) << a.what;
    ASSERT_EQ(editor.Undo(), Outcome::kChanged) << a.what;
    EXPECT_EQ(Saved(editor), before) << a.what << " undone in one step";
    EXPECT_EQ(editor.Redo(), Outcome::kChanged);
  }
  for (size_t i = 0; i < std::size(actions); ++i) editor.Undo();
  EXPECT_EQ(Saved(editor), start);
  EXPECT_FALSE(editor.CanUndo());
}

TEST_F(MapEditorTest, APasteOfFiftyObjectsIsOneStep) {
  std::vector<MapObject> objects;
  for (int32_t i = 0; i < 50; ++i) objects.push_back(Box(i * 10, 0, i * 10 + 5, 5));
  MapEditor big(MapOf(1000, 1000, objects));
  big.PressLeft({-10, -10}, scroll, {true, false, false});
  big.DragTo({600, 10}, scroll);
  big.ReleaseLeft(scroll);
  ASSERT_EQ(big.Document().selection.size(), 50u);
  big.Run(ObjectCommand::kCopy, scroll, kPictures);
  const Bytes before = Saved(big);
  big.Run(ObjectCommand::kPaste, scroll, kPictures);
  EXPECT_EQ(big.Map().objects.size(), 100u);
  big.Undo();
  EXPECT_EQ(Saved(big), before);
  EXPECT_FALSE(big.CanUndo());
}

TEST_F(MapEditorTest, WhatChangesNoByteIsNoStep) {
  editor.Run(ObjectCommand::kCopy, scroll, kPictures);
  Click({5, 5});
  editor.PressLeft({5, 5}, scroll, {});
  editor.DragTo({90, 90}, scroll);
  EXPECT_TRUE(editor.PressRight({90, 90})) << "the right button cancels the drag";
  EXPECT_EQ(At(0), (Rect{0, 0, 20, 20}));
  editor.PressLeft({5, 5}, scroll, {});
  editor.ReleaseLeft(scroll);
  EXPECT_EQ(editor.Run(ObjectCommand::kAlignLeft, scroll, kPictures), Outcome::kNothing) << "one object selected";
  const char name[kMapNameBytes] = {};
  editor.SetHead(name, 1000, 800);
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_EQ(editor.Undo(), Outcome::kNothing);
}

TEST_F(MapEditorTest, CommandsReportWhetherTheirPreconditionHeld) {
  EXPECT_EQ(editor.Run(ObjectCommand::kCopy, scroll, kPictures), Outcome::kNothing) << "copy redraws nothing";
  EXPECT_EQ(editor.Run(ObjectCommand::kSpaceHorizontally, scroll, kPictures), Outcome::kNothing);
  EXPECT_EQ(editor.Run(ObjectCommand::kAlignLeft, scroll, kPictures), Outcome::kChanged);
  EXPECT_EQ(editor.Run(ObjectCommand::kAlignLeft, scroll, kPictures), Outcome::kChanged)
      << "already aligned: still done, though nothing moved";
  EXPECT_EQ(editor.Key(ViewKey::kDelete, false, false), Outcome::kChanged);
  EXPECT_EQ(editor.Key(ViewKey::kDelete, false, false), Outcome::kNothing);
  EXPECT_EQ(editor.PressLeft({500, 500}, scroll, {}), Outcome::kRedraw);
  EXPECT_EQ(editor.ReleaseLeft(scroll), Outcome::kNothing) << "no drag began";
}

TEST_F(MapEditorTest, UndoBringsBackTheSelectionOfThatMoment) {
  editor.Run(ObjectCommand::kToBack, scroll, kPictures);
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{0, 1}));
  Click({500, 500});
  editor.Undo();
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(editor.Document().primary, 2u);
  EXPECT_EQ(editor.Document().savedCopies.size(), 2u);
  editor.Redo();
  EXPECT_TRUE(editor.Document().selection.empty()) << "as it was when the step was undone";
}

TEST_F(MapEditorTest, ACommandDuringADragEndsTheDragAsItsOwnStep) {
  editor.PressLeft({105, 55}, scroll, {});
  editor.DragTo({155, 55}, scroll);
  const Rect dragged = At(1);
  editor.Key(ViewKey::kDown, false, true);
  EXPECT_FALSE(editor.Editing().buttonDown);
  EXPECT_EQ(At(1), (Rect{dragged.left, dragged.top + 1, dragged.right, dragged.bottom + 1}));
  editor.Undo();
  EXPECT_EQ(At(1), dragged);
  editor.Undo();
  EXPECT_EQ(At(1), (Rect{100, 50, 140, 70}));
}

TEST_F(MapEditorTest, NewAndOpenKeepTheClipboardAndTemplate) {
  editor.Run(ObjectCommand::kCopy, scroll, kPictures);
  editor.EditObject(1, {2, 9, 12, 0});
  editor.NewMap();
  EXPECT_TRUE(editor.Document().selection.empty());
  EXPECT_EQ(editor.Map().width, 500);
  EXPECT_TRUE(editor.File().empty());
  editor.Run(ObjectCommand::kAdd, scroll, kPictures);
  EXPECT_EQ(int{editor.Map().objects[0].hp}, 9) << "the edited object is the template";
  EXPECT_EQ(ObjectRect(editor.Map().objects[0]), (Rect{0, 0, 40, 20})) << "with its size";
  editor.ReplaceMap(MapOf(600, 600), "other.mpd");
  editor.Run(ObjectCommand::kPaste, scroll, kPictures);
  EXPECT_EQ(editor.Map().objects.size(), 2u);
}

TEST_F(MapEditorTest, NewAndOpenAreStepsThatBringBackTheMapItsSelectionAndItsFile) {
  const Bytes row = Saved(editor);
  editor.NewMap();
  const char name[kMapNameBytes] = "fresh";
  editor.SetHead(name, 700, 500, HeadStep::kJoinsReplacement);
  editor.Run(ObjectCommand::kAdd, scroll, kPictures);
  editor.SavedAs("fresh.mpd");
  editor.ReplaceMap(MapOf(600, 600), "opened.mpd");

  ASSERT_EQ(editor.Undo(), Outcome::kChanged);
  EXPECT_EQ(editor.File(), "fresh.mpd") << "the file it was saved to after it was made";
  EXPECT_EQ(editor.Map().objects.size(), 1u);
  ASSERT_EQ(editor.Undo(), Outcome::kChanged);
  EXPECT_EQ(editor.File(), "fresh.mpd") << "a step within one map leaves its file";
  EXPECT_EQ(editor.Map().Name(), "fresh") << "the fields' first reading joined the new map's step";
  ASSERT_EQ(editor.Undo(), Outcome::kChanged);
  EXPECT_EQ(Saved(editor), row);
  EXPECT_EQ(editor.File(), "row.mpd");
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{1, 2}));
  EXPECT_EQ(editor.Document().primary, 2u);
  EXPECT_FALSE(editor.CanUndo());

  editor.Redo();
  EXPECT_EQ(editor.File(), "fresh.mpd") << "the new map as it was left, saved by then";
  EXPECT_EQ(editor.Map().Name(), "fresh");
  editor.Redo();
  editor.Redo();
  EXPECT_EQ(editor.File(), "opened.mpd");
  EXPECT_EQ(editor.Map().width, 600);
}

// The fields are read when the width or height field loses the focus, which
// a press in the view takes: the drag that press began goes on.
TEST_F(MapEditorTest, ADragGoesOnWhenTheFieldsAreReadAndIsItsOwnStep) {
  editor.PressLeft({105, 55}, scroll, {});
  const char name[kMapNameBytes] = {};
  editor.SetHead(name, 1200, 800);
  EXPECT_TRUE(editor.Editing().buttonDown);
  editor.DragTo({155, 75}, scroll);
  editor.ReleaseLeft(scroll);
  EXPECT_EQ(At(1), (Rect{150, 70, 190, 90}));
  EXPECT_EQ(At(2), (Rect{350, 30, 380, 50}));
  ASSERT_EQ(editor.Undo(), Outcome::kChanged);
  EXPECT_EQ(At(1), (Rect{100, 50, 140, 70}));
  EXPECT_EQ(editor.Map().width, 1200) << "the drag's step alone";
  ASSERT_EQ(editor.Undo(), Outcome::kChanged);
  EXPECT_EQ(editor.Map().width, 1000);
  EXPECT_FALSE(editor.CanUndo());
}

// The game loads no map of more objects than a map file may hold: the editor
// makes none.
TEST(MapEditorLimitTest, AddAndPasteStopAtTheMostObjectsAMapFileHolds) {
  MapEditor editor(MapOf(1000, 1000, std::vector<MapObject>(kMaxMapObjects - 2, Box(0, 0, 5, 5))));
  const Viewport scroll{0, 0};
  editor.PressLeft({-10, -10}, scroll, {true, false, false});
  editor.DragTo({2, 2}, scroll);
  editor.ReleaseLeft(scroll);
  editor.PressLeft({2, 2}, scroll, {false, true, false});  // a second one into the selection
  editor.ReleaseLeft(scroll);
  editor.Run(ObjectCommand::kAdd, scroll, kPictures);
  editor.Run(ObjectCommand::kCopy, scroll, kPictures);
  EXPECT_EQ(editor.Map().objects.size(), kMaxMapObjects - 1);
  EXPECT_EQ(editor.Run(ObjectCommand::kPaste, scroll, kPictures), Outcome::kNothing) << "no room for the copies";
  EXPECT_EQ(editor.Map().objects.size(), kMaxMapObjects - 1);
  EXPECT_EQ(editor.Run(ObjectCommand::kAdd, scroll, kPictures), Outcome::kChanged);
  EXPECT_EQ(editor.Run(ObjectCommand::kAdd, scroll, kPictures), Outcome::kNothing);
  EXPECT_EQ(editor.Map().objects.size(), kMaxMapObjects);
  editor.Undo();
  EXPECT_EQ(editor.Map().objects.size(), kMaxMapObjects - 1) << "the refused steps left no step behind";
}

TEST_F(MapEditorTest, EditOfAnObjectThatIsGoneIsRefused) {
  const uint64_t revision = editor.Revision();
  EXPECT_FALSE(editor.EditObject(3, {0, 1, 4, 0}));
  EXPECT_EQ(editor.Revision(), revision);
  editor.Key(ViewKey::kRight, false, false);
  EXPECT_NE(editor.Revision(), revision);
}

TEST_F(MapEditorTest, AHeldArrowKeyIsOneStepAndANewPressIsAnother) {
  const Bytes start = Saved(editor);
  editor.Key(ViewKey::kRight, false, false);
  for (int i = 0; i < 20; ++i) editor.Key(ViewKey::kRight, false, false, true);
  EXPECT_EQ(At(1), (Rect{310, 50, 350, 70})) << "21 steps of 10 pixels";
  const Bytes held = Saved(editor);
  editor.Key(ViewKey::kDown, false, true);
  editor.Key(ViewKey::kDown, false, true, true);
  EXPECT_EQ(At(1), (Rect{310, 52, 350, 72}));
  editor.Undo();
  EXPECT_EQ(Saved(editor), held) << "the second key's presses undone together";
  editor.Undo();
  EXPECT_EQ(Saved(editor), start) << "the held key undone in one step";
  EXPECT_FALSE(editor.CanUndo());
  // A repeat after something else happened is a step of its own.
  editor.Redo();
  editor.Key(ViewKey::kLeft, false, false, true);
  editor.Undo();
  EXPECT_EQ(Saved(editor), held);
}

TEST_F(MapEditorTest, CutDuplicateAndSelectAll) {
  const Bytes start = Saved(editor);
  ASSERT_EQ(editor.Cut(), Outcome::kChanged);
  EXPECT_EQ(editor.Map().objects.size(), 1u);
  editor.Run(ObjectCommand::kPaste, scroll, kPictures);
  EXPECT_EQ(At(2), (Rect{330, 40, 360, 60})) << "the cut objects pasted 30 pixels away";
  editor.Undo();
  editor.Undo();
  EXPECT_EQ(Saved(editor), start) << "the cut is one step";
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{1, 2}));

  ASSERT_EQ(editor.Duplicate(50), Outcome::kChanged);
  EXPECT_EQ(editor.Map().objects.size(), 5u);
  EXPECT_EQ(At(3), (Rect{150, 100, 190, 120}));
  EXPECT_EQ(At(4), (Rect{350, 60, 380, 80}));
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{3, 4}));
  EXPECT_EQ(editor.Document().primary, 4u) << "the copy of the primary";
  EXPECT_EQ(editor.Document().clipboard.objects.size(), 2u) << "the clipboard holds what was cut";

  ASSERT_EQ(editor.SelectAll(), Outcome::kRedraw);
  EXPECT_EQ(editor.Document().selection, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(editor.Document().primary, 4u);
  editor.Undo();
  EXPECT_EQ(Saved(editor), start) << "selecting is no step";
  Click({500, 500});
  EXPECT_EQ(editor.Duplicate(10), Outcome::kNothing);
  EXPECT_EQ(editor.Cut(), Outcome::kNothing);
  EXPECT_EQ(MapEditor().SelectAll(), Outcome::kNothing) << "nothing to select";
}

TEST_F(MapEditorTest, TheMenusGreyExactlyTheCommandsThatWouldDoNothing) {
  const ObjectCommand all[] = {
      ObjectCommand::kAdd,         ObjectCommand::kDelete,      ObjectCommand::kCopy,
      ObjectCommand::kPaste,       ObjectCommand::kPasteAtClick, ObjectCommand::kToFront,
      ObjectCommand::kToBack,      ObjectCommand::kAlignLeft,   ObjectCommand::kAlignRight,
      ObjectCommand::kAlignTop,    ObjectCommand::kAlignBottom, ObjectCommand::kSpaceHorizontally,
      ObjectCommand::kSpaceVertically, ObjectCommand::kSameWidth, ObjectCommand::kSameHeight,
      ObjectCommand::kSameSize,    ObjectCommand::kPictureSize,
  };
  // Nothing selected, then one, two and three objects, with and without a
  // clipboard.
  const std::function<void(MapEditor&)> states[] = {
      [&](MapEditor& e) { e.PressLeft({500, 500}, scroll, {}); },
      [&](MapEditor& e) { e.PressLeft({5, 5}, scroll, {}); },
      [&](MapEditor&) {},
      [&](MapEditor& e) {
        e.PressLeft({5, 5}, scroll, {false, true, false});
        e.Run(ObjectCommand::kCopy, scroll, kPictures);
      },
  };
  for (size_t k = 0; k < std::size(states); ++k) {
    MapEditor base = editor;
    states[k](base);
    base.ReleaseLeft(scroll);
    for (ObjectCommand c : all) {
      MapEditor e = base;
      const bool can = e.CanRun(c);
      const auto clipboard = e.Document().clipboard.objects.size();
      const bool did = e.Run(c, scroll, kPictures) != Outcome::kNothing ||
                       (c == ObjectCommand::kCopy && e.Document().clipboard.objects.size() != clipboard) ||
                       (c == ObjectCommand::kCopy && !e.Document().selection.empty());
      EXPECT_EQ(can, did) << "state " << k << ", command " << static_cast<int>(c);
    }
  }
}

TEST(HistoryTest, KeepsTheNewestStepsWithinItsBudget) {
  History history(4 * (sizeof(EditorState) + 100 * sizeof(MapObject)), 1000);
  MapData map = MapOf(500, 500, std::vector<MapObject>(100));
  for (int32_t i = 0; i < 20; ++i) {
    map.width = 500 + i;
    history.Record({map, {}, kNoObject, std::nullopt});
  }
  EXPECT_LE(history.UndoSteps(), 4u);
  EXPECT_GE(history.UndoSteps(), 1u);
  std::optional<EditorState> back = history.Undo({map, {}, kNoObject, std::nullopt});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->map.width, 519);

  History few(size_t{1} << 30, 3);
  for (int i = 0; i < 10; ++i) few.Record({map, {}, kNoObject, std::nullopt});
  EXPECT_EQ(few.UndoSteps(), 3u);
}

// Random actions of every kind on a random map, against a model of the
// history: the list of saved bytes after each step and where undo and redo
// stand in it. Then every state back and forth once more.
class RandomActions {
 public:
  enum class Taken { kUndo, kRedo, kReplace, kOther };

  explicit RandomActions(uint32_t seed) : random_(seed) {}

  Taken Run(MapEditor& editor) {
    const int kind = Pick(13);
    const Viewport scroll{Pick(300) - 150, Pick(300) - 150};
    const size_t count = editor.Map().objects.size();
    const auto somewhere = [&] { return Point{Pick(500), Pick(500)}; };
    switch (kind) {
      case 0:
      case 1:
        editor.Run(static_cast<ObjectCommand>(Pick(int(ObjectCommand::kPictureSize) + 1)), scroll, kPictures);
        break;
      case 2:
        editor.Key(static_cast<ViewKey>(Pick(5)), Pick(2) == 1, Pick(2) == 1);
        break;
      case 3:
      case 4: {  // a click or a drag, sometimes with Ctrl, Alt or Shift, sometimes cancelled
        const Modifiers keys{Pick(5) == 0, Pick(3) == 0, Pick(4) == 0};
        editor.PressLeft(somewhere(), scroll, keys);
        for (int moves = Pick(4); moves > 0; --moves) editor.DragTo(somewhere(), scroll);
        if (Pick(6) == 0) {
          editor.PressRight(somewhere());
        } else {
          editor.ReleaseLeft(scroll);
        }
        break;
      }
      case 5:
        editor.PressRight(somewhere());
        break;
      case 6:
        if (count > 0) {
          const auto picture = static_cast<uint16_t>(Pick(8) | (Pick(2) ? kTileFlag : 0));
          editor.EditObject(size_t(Pick(int(count))), {uint8_t(Pick(7)), uint8_t(Pick(255) + 1), picture,
                                                       uint8_t(Pick(2))});
        }
        break;
      case 7: {
        char name[kMapNameBytes] = {};
        std::memset(name, 'a' + Pick(3), size_t(Pick(11)));
        editor.SetHead(name, 500 + Pick(3) * 250, 500 + Pick(3) * 250);
        break;
      }
      case 8:
      case 9:
        editor.Undo();
        return Taken::kUndo;
      case 12: {  // a new map, or another opened, with its fields read
        if (Pick(2) == 0) {
          editor.NewMap();
        } else {
          editor.ReplaceMap(MapOf(500 + Pick(500), 600, std::vector<MapObject>(size_t(Pick(4)), Box(0, 0, 9, 9))),
                            "map" + std::to_string(Pick(3)) + ".mpd");
        }
        char name[kMapNameBytes] = "x";
        if (Pick(2) == 0) editor.SetHead(name, editor.Map().width, editor.Map().height, HeadStep::kJoinsReplacement);
        return Taken::kReplace;
      }
      default:
        editor.Redo();
        return Taken::kRedo;
    }
    return Taken::kOther;
  }

 private:
  int Pick(int n) { return random_.Next() % n; }
  Random random_;
};

MapData RandomMap(Random& random) {
  std::vector<MapObject> objects;
  for (int i = random.Next() % 8; i > 0; --i) {
    const int32_t x = random.Next() % 450, y = random.Next() % 450;
    MapObject o = Box(x, y, x + 5 + random.Next() % 80, y + 5 + random.Next() % 80);
    o.picture = static_cast<uint16_t>(random.Next() % 7);
    objects.push_back(o);
  }
  return MapOf(500 + random.Next() % 500, 500, objects);
}

TEST(MapEditorPropertyTest, UndoAndRedoBringBackTheExactSavedBytesAfterAnyActions) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    Random random(seed);
    MapEditor editor(RandomMap(random), "start.mpd");
    RandomActions actions(seed * 7919);
    // The saved bytes and the file of each state.
    struct State {
      Bytes bytes;
      std::filesystem::path file;
      bool operator==(const State&) const = default;
    };
    const auto now_ = [&] { return State{Saved(editor), editor.File()}; };
    std::vector<State> states{now_()};
    size_t now = 0;
    for (int step = 0; step < 150; ++step) {
      const State before = now_();
      const RandomActions::Taken taken = actions.Run(editor);
      const State after = now_();
      if (taken == RandomActions::Taken::kUndo) {
        if (now > 0) --now;
      } else if (taken == RandomActions::Taken::kRedo) {
        if (now + 1 < states.size()) ++now;
      } else if (after != before || taken == RandomActions::Taken::kReplace) {
        states.resize(now + 1);
        states.push_back(after);
        ++now;
      }
      ASSERT_EQ(after, states[now]) << "after action " << step;
      ASSERT_EQ(editor.CanUndo(), now > 0) << "after action " << step;
      ASSERT_EQ(editor.CanRedo(), now + 1 < states.size()) << "after action " << step;
    }
    for (size_t k = now; k-- > 0;) {
      ASSERT_EQ(editor.Undo(), Outcome::kChanged);
      ASSERT_EQ(now_(), states[k]) << "undone to step " << k;
    }
    for (size_t k = 1; k < states.size(); ++k) {
      ASSERT_EQ(editor.Redo(), Outcome::kChanged);
      ASSERT_EQ(now_(), states[k]) << "redone to step " << k;
    }
    EXPECT_FALSE(editor.CanRedo());
  }
}

}  // namespace
}  // namespace bkm::editor
