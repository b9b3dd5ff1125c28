// Selecting, dragging, resizing and the rubber band in the map view, with
// view points and a scroll position.
#include "editor/view_editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/testing/map_fixtures.h"

namespace bkm::editor {
namespace {

using bkm::testing::ObjectOver;

// The values are positional: shift, ctrl, alt.
constexpr Modifiers kPlain{};
constexpr Modifiers kCtrl{false, true, false};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kShiftCtrl{true, true, false};
constexpr Modifiers kAlt{false, false, true};

// Plays the mouse handlers against one document, one drag state and one viewport, fresh for each
// test. Tests that loop over cases reset `doc` but keep `view`, so they rely on a release leaving
// it ready for the next press.
class ViewEditingTest : public ::testing::Test {
 protected:
  // Appends without selecting. The index is the order of adding, and HitTest searches from the
  // highest index down.
  void Add(Rect r, uint8_t front = 0) {
    doc.map.objects.push_back(ObjectOver(ObjectKind::kObstacle, r, 1, 0, 4, front));
  }
  Rect At(size_t i) const { return ObjectRect(doc.map.objects[i]); }
  // The release does nothing when the press started no action, as on empty space or a Ctrl click
  // that deselects.
  void Click(Point at, Modifiers keys = kPlain) {
    PressLeft(doc, view, at, scroll, keys);
    ReleaseLeft(doc, view, scroll);
  }
  // Two boxes side by side, the first clicked and the second added with Ctrl.
  void SelectPair() {
    Add({0, 0, 10, 10});
    Add({20, 0, 30, 10});
    Click({5, 5});
    Click({25, 5}, kCtrl);
  }
  // Moves in a single step and without a grid, since `snap` is left at its default of 0.
  void Drag(Point from, Point to, Modifiers keys = kPlain) {
    PressLeft(doc, view, from, scroll, keys);
    DragTo(doc, view, to, scroll);
    ReleaseLeft(doc, view, scroll);
  }

  EditorDocument doc;
  ViewEditing view;
  Viewport scroll{0, 0};
};

TEST_F(ViewEditingTest, AClickSelectsTheLaterOfOverlappingObjectsWhateverTheirLayer) {
  Add({0, 0, 100, 100}, 1);
  Add({50, 50, 150, 150});
  // (60, 60) lies in both boxes. Object 0 has the higher `front` value, yet the later index wins.
  PressLeft(doc, view, {60, 60}, scroll, kPlain);
  EXPECT_EQ(doc.selection, (std::vector<size_t>{1}));
  EXPECT_EQ(doc.primary, 1u);
  EXPECT_TRUE(view.Dragging());
  ReleaseLeft(doc, view, scroll);
  PressLeft(doc, view, {10, 10}, scroll, kPlain);
  EXPECT_EQ(doc.selection, (std::vector<size_t>{0}));
}

TEST_F(ViewEditingTest, ScrollTurnsViewPointsIntoMapPoints) {
  Add({-140, 200, -100, 240});
  // View point (15, 25) becomes map point (-135, 205), which is (5, 5) from the object's corner at
  // (-140, 200).
  scroll = {-150, 180};
  PressLeft(doc, view, {15, 25}, scroll, kPlain);
  EXPECT_EQ(doc.selection, (std::vector<size_t>{0}));
  EXPECT_EQ(view.grab, (Point{5, 5}));
}

TEST_F(ViewEditingTest, ClickingNothingClearsTheSelectionUnlessCtrlIsHeld) {
  SelectPair();
  EXPECT_EQ(doc.selection, (std::vector<size_t>{0, 1}));
  PressLeft(doc, view, {200, 200}, scroll, kCtrl);
  EXPECT_FALSE(view.buttonDown) << "a click on nothing starts nothing";
  EXPECT_EQ(doc.selection.size(), 2u);
  PressLeft(doc, view, {200, 200}, scroll, kPlain);
  EXPECT_TRUE(doc.selection.empty());
}

TEST_F(ViewEditingTest, CtrlClickOnASelectedObjectDeselectsItWithoutADrag) {
  SelectPair();
  // The press takes the object out and clears `buttonDown`, so the DragTo below returns before it
  // moves anything.
  PressLeft(doc, view, {25, 5}, scroll, kCtrl);
  EXPECT_FALSE(view.buttonDown);
  EXPECT_EQ(doc.selection, (std::vector<size_t>{0}));
  EXPECT_EQ(doc.primary, 0u);
  DragTo(doc, view, {100, 100}, scroll);
  EXPECT_EQ(At(1), (Rect{20, 0, 30, 10}));
}

TEST_F(ViewEditingTest, DraggingMovesEverySelectedObjectWithThePrimarysCorner) {
  Add({0, 0, 10, 10});
  Add({20, 30, 40, 60});
  Click({5, 5});
  // The grab offset is (5, 5). The first step puts the primary's corner at (55, 40), the second at
  // (120, 31). Each step measures from where the primary is now, so the total is (100, 1) for both
  // objects, not the sum of two distances from the start.
  PressLeft(doc, view, {25, 35}, scroll, kCtrl);
  DragTo(doc, view, {60, 45}, scroll);
  DragTo(doc, view, {125, 36}, scroll);
  EXPECT_EQ(At(1), (Rect{120, 31, 140, 61}));
  EXPECT_EQ(At(0), (Rect{100, 1, 110, 11}));
  ReleaseLeft(doc, view, scroll);
  EXPECT_EQ(ObjectRect(doc.savedCopies[0]), At(0)) << "the release keeps the moved records";
  EXPECT_EQ(doc.clickPoint, (Point{0, 0}));
}

TEST_F(ViewEditingTest, RightClickDuringADragPutsTheObjectsBack) {
  SelectPair();
  // A plain press on an object already selected keeps the whole pair and saves both records; those
  // copies are what the cancel writes back.
  PressLeft(doc, view, {25, 5}, scroll, kPlain);
  DragTo(doc, view, {225, 105}, scroll);
  CancelLeftAction(doc, view);
  EXPECT_FALSE(view.buttonDown);
  EXPECT_EQ(At(0), (Rect{0, 0, 10, 10}));
  EXPECT_EQ(At(1), (Rect{20, 0, 30, 10}));
  EXPECT_EQ(doc.selection.size(), 2u) << "the selection stays";
}

TEST_F(ViewEditingTest, CancellingARubberBandMovesNothing) {
  Add({0, 0, 10, 10});
  Click({5, 5});
  MoveSelected(doc, 40, 0);  // with the keys: the saved copies stay where the drag left them
  // Ctrl keeps the object selected, so its outdated copy is still there. A cancel that restored
  // copies for a band too would throw the object back to x = 0.
  PressLeft(doc, view, {100, 100}, scroll, kShiftCtrl);
  CancelLeftAction(doc, view);
  EXPECT_EQ(At(0), (Rect{40, 0, 50, 10}));
  EXPECT_EQ(view.mode, kMoveMode);
}

// The band's one-pass toggle against the rule taken one object at a time
// (Select and Deselect in list order), over many selections, primaries and
// bands: the same selection order, primary and saved copies.
TEST_F(ViewEditingTest, RubberBandTogglesAsOneObjectAtATimeWould) {
  // The fixed seed gives the same rounds on every run. The unsigned arithmetic wraps by
  // definition, and the draw uses the high bits because the low bits of such a generator repeat
  // quickly. `below` must not be 0.
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  for (int round = 0; round < 300; ++round) {
    doc = {};
    const size_t count = 1 + next(30);
    for (size_t i = 0; i < count; ++i) {
      // Only ten columns for up to 30 objects, so a band often covers several at once, selected
      // and unselected ones mixed.
      const int32_t x = static_cast<int32_t>(next(10)) * 10;
      Add({x, 0, x + 10, 10});
    }
    for (size_t picks = next(static_cast<uint32_t>(count) + 1); picks > 0; --picks) {
      const size_t i = next(static_cast<uint32_t>(count));
      if (!IsSelected(doc, i)) Select(doc, i);
    }
    // Sometimes no primary, otherwise a random entry and not just the last one picked, so that the
    // primary leaves from the front, the middle and the end of the selection.
    doc.primary = doc.selection.empty() || next(4) == 0 ? kNoObject : doc.selection[next(static_cast<uint32_t>(doc.selection.size()))];
    const int32_t from = static_cast<int32_t>(next(100)), to = static_cast<int32_t>(next(100));

    EditorDocument expected = doc;
    const Rect band{std::min(from, to), 2, std::max(from, to), 8};
    for (size_t i = 0; i < expected.map.objects.size(); ++i) {
      const Rect r = ObjectRect(expected.map.objects[i]);
      // Only x is compared: the band's 2 to 8 lies within the 0 to 10 of every object. When `from`
      // equals `to` the band is empty and every object is skipped.
      if (std::max(r.left, band.left) >= std::min(r.right, band.right)) continue;
      if (IsSelected(expected, i)) {
        Deselect(expected, i);
      } else {
        Select(expected, i);
        expected.primary = i;
      }
    }
    // Shift alone would clear the selection at the press, leaving nothing to toggle off.
    PressLeft(doc, view, {from, 2}, scroll, kShiftCtrl);
    DragTo(doc, view, {to, 8}, scroll);
    ReleaseLeft(doc, view, scroll);
    ASSERT_EQ(doc.selection, expected.selection) << "round " << round;
    ASSERT_EQ(doc.primary, expected.primary) << "round " << round;
    ASSERT_EQ(doc.savedCopies.size(), expected.savedCopies.size()) << "round " << round;
    for (size_t k = 0; k < doc.savedCopies.size(); ++k) {
      ASSERT_EQ(ObjectRect(doc.savedCopies[k]), ObjectRect(expected.savedCopies[k])) << "round " << round;
    }
  }
}

// The band from (45, 9) back to (-5, 2) covers objects 0, 1 and 2 but not 3. With Ctrl, object 0
// is still selected and leaves; with Shift alone the press has cleared it, so all three join.
// Object 2 joins last and is the primary in both cases.
TEST_F(ViewEditingTest, RubberBandTogglesTheObjectsItOverlaps) {
  struct Case {
    Modifiers keys;
    std::vector<size_t> selection;
  } cases[] = {
      {kShiftCtrl, {1, 2}},
      {kShift, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    doc = {};
    Add({0, 0, 10, 10});
    Add({20, 0, 30, 10});
    Add({40, 0, 50, 10});
    Add({200, 200, 210, 210});
    Click({5, 5});
    PressLeft(doc, view, {45, 9}, scroll, c.keys);
    EXPECT_EQ(view.mode, kRubberBand);
    DragTo(doc, view, {-5, 2}, scroll);
    EXPECT_EQ(BandRect(view), (Rect{-5, 2, 45, 9}));
    ReleaseLeft(doc, view, scroll);
    EXPECT_EQ(doc.selection, c.selection);
    EXPECT_EQ(doc.primary, 2u);
    EXPECT_EQ(view.mode, kMoveMode);
  }
}

// Left and right are both 5, so the overlap in x is empty although the band is 50 high and crosses
// the object.
TEST_F(ViewEditingTest, ABandWithoutWidthSelectsNothing) {
  Add({0, 0, 10, 10});
  PressLeft(doc, view, {5, 0}, scroll, kShift);
  DragTo(doc, view, {5, 50}, scroll);
  ReleaseLeft(doc, view, scroll);
  EXPECT_TRUE(doc.selection.empty());
}

TEST_F(ViewEditingTest, AltDragNearAnEdgeResizesTheOnlySelectedObject) {
  struct Case {
    Point grip, to;
    Rect result;
  } cases[] = {
      {{95, 50}, {130, 80}, {10, 20, 130, 90}},   // right edge: the width only
      {{95, 50}, {-20, 80}, {-20, 20, 10, 90}},   // past the left edge: flipped
      {{12, 22}, {30, 40}, {30, 40, 100, 90}},    // top-left corner
      {{50, 85}, {70, 20}, {10, 20, 100, 20}},    // bottom edge onto the top: empty
      {{50, 50}, {60, 60}, {20, 30, 110, 100}},   // no edge near: a move
  };
  for (const Case& c : cases) {
    doc = {};
    Add({10, 20, 100, 90});
    Click(c.grip);
    // The press picks the mode from the grip: at (95, 50) the right edge is 5 pixels away, within
    // the 10 of kEdgeGrip. At (50, 50) no edge bit is set, and that value is kMoveMode.
    Drag(c.grip, c.to, kAlt);
    EXPECT_EQ(At(0), c.result) << c.grip.x << "," << c.grip.y;
  }
}

TEST_F(ViewEditingTest, AltDragWithTwoSelectedMovesBoth) {
  Add({10, 20, 100, 90});
  Add({200, 20, 250, 90});
  Click({210, 30});
  Click({95, 50}, {false, true, true});
  // The same grip resizes a lone object, but edges are only tested when exactly one is selected,
  // so this moves both by 10.
  Drag({95, 50}, {105, 50}, kAlt);
  EXPECT_EQ(At(0), (Rect{20, 20, 110, 90}));
  EXPECT_EQ(At(1), (Rect{210, 20, 260, 90}));
}

TEST_F(ViewEditingTest, DoubleClickTargetIsTheOnlySelectedObject) {
  Add({0, 0, 10, 10});
  Add({20, 0, 30, 10});
  EXPECT_EQ(DoubleClickTarget(doc), kNoObject);
  // A drag to its own starting point selects the object without moving it.
  Drag({25, 5}, {25, 5});
  EXPECT_EQ(DoubleClickTarget(doc), 1u);
  PressLeft(doc, view, {5, 5}, scroll, kCtrl);
  EXPECT_EQ(DoubleClickTarget(doc), kNoObject);
}

TEST_F(ViewEditingTest, HitTestsBandsDragsAndResizesWorkInMapPixelsAtEveryZoom) {
  // Map points on multiples of 4 from the corner, which a view pixel shows
  // at its left edge at every zoom.
  for (int32_t zoom : {25, 50, 150, 200, 400}) {
    doc = {};
    scroll = {-40, 20, zoom};
    Add({40, 60, 140, 160});
    Add({300, 60, 340, 100});
    // Gives the view point of a map point, by way of a rectangle without size.
    const auto at = [&](int32_t mx, int32_t my) {
      const Rect r = MapRectToView({mx, my, mx, my}, scroll);
      return Point{r.left, r.top};
    };
    Click(at(88, 108));
    ASSERT_EQ(doc.selection, (std::vector<size_t>{0})) << zoom << "%";
    Drag(at(88, 108), at(120, 108));
    EXPECT_EQ(At(0), (Rect{72, 60, 172, 160})) << zoom << "%: moved by 32 map pixels";
    // The right edge, taken within the grip of 10 view pixels, follows the pointer.
    const Point edge = at(172, 108);
    // Three view pixels inside, because a press on the edge itself would miss the object. At 25 %
    // the box is 25 view pixels high and this point is 12 from the top and 13 from the bottom, so
    // only the right edge is gripped and the pointer's y has no effect.
    Drag({edge.x - 3, edge.y}, at(200, 128), kAlt);
    EXPECT_EQ(At(0), (Rect{72, 60, 200, 160})) << zoom << "%";
    // Object 0 now ends at x = 200, left of the band's start at 248, and Shift has cleared it from
    // the selection.
    PressLeft(doc, view, at(248, 48), scroll, kShift);
    DragTo(doc, view, at(352, 200), scroll);
    ReleaseLeft(doc, view, scroll);
    EXPECT_EQ(doc.selection, (std::vector<size_t>{1})) << zoom << "%: the band over the second object";
  }
}

TEST_F(ViewEditingTest, TheRightClicksPointIsAMapPointAtEveryZoom) {
  // View point (100, 60) at 200 % from (10, 20) is map point (60, 50): an
  // object added there, and a copy pasted there, put their corner on it.
  Add({0, 0, 30, 40});
  Click({5, 5});
  CopySelected(doc);
  const Viewport zoomed{10, 20, 200};
  // Set after the click, since ReleaseLeft resets it to (0, 0).
  doc.clickPoint = {100, 60};
  PasteAtClick(doc, zoomed);
  EXPECT_EQ(At(1), (Rect{60, 50, 90, 90}));
  doc.clickPoint = {100, 60};
  AddObject(doc, zoomed);
  EXPECT_EQ(ObjectRect(doc.map.objects.back()), (Rect{60, 50, 110, 100})) << "the template's 50 x 50";
}

TEST_F(ViewEditingTest, WithAGridStepDragsSnapTheMovedEdgesAndWithoutItArePixelExact) {
  struct Case {
    const char* what;
    Modifiers keys;
    Point from, to;
    int32_t snap;
    Rect result;
  } cases[] = {
      // The box at (12, 21) grabbed at its centre and dragged by (41, 17):
      // pixel-exact, its corner at (53, 38); on a grid of 50, at (50, 50).
      {"move", kPlain, {32, 41}, {73, 58}, 0, {53, 38, 93, 78}},
      {"move on the grid", kPlain, {32, 41}, {73, 58}, 50, {50, 50, 90, 90}},
      {"move on a grid of 5", kPlain, {32, 41}, {73, 58}, 5, {55, 40, 95, 80}},
      // The right edge taken and dragged to 88: on a grid of 25, to 100; the
      // other edges stay where they were, off the grid.
      {"resize", kAlt, {50, 41}, {88, 41}, 0, {12, 21, 88, 61}},
      {"resize on the grid", kAlt, {50, 41}, {88, 41}, 25, {12, 21, 100, 61}},
      {"bottom-right on the grid", kAlt, {50, 59}, {131, 77}, 25, {12, 21, 125, 75}},
  };
  for (const Case& c : cases) {
    doc = {};
    Add({12, 21, 52, 61});
    Click({30, 40});
    PressLeft(doc, view, c.from, scroll, c.keys);
    // A halfway step must leave no trace in the result. On the grid of 50 the move first snaps to
    // (50, 0) and then to (50, 50); a resize starts again from `resizeOrigin` each time.
    DragTo(doc, view, {(c.from.x + c.to.x) / 2, c.from.y}, scroll, c.snap);
    DragTo(doc, view, c.to, scroll, c.snap);
    ReleaseLeft(doc, view, scroll);
    EXPECT_EQ(At(0), c.result) << c.what;
  }
}

TEST_F(ViewEditingTest, ASnappedMoveKeepsTheOthersAtTheirDistanceFromThePrimary) {
  Add({3, 4, 13, 14});
  Add({100, 7, 120, 27});
  Click({5, 5});
  Click({110, 10}, kCtrl);
  scroll.zoom = 200;  // map point (110, 10) is view point (220, 20)
  PressLeft(doc, view, {220, 20}, scroll, kPlain);
  // The pointer is at map point (150, 50) and the grab offset is (10, 3), so the corner (140, 47)
  // snaps to (140, 50). That is a move of (40, 43), which takes the other object from (3, 4) to
  // (43, 47), off the grid.
  DragTo(doc, view, {300, 100}, scroll, 10);
  ReleaseLeft(doc, view, scroll);
  EXPECT_EQ(At(1), (Rect{140, 50, 160, 70})) << "the primary's corner on the grid";
  EXPECT_EQ(At(0), (Rect{43, 47, 53, 57})) << "moved as far as the primary";
}

TEST(ScrollRangeTest, ReachesBeyondTheMapOnEverySideWithinAScrollBarsRange) {
  EXPECT_EQ(ScrollRangeFor(500).min, -150);
  EXPECT_EQ(ScrollRangeFor(500).max, 650);
  // From -150 to INT32_MAX - 151 the range holds INT32_MAX positions, the most an int can count.
  EXPECT_EQ(ScrollRangeFor(INT32_MAX).max, INT32_MAX - 151);
  // -1000 + 150 would be -850, below the minimum, so the maximum is raised to -150 and the range
  // is never reversed.
  EXPECT_EQ(ScrollRangeFor(-1000).max, -150);
}

}  // namespace
}  // namespace bkm::editor
