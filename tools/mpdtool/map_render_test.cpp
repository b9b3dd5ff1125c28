// Maps drawn to pictures as the game draws them: BMP files read by the
// loader's rules, the floor tiled from the map's corner, pictures through
// their masks, tiles cut to their objects, the layers and what they leave out.
#include "tools/mpdtool/map_render.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "common/file_bytes.h"
#include "common/picture_rules.h"
#include "common/testing/map_fixtures.h"
#include "tools/mpdtool/png_file.h"

namespace bkm::maptools {
namespace {

using bkm::testing::MapOf;
using bkm::testing::ObjectOver;
using Bytes = std::vector<uint8_t>;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kBlue{0, 0, 200};

// A BMP file of `bits` per pixel, bottom-up for a positive height; `value`
// gives each pixel's palette index, or its 16, 24 or 32 bits.
Bytes Bmp(int32_t width, int32_t height, int bits, const std::vector<Rgb>& palette,
          const std::function<uint32_t(int32_t x, int32_t y)>& value) {
  const uint32_t stride = ((uint32_t(width) * bits + 31) / 32) * 4;
  const uint32_t offset = 14 + 40 + 4 * uint32_t(palette.size());
  Bytes file;
  ByteWriter w(file);
  w.U8('B');
  w.U8('M');
  w.U32(offset + stride * uint32_t(std::abs(height)));
  w.U32(0);
  w.U32(offset);
  w.U32(40);
  w.I32(width);
  w.I32(height);
  w.U16(1);
  w.U16(uint16_t(bits));
  w.U32(0);
  w.U32(0);
  w.U32(0);
  w.U32(0);
  w.U32(uint32_t(palette.size()));
  w.U32(0);
  for (Rgb c : palette) {
    w.U8(c.b);
    w.U8(c.g);
    w.U8(c.r);
    w.U8(0);
  }
  for (int32_t row = 0; row < std::abs(height); ++row) {
    const int32_t y = height > 0 ? std::abs(height) - 1 - row : row;
    Bytes line(stride, 0);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = value(x, y);
      if (bits >= 16) {
        for (int k = 0; k < bits / 8; ++k) line[size_t(x) * (bits / 8) + k] = uint8_t(v >> (8 * k));
      } else {
        const size_t bit = size_t(x) * bits;
        line[bit / 8] |= uint8_t(v << (8 - bits - bit % 8));
      }
    }
    w.Bytes(line.data(), line.size());
  }
  return file;
}

uint32_t Bgr(Rgb c) { return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16; }

RgbImage Solid(int32_t w, int32_t h, Rgb c) { return RgbImage(w, h, c); }

// Opaque `colour` in the w x h picture's rectangle `opaque`, transparent
// around it, with its mask.
Picture Masked(int32_t w, int32_t h, Rect opaque, Rgb colour) {
  Picture p{RgbImage(w, h), RgbImage(w, h, kWhite)};
  for (int32_t y = opaque.top; y < opaque.bottom; ++y)
    for (int32_t x = opaque.left; x < opaque.right; ++x) {
      p.picture.At(x, y) = colour;
      p.mask.At(x, y) = kBlack;
    }
  return p;
}

TEST(DecodeBmpTest, ReadsEveryDepthTheLoaderReadsTopDownAndBottomUp) {
  const std::vector<Rgb> two{kBlack, kRed}, sixteen(16, kBlue), many{kWhite, kRed, kBlue};
  struct Case {
    int bits;
    int32_t height;  // negative: top-down
    std::vector<Rgb> palette;
    std::function<uint32_t(int32_t, int32_t)> value;
    std::function<Rgb(int32_t, int32_t)> expected;
  } cases[] = {
      {24, 3, {}, [](int32_t x, int32_t) { return Bgr({uint8_t(x), 7, 9}); }, [](int32_t x, int32_t) { return Rgb{uint8_t(x), 7, 9}; }},
      {32, -3, {}, [](int32_t, int32_t y) { return Bgr({1, uint8_t(y), 3}); }, [](int32_t, int32_t y) { return Rgb{1, uint8_t(y), 3}; }},
      {1, 3, two, [](int32_t x, int32_t) { return uint32_t(x % 2); }, [](int32_t x, int32_t) { return x % 2 ? kRed : kBlack; }},
      {4, -3, sixteen, [](int32_t, int32_t) { return 15u; }, [](int32_t, int32_t) { return kBlue; }},
      {8, 3, many, [](int32_t x, int32_t y) { return uint32_t((x + y) % 3); },
       [&](int32_t x, int32_t y) { return many[size_t((x + y) % 3)]; }},
      {16, 3, {}, [](int32_t, int32_t) { return 31u << 10; }, [](int32_t, int32_t) { return Rgb{255, 0, 0}; }},
  };
  for (const Case& c : cases) {
    RgbImage image;
    std::string error;
    ASSERT_TRUE(DecodeBmp(Bmp(5, c.height, c.bits, c.palette, c.value), image, &error)) << c.bits << ": " << error;
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) ASSERT_EQ(image.At(x, y), c.expected(x, y)) << c.bits << " bits at " << x << "," << y;
  }
}

TEST(DecodeBmpTest, RefusesWhatIsNoPicture) {
  RgbImage image;
  Bytes cut = Bmp(4, 4, 24, {}, [](int32_t, int32_t) { return 0u; });
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(DecodeBmp(cut, image));
  Bytes palette = Bmp(4, 4, 8, std::vector<Rgb>(3), [](int32_t, int32_t) { return 0u; });
  PutU32(palette.data() + 14 + 32, 200000);  // a colour table larger than the file
  EXPECT_FALSE(DecodeBmp(palette, image));
  EXPECT_FALSE(DecodeBmp(Bytes{'B', 'M'}, image));
  EXPECT_EQ(image.width, 0) << "nothing read";
}

TEST(LoadObjectPicturesTest, TheRunEndsAtTheFirstPictureThatDoesNotLoadOrIsTooLarge) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mpdtool_pictures_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder / "PIC");
  std::filesystem::create_directories(folder / "MASK");
  const auto write = [&](const char* name, int32_t width) {
    ASSERT_TRUE(WriteWholeFile((folder / name).string().c_str(), Bmp(width, 1, 24, {}, [](int32_t, int32_t) { return 0x102030u; })));
  };
  write("PIC/0.bmp", 4);
  write("MASK/0.bmp", 4);
  write("PIC/1.bmp", 3);
  write("PIC/2.bmp", kMaxPictureSide + 1);
  write("PIC/3.bmp", 4);
  const std::vector<Picture> pictures = LoadObjectPictures(folder.string());
  std::filesystem::remove_all(folder);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_TRUE(pictures[0].HasMask());
  EXPECT_FALSE(pictures[1].HasMask());
  EXPECT_EQ(pictures[1].picture.width, 3);
  EXPECT_EQ(pictures[1].picture.At(0, 0), (Rgb{0x10, 0x20, 0x30}));
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 4 x 2 floor whose pixels tell where in the tile they are.
    Picture floor{RgbImage(4, 2), {}};
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x) floor.picture.At(x, y) = {uint8_t(10 + x), uint8_t(20 + y), 30};
    pictures.push_back(floor);
    pictures.push_back({Solid(2, 2, {1, 1, 1}), {}});
    pictures.push_back(Masked(4, 4, {1, 1, 3, 3}, kRed));  // 2: red centre, transparent edge
    pictures.push_back({Solid(3, 2, kBlue), {}});          // 3: opaque
  }
  RgbImage Render(const MapData& map, RenderOptions options = {}) {
    RgbImage image;
    EXPECT_TRUE(RenderMap(map, pictures, options, image));
    return image;
  }
  static Rgb Floor(int32_t x, int32_t y) { return {uint8_t(10 + x % 4), uint8_t(20 + y % 2), 30}; }

  std::vector<Picture> pictures;
};

TEST_F(RenderTest, TheFloorIsTiledFromTheMapsCorner) {
  const RgbImage image = Render(MapOf(11, 5));
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 11; ++x) ASSERT_EQ(image.At(x, y), Floor(x, y)) << x << "," << y;
}

TEST_F(RenderTest, APictureIsCentredThroughItsMaskAndATileIsCutToItsObject) {
  const RgbImage image = Render(MapOf(20, 12, {ObjectOver(ObjectKind::kObstacle, {2, 2, 9, 8}, 1, 0, 2),
                                               ObjectOver(ObjectKind::kTerrain, {10, 3, 17, 5}, 1, 0, kTileFlag | 3)}));
  // Picture 2 (4 x 4) centred in 7 x 6: at (3, 3); its red centre at (4, 4)-(6, 6).
  EXPECT_EQ(image.At(4, 4), kRed);
  EXPECT_EQ(image.At(5, 5), kRed);
  EXPECT_EQ(image.At(3, 3), Floor(3, 3)) << "transparent through the mask";
  EXPECT_EQ(image.At(6, 6), Floor(6, 6));
  // Picture 3 tiled over 7 x 2: two whole copies and a 1-pixel strip, nothing beyond.
  for (int32_t x = 10; x < 17; ++x) EXPECT_EQ(image.At(x, 3), kBlue) << x;
  EXPECT_EQ(image.At(17, 3), Floor(17, 3));
  EXPECT_EQ(image.At(12, 5), Floor(12, 5));
}

TEST_F(RenderTest, AMissingPictureIsAWhiteBoxWithABlackFrame) {
  const RgbImage image = Render(MapOf(12, 12, {ObjectOver(ObjectKind::kObstacle, {2, 3, 8, 9}, 1, 0, 40)}));
  EXPECT_EQ(image.At(2, 3), kBlack);
  EXPECT_EQ(image.At(7, 8), kBlack);
  EXPECT_EQ(image.At(4, 3), kBlack);
  EXPECT_EQ(image.At(3, 4), kWhite);
  EXPECT_EQ(image.At(6, 7), kWhite);
  EXPECT_EQ(image.At(8, 9), Floor(8, 9));
}

TEST_F(RenderTest, LayersAndWhatTheGameLeavesOut) {
  const MapData map = MapOf(
      30, 10, {ObjectOver(ObjectKind::kObstacle, {0, 0, 6, 6}, 1, 0, kTileFlag | 3, 1),  // front, first in the list
               ObjectOver(ObjectKind::kObstacle, {0, 0, 6, 6}, 1, 0, 40),              // behind, later
               ObjectOver(ObjectKind::kTeamArea, {8, 0, 12, 4}, 1, 0, 40),
               ObjectOver(ObjectKind::kDestructible, {14, 0, 18, 4}, 0, 0, 40),
               ObjectOver(ObjectKind::kTeamBase, {20, 0, 24, 4}, 50, kNoTeam, 40),
               ObjectOver(ObjectKind::kTeamBase, {25, 0, 29, 4}, 50, 0, 40)});
  const RgbImage game = Render(map);
  EXPECT_EQ(game.At(2, 2), kBlue) << "the front layer over the one behind";
  EXPECT_EQ(game.At(10, 2), Floor(10, 2)) << "team areas are not drawn";
  EXPECT_EQ(game.At(16, 2), Floor(16, 2)) << "a destroyed obstacle";
  EXPECT_EQ(game.At(22, 2), Floor(22, 2)) << "a base of no team";
  EXPECT_EQ(game.At(27, 2), kWhite);
  const RgbImage editor = Render(map, {true});
  EXPECT_EQ(editor.At(10, 2), kWhite) << "as the editor shows them";
}

TEST_F(RenderTest, MapsWithoutAreaOrTooLargeAreRefused) {
  RgbImage image;
  std::string error;
  EXPECT_FALSE(RenderMap(MapOf(0, 500), pictures, {}, image, &error));
  EXPECT_FALSE(RenderMap(MapOf(500, -1), pictures, {}, image, &error));
  EXPECT_FALSE(RenderMap(MapOf(INT32_MAX, INT32_MAX), pictures, {}, image, &error));
  EXPECT_EQ(error, "the map is too large to draw");
}

TEST_F(RenderTest, WithoutTwoPicturesNoFloorIsDrawn) {
  pictures.resize(1);
  const RgbImage image = Render(MapOf(6, 6, {ObjectOver(ObjectKind::kObstacle, {1, 1, 5, 5}, 1, 0, 0)}));
  EXPECT_EQ(image.At(5, 5), kBlack);
  EXPECT_EQ(image.At(1, 1), kBlack);
  EXPECT_EQ(image.At(1, 2), Floor(0, 0)) << "picture 0 (4 x 2), centred in its 4 x 4 object";
}

TEST(PngTest, HeaderChunksAndAnEmptyStream) {
  EXPECT_EQ(Deflate({}), (Bytes{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
  const Bytes png = EncodePng(RgbImage(3, 2, kRed));
  ASSERT_GE(png.size(), 8u + 25 + 12);
  EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  EXPECT_EQ(Bytes(png.begin() + 12, png.begin() + 16), (Bytes{'I', 'H', 'D', 'R'}));
  EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 29), (Bytes{0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0}));
  EXPECT_EQ(Bytes(png.end() - 12, png.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

}  // namespace
}  // namespace bkm::maptools
