// The pictures of both programs drawn pixel by pixel into memory device
// contexts: the object picture list, pictures, tiles, the background and map
// objects.
#include "common/win32/pictures.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "common/testing/map_fixtures.h"
#include "common/win32/testing/bitmaps.h"
#include "common/win32/testing/picture_folder.h"

namespace bkm {
namespace {

using namespace bkm::testing;  // the test pictures, lists and maps

TEST(PictureLoading, ListsEndAtTheFirstGapAndMasksAreOptional) {
  PictureFolder folder;
  for (const char* name : {"PIC\\0.bmp", "PIC\\1.bmp", "PIC\\3.bmp", "MASK\\0.bmp"}) folder.Write(name, {10, 20, 30});
  PictureList objects;
  ASSERT_TRUE(LoadObjectPictures(&objects));
  ASSERT_EQ(objects.size(), 2u);  // 3.bmp lies beyond the gap at 2
  EXPECT_NE(objects[0].mask.Get(), nullptr);
  EXPECT_EQ(objects[1].mask.Get(), nullptr);
  EXPECT_EQ(BitmapSize(objects[1].picture.Get()).cx, 4);
  Canvas c(8, 8);
  DrawPicture(c.Dc(), objects[1].picture.Get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.At(3, 1), (Rgb{10, 20, 30}));
  EXPECT_FALSE(LoadObjectPictures(nullptr));
}

TEST(PictureLoading, APictureWithASideBeyondTheLimitIsRefusedAsIfMissing) {
  PictureFolder folder;
  folder.Write("PIC\\0.bmp", {10, 20, 30}, kMaxPictureSide, 1);
  folder.Write("MASK\\0.bmp", {0, 0, 0}, kMaxPictureSide + 1, 1);
  folder.Write("PIC\\1.bmp", {10, 20, 30}, 1, kMaxPictureSide + 1);
  PictureList objects;
  ASSERT_TRUE(LoadObjectPictures(&objects));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(BitmapSize(objects[0].picture.Get()).cx, kMaxPictureSide);
  EXPECT_EQ(objects[0].mask.Get(), nullptr);
}

TEST(PictureLoading, AListReleasesItsBitmapsWhenClearedOrDestroyed) {
  PictureFolder folder;
  for (const char* name : {"PIC\\0.bmp", "MASK\\0.bmp", "PIC\\1.bmp"}) folder.Write(name, {10, 20, 30});
  HBITMAP loaded[3];
  {
    PictureList objects;
    ASSERT_TRUE(LoadObjectPictures(&objects));
    ASSERT_EQ(objects.size(), 2u);
    loaded[0] = objects[0].picture.Get();
    loaded[1] = objects[0].mask.Get();
    objects.clear();
    EXPECT_EQ(GetObjectType(loaded[0]), 0u);
    EXPECT_EQ(GetObjectType(loaded[1]), 0u);
    ASSERT_TRUE(LoadObjectPictures(&objects));
    loaded[2] = objects[1].picture.Get();
    EXPECT_EQ(GetObjectType(loaded[2]), static_cast<DWORD>(OBJ_BITMAP));
  }
  EXPECT_EQ(GetObjectType(loaded[2]), 0u);
}

TEST(Pictures, DrawPictureUsesTheMaskOrCopiesOpaque) {
  MaskedPicture p(8, 8, {2, 2, 6, 6}, {10, 200, 30});
  Canvas masked(16, 16);
  DrawPicture(masked.Dc(), p.picture.Handle(), p.mask.Handle(), 4, 4, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(masked.At(7, 7), (Rgb{10, 200, 30}));
  EXPECT_EQ(masked.At(5, 5), (Rgb{1, 2, 3}));
  Canvas opaque(16, 16);
  DrawPicture(opaque.Dc(), p.picture.Handle(), nullptr, 4, 4, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(opaque.At(5, 5), kBlack);
  EXPECT_EQ(opaque.At(3, 3), (Rgb{1, 2, 3}));
  // A source rectangle: the part (2, 2, 4 x 4) alone at (0, 0).
  Canvas part(16, 16);
  DrawPicture(part.Dc(), p.picture.Handle(), nullptr, 0, 0, 4, 4, 2, 2, 0, 0);
  EXPECT_EQ(part.At(0, 0), (Rgb{10, 200, 30}));
  EXPECT_EQ(part.At(4, 4), (Rgb{1, 2, 3}));
}

// A 32 x 32 picture whose pixel tells its column and row.
Bitmap Numbered32() {
  return Bitmap(32, 32, [](int32_t x, int32_t y) { return Rgb{uint8_t(x), uint8_t(y), 77}; });
}

TEST(Pictures, ATiledObject100PixelsWideShowsThreeCopiesAndAStrip) {
  Bitmap tile = Numbered32();
  const PictureList pictures = PictureListOf(tile);
  MapData map = MapOf(500, 500, {ObjectOver(ObjectKind::kObstacle, {10, 20, 110, 52})});
  map.objects[0].picture = kTileFlag | 0;
  Canvas c(200, 100);
  DrawMapObjects(c.Dc(), {0, 0, 200, 100}, map, pictures, false, false);
  for (int32_t x = 10; x < 110; ++x) EXPECT_EQ(c.At(x, 30), (Rgb{uint8_t((x - 10) % 32), 10, 77})) << x;
  EXPECT_EQ(c.At(109, 20), (Rgb{3, 0, 77}));   // the 4-pixel strip
  EXPECT_EQ(c.At(110, 30), (Rgb{1, 2, 3}));    // nothing beyond the object
  EXPECT_EQ(c.At(9, 30), (Rgb{1, 2, 3}));
}

// Copies of a tile laid out three by two tile an object to the very pixels
// the tile itself gives, through its mask, wherever the area cuts the object.
TEST(Pictures, ATiledObjectDrawsTheSameThroughACopyOfItsPictureLaidOutSideBySide) {
  const auto colour = [](int32_t x, int32_t y) { return Rgb{uint8_t(40 + x % 7), uint8_t(60 + y % 5), 9}; };
  const auto hole = [](int32_t x, int32_t y) { return (x + y) % 4 == 0; };
  Bitmap tile(7, 5, [&](int32_t x, int32_t y) { return hole(x, y) ? kBlack : colour(x, y); });
  Bitmap mask(7, 5, [&](int32_t x, int32_t y) { return hole(x, y) ? kWhite : kBlack; });
  Bitmap tiles(21, 10, [&](int32_t x, int32_t y) { return hole(x % 7, y % 5) ? kBlack : colour(x % 7, y % 5); });
  Bitmap masks(21, 10, [&](int32_t x, int32_t y) { return hole(x % 7, y % 5) ? kWhite : kBlack; });
  PictureList pictures;
  pictures.push_back({OwnedBitmap(tile.Release()), OwnedBitmap(mask.Release())});
  PictureList copies;
  copies.push_back({OwnedBitmap(tiles.Release()), OwnedBitmap(masks.Release())});
  MapData map = MapOf(500, 500, {ObjectOver(ObjectKind::kObstacle, {13, 17, 113, 54})});
  map.objects[0].picture = kTileFlag | 0;
  for (const Rect& area : {Rect{0, 0, 160, 80}, Rect{40, 25, 200, 105}, Rect{-30, -9, 130, 71}}) {
    Canvas plain(160, 80), copied(160, 80);
    DrawMapObjects(plain.Dc(), area, map, pictures, false, false);
    DrawMapObjects(copied.Dc(), area, map, pictures, false, false, &copies);
    EXPECT_EQ(copied.Pixels(), plain.Pixels()) << area.left << ", " << area.top;
  }
  Canvas plain(160, 80);
  DrawMapObjects(plain.Dc(), {0, 0, 160, 80}, map, pictures, false, false);
  EXPECT_EQ(plain.At(13 + 8, 17 + 1), colour(1, 1));  // the tile drawn at all
  EXPECT_EQ(plain.At(13 + 7, 17), (Rgb{1, 2, 3}));    // and through its mask
}

TEST(Pictures, BackgroundTilesFromTheMapsEdgesInEveryDirection) {
  Bitmap floor = Numbered32();
  Bitmap outside(32, 32, [](int32_t x, int32_t y) { return Rgb{uint8_t(x), uint8_t(y), 200}; });
  Canvas c(300, 200);
  const Rect area{-150, -100, 150, 100};  // the map's top-left corner in the middle
  DrawBackground(c.Dc(), area, 100, 70, floor.Handle(), outside.Handle());
  const auto at = [&](int32_t mapX, int32_t mapY) { return c.At(mapX - area.left, mapY - area.top); };
  EXPECT_EQ(at(0, 0), (Rgb{0, 0, 77}));
  EXPECT_EQ(at(99, 69), (Rgb{3, 5, 77}));
  EXPECT_EQ(at(-1, 0), (Rgb{31, 0, 200}));     // left: anchored at the map's left edge
  EXPECT_EQ(at(-1, -1), (Rgb{31, 31, 200}));   // top-left: from the right and the bottom
  EXPECT_EQ(at(0, -1), (Rgb{0, 31, 200}));     // top: from the bottom
  EXPECT_EQ(at(100, 0), (Rgb{0, 0, 200}));     // right: from the map's right edge
  EXPECT_EQ(at(100, -1), (Rgb{0, 31, 200}));   // top-right
  EXPECT_EQ(at(-149, 70), (Rgb{11, 0, 200}));   // bottom-left: from the right, cell -160 to -128
}

TEST(Pictures, MapObjectsSkipRuinsAndBaselessBasesAndMarkMissingPictures) {
  MaskedPicture rock(10, 10, {0, 0, 10, 10}, {90, 90, 90});
  const PictureList pictures = PictureListOf(rock);
  MapData map = MapOf(400, 300,
                      {
                          ObjectOver(ObjectKind::kDestructible, {0, 0, 20, 20}, 0),        // destroyed
                          ObjectOver(ObjectKind::kTeamBase, {30, 0, 50, 20}, 9, kNoTeam),  // no team
                          ObjectOver(ObjectKind::kDestructible, {60, 0, 80, 20}, 4),       // standing
                          ObjectOver(ObjectKind::kObstacle, {100, 0, 130, 20}),            // picture 5: none
                      });
  map.objects[3].picture = 5;
  Canvas c(200, 40);
  DrawMapObjects(c.Dc(), {0, 0, 200, 40}, map, pictures, false, false);
  EXPECT_EQ(c.At(10, 10), (Rgb{1, 2, 3}));
  EXPECT_EQ(c.At(40, 10), (Rgb{1, 2, 3}));
  EXPECT_EQ(c.At(65, 5), (Rgb{90, 90, 90}));  // centred: 65-75 x 5-15
  EXPECT_EQ(c.At(64, 5), (Rgb{1, 2, 3}));
  EXPECT_EQ(c.At(100, 0), kBlack);   // the frame
  EXPECT_EQ(c.At(129, 19), kBlack);
  EXPECT_EQ(c.At(101, 1), kWhite);   // the box
  EXPECT_EQ(c.At(130, 10), (Rgb{1, 2, 3}));
}

// Each layer selects a picture once and gives its contexts back: after the
// layer the list's bitmaps may be selected elsewhere again.
TEST(Pictures, ALayerGivesItsPictureContextsBack) {
  MaskedPicture rock(10, 10, {0, 0, 10, 10}, {90, 90, 90});
  const PictureList pictures = PictureListOf(rock);
  {
    PictureDcs dcs(nullptr, pictures);
    const PictureDcs::Selected& first = dcs.Get(0);
    ASSERT_NE(first.picture, nullptr);
    EXPECT_NE(first.mask, nullptr);
    EXPECT_EQ(dcs.Get(0).picture, first.picture);  // selected once
    EXPECT_EQ(dcs.Get(1).picture, nullptr);        // no such picture
    EXPECT_EQ(GetCurrentObject(first.picture, OBJ_BITMAP), pictures[0].picture.Get());
  }
  Canvas c(20, 20);
  DrawPicture(c.Dc(), pictures[0].picture.Get(), pictures[0].mask.Get(), 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.At(5, 5), (Rgb{90, 90, 90}));
}

}  // namespace
}  // namespace bkm
