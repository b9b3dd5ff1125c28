#include "common/picture_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/bytes.h"

namespace bkm {
namespace {

TEST(PictureRules, PathsFollowTheLoaderNames) {
  EXPECT_EQ(ObjectPicturePath(0), "PIC\\0.bmp");
  EXPECT_EQ(MaskPath(PictureKind::kObject, 12), "MASK\\12.bmp");
  EXPECT_EQ(PicturePath(PictureKind::kTankBody, 3), "PIC\\body_3.bmp");
  EXPECT_EQ(MaskPath(PictureKind::kTankBarrel, 0), "MASK\\barrel_0.bmp");
}

TEST(PictureRules, ObjectPicturesEndAtTheFirstGapAndNeverLookFurther) {
  const std::set<int> present = {0, 1, 3};
  std::vector<int> asked;
  int count = CountPictureRun([&](int n) {
    asked.push_back(n);
    return present.count(n) > 0;
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(CountPictureRun([](int) { return false; }), 0);
}

TEST(PictureRules, ABodyWithoutItsBarrelEndsTheTankTypes) {
  // Bodies 0 to 3 exist, barrel 2 is missing: types 0 and 1.
  auto load = [](PictureKind kind, int n) { return n < 4 && !(kind == PictureKind::kTankBarrel && n == 2); };
  EXPECT_EQ(CountTankTypes(load), 2);
  EXPECT_EQ(CountTankTypes([](PictureKind kind, int) { return kind == PictureKind::kTankBody; }), 0);
}

struct Header {
  const char* signature = "BM";
  uint32_t offset = 54;
  uint32_t info_bytes = 40;
  int32_t width = 2;
  int32_t height = 2;
  uint16_t planes = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  size_t pixel_bytes = 16;  // two rows of 2 pixels, each padded to 8 bytes
};

std::vector<uint8_t> Bmp(const Header& h) {
  std::vector<uint8_t> b;
  ByteWriter w(b);
  w.Bytes(h.signature, 2);
  w.U32(static_cast<uint32_t>(54 + h.pixel_bytes));
  w.U32(0);
  w.U32(h.offset);
  w.U32(h.info_bytes);
  w.I32(h.width);
  w.I32(h.height);
  w.U16(h.planes);
  w.U16(h.bits);
  w.U32(h.compression);
  b.resize(54 + h.pixel_bytes, 0);
  return b;
}

TEST(PictureRules, ReadsTheSizeOfAnUncompressedBmp) {
  BmpInfo info;
  ASSERT_TRUE(ReadBmpInfo(Bmp({}), info));
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_TRUE(info.bottom_up);
  EXPECT_EQ(info.bits_per_pixel, 24);

  Header top_down;
  top_down.height = -2;
  ASSERT_TRUE(ReadBmpInfo(Bmp(top_down), info));
  EXPECT_EQ(info.height, 2);
  EXPECT_FALSE(info.bottom_up);
}

TEST(PictureRules, RejectsBrokenHeadersSayingWhy) {
  struct Case {
    const char* name;
    Header header;
    const char* error;
  };
  std::vector<Case> cases;
  auto with = [](auto change) {
    Header h;
    change(h);
    return h;
  };
  cases.push_back({"signature", with([](Header& h) { h.signature = "MB"; }), "no \"BM\" signature"});
  cases.push_back({"core header", with([](Header& h) { h.info_bytes = 12; }), "information header shorter than 40 bytes"});
  cases.push_back({"width", with([](Header& h) { h.width = 0; }), "width not positive"});
  cases.push_back({"height", with([](Header& h) { h.height = 0; }), "height zero"});
  cases.push_back({"planes", with([](Header& h) { h.planes = 2; }), "plane count not 1"});
  cases.push_back({"bits", with([](Header& h) { h.bits = 12; }), "unsupported bits per pixel"});
  cases.push_back({"compression", with([](Header& h) { h.compression = 1; }), "compressed pixels"});
  cases.push_back({"offset", with([](Header& h) { h.offset = 20; }), "pixels overlap the headers"});
  cases.push_back({"short rows", with([](Header& h) { h.pixel_bytes = 15; }), "pixel rows run past the end of the file"});
  for (const Case& c : cases) {
    BmpInfo info;
    std::string error;
    EXPECT_FALSE(ReadBmpInfo(Bmp(c.header), info, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  BmpInfo info;
  std::vector<uint8_t> cut = Bmp({});
  cut.resize(30);
  EXPECT_FALSE(ReadBmpInfo(cut, info));
}

TEST(PictureRules, PicturesUpToTheLongestSideAreAllowed) {
  EXPECT_TRUE(PictureSizeAllowed(1, 1));
  EXPECT_TRUE(PictureSizeAllowed(kMaxPictureSide, kMaxPictureSide));
  EXPECT_FALSE(PictureSizeAllowed(kMaxPictureSide + 1, 1));
  EXPECT_FALSE(PictureSizeAllowed(1, kMaxPictureSide + 1));
  EXPECT_FALSE(PictureSizeAllowed(0, 5));
  EXPECT_FALSE(PictureSizeAllowed(INT32_MAX, INT32_MAX));
}

}  // namespace
}  // namespace bkm
