#include "tools/mpdtool/map_check.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bkm::maptools {
namespace {

MapObject Make(ObjectKind kind, int32_t l, int32_t t, int32_t r, int32_t b) {
  return {static_cast<uint8_t>(kind), 1, 9, 0, 0, l, t, r, b};
}

MapData TwoCamps() {
  MapData map;
  map.SetName("camps");
  map.width = 1000;
  map.height = 1000;
  map.objects.push_back(Make(ObjectKind::kTeamArea, 0, 0, 300, 300));
  map.objects.push_back(Make(ObjectKind::kTeamArea, 700, 700, 1000, 1000));
  map.objects.push_back(Make(ObjectKind::kTeamBase, 50, 50, 114, 114));
  map.objects.push_back(Make(ObjectKind::kTeamBase, 850, 850, 914, 914));
  return map;
}

std::string Texts(const std::vector<Finding>& findings) {
  std::string s;
  for (const Finding& f : findings) s += (f.severity == Severity::kError ? "error: " : "warning: ") + f.text + "\n";
  return s;
}

TEST(MapCheck, FileBytesBreakTheLoaderRulesInOrder) {
  MapData two = TwoCamps();
  std::vector<uint8_t> good = SerializeMapFile(two);
  EXPECT_TRUE(CheckMapFileBytes(good).empty());

  std::vector<uint8_t> longer = good, count = good, check = good;
  longer.push_back(0);
  count[19] = 3;
  check.back() = 1;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  };
  const std::vector<Case> cases = {
      {std::vector<uint8_t>(26), "the file is 26 bytes; a map file has at least 27"},
      {longer, "the file is 116 bytes, which is not 27 + 22 x N: 89 bytes of objects is not a whole number of 22-byte records"},
      {count, "the object count says 3 but the file holds 4 object records"},
      {check, "the check word (the last 4 bytes) is 16777216, it must be 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(CheckMapFileBytes(c.bytes)), std::string("error: ") + c.text + "\n");
}

TEST(MapCheck, AGoodTwoTeamMapHasNoFindings) {
  EXPECT_EQ(Texts(CheckMap(TwoCamps(), {20})), "");
}

TEST(MapCheck, EditorRulesAreErrorsAndOddValuesWarnings) {
  MapData map = TwoCamps();
  std::memset(map.name, 'x', sizeof map.name);
  map.width = 10001;
  map.height = 10001;
  MapObject odd = Make(ObjectKind::kObstacle, 10, 10, 10, 20);
  odd.kind = 7;
  odd.hp = 0;
  odd.front = 2;
  odd.team = 4;
  odd.picture = 25;
  map.objects.push_back(odd);
  map.objects.push_back(Make(ObjectKind::kTerrain, 10001, 0, 11000, 10));
  EXPECT_EQ(Texts(CheckMap(map, {20})),
            "error: name: its 11 bytes hold no terminator (at most 10 characters fit)\n"
            "error: width is 10001, the editor keeps it between 500 and 10000\n"
            "error: height is 10001, the editor keeps it between 500 and 10000\n"
            "error: object 4: kind 7 is not one of 0 to 6 (the game treats it as an obstacle)\n"
            "error: object 4: hit points 0; the editor stores 1 to 255 (a destructible or base starts destroyed)\n"
            "error: object 4: rectangle (10, 10)-(10, 20) is empty (left must be below right, top below bottom)\n"
            "warning: object 4: front flag is 2, the editor writes 0 or 1\n"
            "warning: object 4: team is 4, the editor writes 0 (battle start sets it anyway)\n"
            "warning: object 4: picture 25 does not exist (only 0 to 19): it is drawn as a white box\n"
            "warning: object 5: rectangle (10001, 0)-(11000, 10) lies wholly outside the map\n");
  EXPECT_TRUE(HasErrors(CheckMap(map)));
}

TEST(MapCheck, TeamCampsMustGiveEveryTeamItsOwnArea) {
  MapData crossed = TwoCamps();
  // The second area moved onto the first base: both areas take base 0's team.
  crossed.objects[1] = Make(ObjectKind::kTeamArea, 0, 0, 200, 200);
  EXPECT_EQ(Texts(CheckMap(crossed)),
            "warning: in a battle of 2 teams, team areas 0 and 1 both overlap team base 0 (object 2) first: one team gets "
            "two areas, another none\n");

  MapData lonely = TwoCamps();
  lonely.objects[1] = Make(ObjectKind::kTeamArea, 400, 400, 420, 600);
  EXPECT_EQ(Texts(CheckMap(lonely)),
            "warning: object 1: team area (400, 400)-(420, 600) is smaller than a tank (30 x 30)\n"
            "warning: in a battle of 2 teams, team area 1 (object 1) overlaps none of the first 2 team bases: it is no "
            "team's start area\n");

  MapData extra = TwoCamps();
  extra.objects.push_back(Make(ObjectKind::kTeamBase, 500, 500, 564, 564));
  EXPECT_EQ(Texts(CheckMap(extra)),
            "warning: 3 team bases and 2 team areas: bases and areas are used only in battles of up to 2 teams\n");
  EXPECT_FALSE(HasErrors(CheckMap(extra)));
}

}  // namespace
}  // namespace bkm::maptools
