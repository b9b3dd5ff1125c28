// The object commands on small documents, with the worked examples of the
// commands as tables.
#include "editor/document.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/testing/map_fixtures.h"

namespace bkm::editor {
namespace {

using bkm::testing::ObjectOver;

MapObject Box(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t hp = 1) {
  return ObjectOver(ObjectKind::kObstacle, {left, top, right, bottom}, hp, 0, 4);
}

// A document whose objects are told apart by their hit points 0, 1, 2 ...
EditorDocument Numbered(size_t count) {
  EditorDocument doc;
  for (size_t i = 0; i < count; ++i) {
    doc.map.objects.push_back(Box(int32_t(i) * 10, 0, int32_t(i) * 10 + 5, 5, uint8_t(i)));
  }
  return doc;
}

void SelectInOrder(EditorDocument& doc, const std::vector<size_t>& indices) {
  for (size_t i : indices) {
    Select(doc, i);
    doc.primary = i;
  }
}

std::vector<int> HitPoints(const EditorDocument& doc) {
  std::vector<int> hp;
  for (const MapObject& o : doc.map.objects) hp.push_back(o.hp);
  return hp;
}

std::vector<int32_t> Lefts(const EditorDocument& doc) {
  std::vector<int32_t> lefts;
  for (const MapObject& o : doc.map.objects) lefts.push_back(int32_t{o.left});
  return lefts;
}

TEST(DocumentTest, NewDocumentAndTemplate) {
  const EditorDocument doc;
  EXPECT_EQ(doc.map.width, 500);
  EXPECT_EQ(doc.map.height, 500);
  EXPECT_EQ(doc.map.Name(), "");
  EXPECT_TRUE(doc.map.objects.empty());
  const MapObject& t = doc.objectTemplate;
  EXPECT_EQ(int{t.kind}, 0);
  EXPECT_EQ(int{t.hp}, 1);
  EXPECT_EQ(int{t.picture}, 0x8004);
  EXPECT_EQ(int{t.front}, 0);
  EXPECT_EQ(int{t.team}, 0);
  EXPECT_EQ(ObjectRect(t), (Rect{0, 0, 50, 50}));
}

TEST(DocumentTest, AddPutsTheTemplateAtTheClickPointAndResetsIt) {
  EditorDocument doc;
  doc.objectTemplate = Box(300, 300, 340, 320);
  doc.clickPoint = {7, 9};
  ASSERT_TRUE(AddObject(doc, {100, -20}));
  EXPECT_EQ(ObjectRect(doc.map.objects.back()), (Rect{107, -11, 147, 9}));
  EXPECT_EQ(doc.clickPoint, (Point{0, 0}));
  ASSERT_TRUE(AddObject(doc, {100, -20}));
  EXPECT_EQ(ObjectRect(doc.map.objects.back()), (Rect{100, -20, 140, 0})) << "at the view's corner without a click";
  EXPECT_TRUE(doc.selection.empty()) << "added objects are not selected";
}

TEST(DocumentTest, DeleteRemovesExactlyTheSelectedInAnyOrder) {
  struct Case {
    std::vector<size_t> selected;
    std::vector<int> left;
  } cases[] = {
      {{4, 1, 2}, {0, 3, 5}},
      {{0}, {1, 2, 3, 4, 5}},
      {{5, 4, 3, 2, 1, 0}, {}},
      {{2, 5}, {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    EditorDocument doc = Numbered(6);
    SelectInOrder(doc, c.selected);
    ASSERT_TRUE(DeleteSelected(doc));
    EXPECT_EQ(HitPoints(doc), c.left);
    EXPECT_TRUE(doc.selection.empty() && doc.savedCopies.empty());
  }
  EditorDocument doc = Numbered(2);
  EXPECT_FALSE(DeleteSelected(doc));
  EXPECT_EQ(doc.map.objects.size(), 2u);
}

TEST(DocumentTest, CopyThenPasteTwicePutsTwoSetsAtTheOffsetAndSelectsTheSecond) {
  EditorDocument doc;
  doc.map.objects = {Box(10, 20, 30, 40, 0), Box(100, 5, 120, 25, 1), Box(50, 60, 70, 80, 2)};
  SelectInOrder(doc, {2, 0});
  ASSERT_TRUE(CopySelected(doc));
  EXPECT_EQ(doc.clipboard.objects.size(), 2u);
  EXPECT_EQ(int{doc.clipboard.objects[0].hp}, 0) << "copies in list order";
  EXPECT_EQ(doc.clipboard.primary, 0u);
  EXPECT_EQ(doc.clipboard.corner, (Point{10, 20}));
  ASSERT_TRUE(PasteOffset(doc));
  ASSERT_TRUE(PasteOffset(doc));
  ASSERT_EQ(doc.map.objects.size(), 7u);
  for (size_t first : {3u, 5u}) {
    EXPECT_EQ(ObjectRect(doc.map.objects[first]), (Rect{40, 50, 60, 70}));
    EXPECT_EQ(ObjectRect(doc.map.objects[first + 1]), (Rect{80, 90, 100, 110}));
  }
  EXPECT_EQ(doc.selection, (std::vector<size_t>{5, 6}));
  EXPECT_EQ(doc.primary, 5u);
  EXPECT_EQ(doc.savedCopies.size(), 2u);
}

TEST(DocumentTest, PasteAtTheClickPutsTheGroupsCornerThere) {
  EditorDocument doc;
  doc.map.objects = {Box(10, 20, 30, 40), Box(25, 15, 35, 60)};
  SelectInOrder(doc, {0, 1});
  CopySelected(doc);
  doc.clickPoint = {5, 6};
  ASSERT_TRUE(PasteAtClick(doc, {-100, 200}));
  EXPECT_EQ(ObjectRect(doc.map.objects[2]), (Rect{-95, 211, -75, 231}));
  EXPECT_EQ(ObjectRect(doc.map.objects[3]), (Rect{-80, 206, -70, 251}));
  EXPECT_EQ(doc.primary, 3u);
}

TEST(DocumentTest, PasteNeedsAClipboardWhichSurvivesANewMap) {
  EditorDocument doc;
  EXPECT_FALSE(PasteOffset(doc));
  EXPECT_FALSE(PasteAtClick(doc, {0, 0}));
  doc.map.objects = {Box(10, 20, 30, 40)};
  SelectInOrder(doc, {0});
  CopySelected(doc);
  doc.map = NewEditorMap();
  ClearSelection(doc);
  ASSERT_TRUE(PasteOffset(doc));
  EXPECT_EQ(ObjectRect(doc.map.objects[0]), (Rect{40, 50, 60, 70}));
}

TEST(DocumentTest, ToFrontAndToBackKeepRelativeOrders) {
  struct Case {
    bool front;
    std::vector<int> order;
    std::vector<size_t> selection;
    size_t primary;
  } cases[] = {
      {true, {0, 2, 4, 1, 3}, {3, 4}, 4},
      {false, {1, 3, 0, 2, 4}, {0, 1}, 1},
  };
  for (const Case& c : cases) {
    EditorDocument doc = Numbered(5);
    SelectInOrder(doc, {3, 1});
    doc.primary = 3;
    ASSERT_TRUE(c.front ? BringToFront(doc) : SendToBack(doc));
    EXPECT_EQ(HitPoints(doc), c.order);
    EXPECT_EQ(doc.selection, c.selection);
    EXPECT_EQ(doc.primary, c.primary) << "the primary follows its object";
    EXPECT_EQ(int{doc.map.objects[doc.primary].hp}, 3);
  }
}

TEST(DocumentTest, AlignMovesEveryOneToThePrimarysEdgeKeepingSizes) {
  struct Case {
    Side side;
    Rect other;
  } cases[] = {
      {Side::kLeft, {100, 300, 140, 330}},
      {Side::kRight, {160, 300, 200, 330}},
      {Side::kTop, {10, 50, 50, 80}},
      {Side::kBottom, {10, 120, 50, 150}},
  };
  for (const Case& c : cases) {
    EditorDocument doc;
    doc.map.objects = {Box(10, 300, 50, 330), Box(100, 50, 200, 150)};
    SelectInOrder(doc, {0, 1});
    ASSERT_TRUE(Align(doc, c.side));
    EXPECT_EQ(ObjectRect(doc.map.objects[0]), c.other);
    EXPECT_EQ(ObjectRect(doc.map.objects[1]), (Rect{100, 50, 200, 150})) << "the primary stays";
  }
  EditorDocument one;
  one.map.objects = {Box(10, 300, 50, 330)};
  SelectInOrder(one, {0});
  EXPECT_FALSE(Align(one, Side::kLeft));
}

TEST(DocumentTest, SameSizeCopiesThePrimarysWidthOrHeight) {
  struct Case {
    SizeParts parts;
    Rect other;
  } cases[] = {
      {SizeParts::kWidth, {10, 20, 110, 30}},
      {SizeParts::kHeight, {10, 20, 15, 220}},
      {SizeParts::kBoth, {10, 20, 110, 220}},
  };
  for (const Case& c : cases) {
    EditorDocument doc;
    doc.map.objects = {Box(10, 20, 15, 30), Box(-50, -50, 50, 150)};
    SelectInOrder(doc, {0, 1});
    ASSERT_TRUE(MakeSameSize(doc, c.parts));
    EXPECT_EQ(ObjectRect(doc.map.objects[0]), c.other);
  }
}

TEST(DocumentTest, SpaceEvenlySpacesTheKeyEdges) {
  struct Case {
    std::vector<int32_t> lefts;   // of objects 0, 1 ..., selected in this order
    std::vector<int32_t> spaced;  // of objects 0, 1 ...
  } cases[] = {
      {{0, 10, 100}, {0, 50, 100}},
      {{100, 0, 10}, {100, 0, 50}},
      // Among equal keys the one selected later comes first.
      {{0, 0, 0, 99}, {66, 33, 0, 99}},
      {{99, 0, 0, 0}, {99, 66, 33, 0}},
      {{-10, -10, -10}, {-10, -10, -10}},
  };
  for (const Case& c : cases) {
    EditorDocument doc;
    for (int32_t left : c.lefts) doc.map.objects.push_back(Box(left, 7, left + 3, 9));
    for (size_t i = 0; i < c.lefts.size(); ++i) Select(doc, i);
    doc.primary = 0;
    ASSERT_TRUE(SpaceEvenly(doc, Axis::kHorizontal));
    EXPECT_EQ(Lefts(doc), c.spaced);
    for (const MapObject& o : doc.map.objects) EXPECT_EQ(ObjectRect(o).Width(), 3) << "sizes stay";
  }
  EditorDocument two;
  two.map.objects = {Box(0, 0, 1, 1), Box(90, 0, 91, 1)};
  SelectInOrder(two, {0, 1});
  EXPECT_FALSE(SpaceEvenly(two, Axis::kHorizontal));
  EXPECT_EQ(Lefts(two), (std::vector<int32_t>{0, 90}));
}

TEST(DocumentTest, SpaceEvenlyVerticallyUsesTheTops) {
  EditorDocument doc;
  for (int32_t top : {0, 10, 100}) doc.map.objects.push_back(Box(5, top, 8, top + 20));
  SelectInOrder(doc, {0, 1, 2});
  ASSERT_TRUE(SpaceEvenly(doc, Axis::kVertical));
  EXPECT_EQ(ObjectRect(doc.map.objects[1]), (Rect{5, 50, 8, 70}));
}

TEST(DocumentTest, PictureSizeOnlyForLoadedPictures) {
  EditorDocument doc;
  doc.map.objects = {Box(10, 20, 11, 21), Box(30, 40, 31, 41)};
  doc.map.objects[0].picture = kTileFlag | 1;
  doc.map.objects[1].picture = 2;
  SelectInOrder(doc, {0, 1});
  ASSERT_TRUE(FitPictureSize(doc, {{8, 8}, {64, 32}}));
  EXPECT_EQ(ObjectRect(doc.map.objects[0]), (Rect{10, 20, 74, 52}));
  EXPECT_EQ(ObjectRect(doc.map.objects[1]), (Rect{30, 40, 31, 41})) << "picture 2 is not loaded";
}

TEST(DocumentTest, MoveAndResizeByAStep) {
  struct Case {
    bool resize;
    int32_t dx, dy;
    Rect result;
  } cases[] = {
      {false, -10, 0, {0, 20, 5, 30}},
      {false, 0, 1, {10, 21, 15, 31}},
      {true, -10, 0, {10, 20, 11, 30}},  // 5 wide, narrowed to 1
      {true, 10, -3, {10, 20, 25, 27}},
      {true, 0, -100, {10, 20, 15, 21}},
  };
  for (const Case& c : cases) {
    EditorDocument doc;
    doc.map.objects = {Box(10, 20, 15, 30)};
    SelectInOrder(doc, {0});
    ASSERT_TRUE(c.resize ? ResizeSelected(doc, c.dx, c.dy) : MoveSelected(doc, c.dx, c.dy));
    EXPECT_EQ(ObjectRect(doc.map.objects[0]), c.result);
  }
  EditorDocument none = Numbered(1);
  EXPECT_FALSE(MoveSelected(none, 1, 1));
  EXPECT_FALSE(ResizeSelected(none, 1, 1));
}

TEST(DocumentTest, EdgesFromAFileWrapAsThirtyTwoBitEdgesAndKeepTheSize) {
  EditorDocument doc;
  doc.map.objects = {Box(INT32_MAX - 5, INT32_MIN, INT32_MAX, INT32_MIN + 4)};
  SelectInOrder(doc, {0});
  ASSERT_TRUE(MoveSelected(doc, 10, -10));
  const MapObject& o = doc.map.objects[0];
  EXPECT_EQ(uint32_t(o.right) - uint32_t(o.left), 5u);
  EXPECT_EQ(uint32_t(o.bottom) - uint32_t(o.top), 4u);
  ASSERT_TRUE(ResizeSelected(doc, INT32_MAX, INT32_MAX));
  EXPECT_EQ(ObjectRect(o).right, 8) << "wrapped right edge plus the step";
  EXPECT_EQ(ObjectRect(o).bottom, INT32_MAX) << "a step past the largest edge stops there";
}

TEST(DocumentTest, DeselectingThePrimaryFallsBackToTheEntryBefore) {
  EditorDocument doc = Numbered(4);
  SelectInOrder(doc, {2, 0, 3});
  Select(doc, 0);
  EXPECT_EQ(doc.selection, (std::vector<size_t>{2, 0, 3})) << "each object at most once";
  EXPECT_EQ(doc.savedCopies.size(), 3u);
  Deselect(doc, 3);
  EXPECT_EQ(doc.primary, 0u);
  Deselect(doc, 1);  // not selected: nothing
  EXPECT_EQ(doc.selection, (std::vector<size_t>{2, 0}));
  doc.primary = 2;
  Deselect(doc, 2);
  EXPECT_EQ(doc.primary, 0u) << "the first entry when it was the first";
  Deselect(doc, 0);
  EXPECT_EQ(doc.primary, kNoObject);
}

}  // namespace
}  // namespace bkm::editor
