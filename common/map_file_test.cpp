#include "common/map_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/bytes.h"
#include "common/file_bytes.h"

namespace bkm {
namespace {

MapData SampleMap() {
  MapData map;
  map.SetName("arena");
  map.width = 1500;
  map.height = 1200;
  map.objects.push_back({0, 1, 7, 0, 0, 10, 20, 110, 60});
  map.objects.push_back({6, 200, 0x8003, 1, 255, -5, -6, 7, 8});
  return map;
}

std::vector<uint8_t> FileBytes(uint32_t announced, size_t objects, uint32_t check) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  w.Text("m", 11);
  w.I32(500);
  w.I32(600);
  w.U32(announced);
  b.resize(b.size() + 22 * objects, 0x11);
  w.U32(check);
  return b;
}

TEST(MapFile, SerializedLayoutIsByteExact) {
  std::vector<uint8_t> bytes = SerializeMapFile(SampleMap());
  ASSERT_EQ(bytes.size(), 27u + 22u * 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data())), "arena");
  // width 1500 = 0x05DC little-endian at offset 11, count 2 at 19
  EXPECT_EQ(bytes[11], 0xDC);
  EXPECT_EQ(bytes[12], 0x05);
  EXPECT_EQ(bytes[19], 2);
  // second object: kind 6 at 23+22, picture word 0x8003 at +2
  EXPECT_EQ(bytes[45], 6);
  EXPECT_EQ(bytes[47], 0x03);
  EXPECT_EQ(bytes[48], 0x80);
  EXPECT_EQ(bytes[bytes.size() - 1], 0);
}

TEST(MapFile, ParseAcceptsOnlyWellFormedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool accepted;
  };
  std::vector<uint8_t> one_long = FileBytes(1, 1, 0);
  one_long.push_back(0);
  std::vector<uint8_t> one_short = FileBytes(1, 1, 0);
  one_short.pop_back();
  const Case cases[] = {
      {"empty map of exactly 27 bytes", FileBytes(0, 0, 0), true},
      {"three objects", FileBytes(3, 3, 0), true},
      {"count says more than the size holds", FileBytes(4, 3, 0), false},
      {"count says fewer", FileBytes(2, 3, 0), false},
      {"check word not zero", FileBytes(3, 3, 0x01000000), false},
      {"one byte too long", one_long, false},
      {"one byte too short", one_short, false},
      {"shorter than a head", std::vector<uint8_t>(26, 0), false},
      {"nothing at all", {}, false},
  };
  for (const Case& c : cases) {
    MapData map;
    EXPECT_EQ(ParseMapFile(c.bytes, map), c.accepted) << c.what;
  }
}

TEST(MapFile, FailedLoadLeavesTheMapUntouched) {
  MapData map = SampleMap();
  std::vector<uint8_t> before = SerializeMapFile(map);
  EXPECT_FALSE(ParseMapFile(FileBytes(9, 3, 0), map));
  EXPECT_FALSE(ParseMapFile(FileBytes(3, 3, 5), map));
  EXPECT_EQ(LoadMapFile("no/such/file.mpd", map), 0);
  EXPECT_EQ(SerializeMapFile(map), before);
}

// A map file of the given size, all zero but for its object count: sparse on
// the disk, so a size far beyond memory costs nothing.
std::filesystem::path SparseMapFile(const char* name, uint64_t size, uint32_t announced) {
  const auto path = std::filesystem::temp_directory_path() / name;
  std::vector<uint8_t> head(kMapHeadBytes, 0);
  PutU32(head.data() + 19, announced);
  EXPECT_TRUE(WriteWholeFile(path.string().c_str(), head));
  std::filesystem::resize_file(path, size);
  return path;
}

TEST(MapFile, AFileLargerThanAnyMapIsRefusedBeforeItIsRead) {
  const uint64_t largest = kMapHeadBytes + kMaxMapObjects * sizeof(MapObject) + kMapTailBytes;
  EXPECT_EQ(largest, kMaxMapFileBytes);
  struct Case {
    const char* name;
    uint64_t size;
    uint32_t announced;
    int loads;
  } cases[] = {
      {"bkm_map_terabyte.mpd", uint64_t{1} << 40, 0, 0},
      {"bkm_map_largest.mpd", largest, kMaxMapObjects, 1},
      {"bkm_map_one_more.mpd", largest + sizeof(MapObject), kMaxMapObjects + 1, 0},
  };
  for (const Case& c : cases) {
    const auto path = SparseMapFile(c.name, c.size, c.announced);
    MapData map = SampleMap();
    const std::vector<uint8_t> before = SerializeMapFile(map);
    EXPECT_EQ(LoadMapFile(path.string().c_str(), map), c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(map.objects.size(), kMaxMapObjects);
    } else {
      EXPECT_EQ(SerializeMapFile(map), before) << c.name;
    }
    std::filesystem::remove(path);
  }
  std::vector<uint8_t> bytes{1, 2, 3};
  const auto small = SparseMapFile("bkm_small_file", 100, 0);
  EXPECT_FALSE(ReadWholeFile(small.string().c_str(), bytes, 99));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3})) << "a refused file leaves the buffer";
  EXPECT_TRUE(ReadWholeFile(small.string().c_str(), bytes, 100));
  EXPECT_EQ(bytes.size(), 100u);
  std::filesystem::remove(small);
}

TEST(MapFile, SaveAndLoadRoundTripThroughARealFile) {
  auto path = std::filesystem::temp_directory_path() / "bkm_map_roundtrip.mpd";
  MapData original = SampleMap();
  ASSERT_EQ(SaveMapFile(path.string().c_str(), original), 1);
  MapData loaded = EmptyMap();
  ASSERT_EQ(LoadMapFile(path.string().c_str(), loaded), 1);
  EXPECT_EQ(SerializeMapFile(loaded), SerializeMapFile(original));
  EXPECT_EQ(loaded.Name(), "arena");
  ASSERT_EQ(loaded.objects.size(), 2u);
  EXPECT_EQ(loaded.objects[1].PictureNumber(), 3);
  EXPECT_TRUE(loaded.objects[1].Tiled());
  std::filesystem::remove(path);
}

TEST(MapFile, NameWithoutTerminatorIsStillShownTerminated) {
  std::vector<uint8_t> b = FileBytes(0, 0, 0);
  for (int i = 0; i < 11; ++i) b[i] = 'A' + i;
  MapData map;
  ASSERT_TRUE(ParseMapFile(b, map));
  EXPECT_EQ(map.Name(), "ABCDEFGHIJK");
  EXPECT_EQ(EmptyMap().Name(), "init_map");
  EXPECT_EQ(EmptyMap().width, 500);
}

}  // namespace
}  // namespace bkm
