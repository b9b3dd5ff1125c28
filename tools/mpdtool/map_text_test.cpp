#include "tools/mpdtool/map_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bkm::maptools {
namespace {

MapData Tricky() {
  MapData map;
  map.SetName("edge");
  map.width = 500;
  map.height = 10000;
  map.objects.push_back({0, 1, 4 | kTileFlag, 0, 0, -5, -6, 7, 8});
  map.objects.push_back({9, 0, 0x7FFF, 2, 255, INT32_MIN, 0, INT32_MAX, 1});  // unknown kind, odd flags
  map.objects.push_back({6, 80, 9, 1, 3, 100, 100, 164, 164});
  return map;
}

MapData RoundTrip(const MapData& map) {
  MapData back;
  std::string error;
  EXPECT_TRUE(MapFromText(MapToText(map), back, error)) << error << "\n" << MapToText(map);
  return back;
}

TEST(MapText, EveryFieldComesBackByteForByte) {
  MapData map = Tricky();
  EXPECT_EQ(SerializeMapFile(RoundTrip(map)), SerializeMapFile(map));

  const std::string text = MapToText(map);
  EXPECT_NE(text.find(R"({"kind": "obstacle", "hp": 1, "picture": 4, "tile": true, "front": false, "team": 0, "rect": [-5, -6, 7, 8]})"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("kind": 9)"), std::string::npos);
  EXPECT_NE(text.find(R"("front": 2)"), std::string::npos);
  EXPECT_EQ(text.find("name_bytes"), std::string::npos);
}

TEST(MapText, NamesInShiftJisAndOddNameBytesSurvive) {
  MapData japanese;
  const std::string sjis = *Utf8ToShiftJis("\xE7\xA0\x82\xE6\xBC\xA0");  // two kanji, four bytes
  japanese.SetName(sjis.c_str());
  const std::string text = MapToText(japanese);
  EXPECT_NE(text.find("\"name\": \"\xE7\xA0\x82\xE6\xBC\xA0\""), std::string::npos) << text;
  EXPECT_EQ(RoundTrip(japanese).Name(), sjis);

  // Bytes after the terminator, and a name with no terminator at all.
  MapData tail;
  std::memcpy(tail.name, "ab\0xyz", 6);
  MapData full;
  std::memset(full.name, 'q', sizeof full.name);
  for (const MapData& map : {tail, full}) {
    EXPECT_NE(MapToText(map).find("name_bytes"), std::string::npos);
    EXPECT_EQ(SerializeMapFile(RoundTrip(map)), SerializeMapFile(map));
  }
}

TEST(MapText, HandWrittenSourcesMayLeaveOutDefaultsAndCarryComments) {
  const char* text = R"({
    // a one-object test map
    "name": "hand", "width": 800, "height": 600,
    "objects": [ {"kind": "team base", "picture": 9, "rect": [1, 2, 3, 4]} ]
  })";
  MapData map;
  std::string error;
  ASSERT_TRUE(MapFromText(text, map, error)) << error;
  ASSERT_EQ(map.objects.size(), 1u);
  const MapObject& o = map.objects[0];
  EXPECT_EQ(o.kind, 6);
  EXPECT_EQ(o.hp, 1);
  EXPECT_EQ(o.picture, 9);
  EXPECT_EQ(o.front, 0);
  EXPECT_EQ(o.team, 0);
  EXPECT_EQ(int32_t{o.bottom}, 4);
}

TEST(MapText, SaysWhatIsWrongAndKeepsTheMap) {
  const std::string head = R"({"name": "m", "width": 500, "height": 500, "objects": [)";
  auto with = [&](const std::string& object) { return head + object + "]}"; };
  const std::string ok = R"("kind": "obstacle", "picture": 4, "rect": [0, 0, 10, 10])";
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"{", "not valid JSON"},
      {"[]", "the map must be a JSON object"},
      {R"({"name": "m", "width": 500, "height": 500, "objects": [], "colour": 1})", "unknown field \"colour\""},
      {R"({"name": "m", "width": 500, "objects": []})", "\"height\" is missing"},
      {R"({"name": "abcdefghijk", "width": 500, "height": 500, "objects": []})",
       "\"name\" is 11 bytes in Shift-JIS, at most 10 fit"},
      {R"({"name_bytes": "00", "width": 500, "height": 500, "objects": []})", "\"name_bytes\" must be 22 hex digits"},
      {R"({"name": "m", "width": 5000000000, "height": 500, "objects": []})",
       "\"width\" is 5000000000, must be -2147483648 to 2147483647"},
      {with("{" + ok + "}, {" + ok + R"(, "hp": 300})"), "object 1: \"hp\" is 300, must be 0 to 255"},
      {with(R"({"kind": "wall", "picture": 4, "rect": [0, 0, 1, 1]})"), "object 0: unknown kind \"wall\""},
      {with(R"({"kind": "obstacle", "picture": 32768, "rect": [0, 0, 1, 1]})"),
       "object 0: \"picture\" is 32768, must be 0 to 32767"},
      {with(R"({"kind": "obstacle", "picture": 4, "rect": [0, 0, 1]})"),
       "object 0: \"rect\" must be [left, top, right, bottom]"},
      {with(R"({"kind": "obstacle", "picture": 4})"), "object 0: \"rect\" is missing"},
      {with(R"({"kind": "obstacle", "picture": 4.5, "rect": [0, 0, 1, 1]})"), "object 0: \"picture\" must be a whole number"},
      {with(R"({"kind": "obstacle", "picture": 4, "tile": 1, "rect": [0, 0, 1, 1]})"), "object 0: \"tile\" must be true or false"},
  };
  for (const Case& c : cases) {
    MapData map = Tricky();
    std::string error;
    EXPECT_FALSE(MapFromText(c.text, map, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(SerializeMapFile(map), SerializeMapFile(Tricky())) << c.text;
  }
}

}  // namespace
}  // namespace bkm::maptools
