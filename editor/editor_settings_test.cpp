// The settings kept beside the editor (the recent maps and the grid) and the
// status line's text.
#include "editor/editor_settings.h"

#include <gtest/gtest.h>

#include "common/testing/map_fixtures.h"
#include "editor/status_line.h"

namespace bkm::editor {
namespace {

using Paths = std::vector<std::string>;

TEST(EditorSettingsTest, TheRecentListKeepsFourNewestFirstEachOnce) {
  EditorSettings s;
  for (const char* p : {"a.mpd", "b.mpd", "c.mpd", "d.mpd", "e.mpd"}) AddRecentFile(s, p);
  EXPECT_EQ(s.recentFiles, (Paths{"e.mpd", "d.mpd", "c.mpd", "b.mpd"}));
  AddRecentFile(s, "C.MPD");
  EXPECT_EQ(s.recentFiles, (Paths{"C.MPD", "e.mpd", "d.mpd", "b.mpd"})) << "the same file in other letters";
  AddRecentFile(s, "");
  AddRecentFile(s, std::string(EditorSettings::kMaxPathBytes + 1, 'x'));
  RemoveRecentFile(s, "E.mpd");
  EXPECT_EQ(s.recentFiles, (Paths{"C.MPD", "d.mpd", "b.mpd"}));
}

TEST(EditorSettingsTest, WhatIsWrittenReadsBackAndAnyTextReadsAsSomething) {
  EditorSettings s;
  s.grid = {true, 25};
  AddRecentFile(s, "C:\\maps\\old.mpd");
  AddRecentFile(s, "C:\\\xE5\x9C\xB0\xE5\x9B\xB3\\new map.mpd");  // a folder of Japanese letters, UTF-8
  EXPECT_EQ(ParseEditorSettings(SerializeEditorSettings(s)), s);

  const EditorSettings read = ParseEditorSettings(
      "junk\n[Editor]\r\nGridSize=9000\nGrid=x\nRecent3=c.mpd\nRecent1=a.mpd\nRecent9=z.mpd\nRecent2=A.MPD\n=\n");
  EXPECT_EQ(read.grid.size, Grid::kMaxSize);
  EXPECT_FALSE(read.grid.on);
  EXPECT_EQ(read.recentFiles, (Paths{"a.mpd", "c.mpd"})) << "in order, each once, only four";
  EXPECT_EQ(ParseEditorSettings("GridSize=-3").grid.size, Grid::kMinSize);
  EXPECT_EQ(ParseEditorSettings(""), EditorSettings{});
}

TEST(StatusLineTest, ShowsThePointerTheSelectionAroundItsObjectsTheZoomAndTheGrid) {
  EditorDocument doc;
  doc.map.objects = {bkm::testing::ObjectOver(ObjectKind::kObstacle, {10, 20, 60, 50}, 1, 0, 4),
                     bkm::testing::ObjectOver(ObjectKind::kObstacle, {100, -5, 130, 40}, 1, 0, 4)};
  EXPECT_EQ(StatusText(doc, std::nullopt, 100, {}), "X - Y - | 選択なし | 100%");
  Select(doc, 0);
  EXPECT_EQ(StatusText(doc, Point{-7, 420}, 200, {}), "X -7 Y 420 | 選択 1: (10, 20) 50×30 | 200%");
  Select(doc, 1);
  EXPECT_EQ(StatusText(doc, Point{0, 0}, 25, {true, 50}), "X 0 Y 0 | 選択 2: (10, -5) 120×55 | 25% | グリッド 50");
}

}  // namespace
}  // namespace bkm::editor
