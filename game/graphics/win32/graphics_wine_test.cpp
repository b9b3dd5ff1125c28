// The graphics drawn pixel by pixel into memory device contexts: turning
// sprites, team tints, pictures, tiles, map objects and whole scenes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/graphics/team_colour.h"
#include "game/graphics/win32/pictures.h"
#include "game/graphics/win32/rotation_sprite.h"
#include "game/graphics/win32/scene.h"
#include "game/graphics/win32/tank_sprites.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

struct Rgb {
  uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  Rgb Darkened() const { return {uint8_t(r & 0xAA), uint8_t(g & 0xAA), uint8_t(b & 0xAA)}; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// A 32-bit top-down DIB section whose pixels the test reads and writes.
class Bitmap {
 public:
  Bitmap(int32_t width, int32_t height) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    handle_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<uint32_t*>(bits);
  }
  Bitmap(int32_t width, int32_t height, const std::function<Rgb(int32_t x, int32_t y)>& paint) : Bitmap(width, height) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) Set(x, y, paint(x, y));
  }
  ~Bitmap() {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  Bitmap(Bitmap&& other) noexcept
      : width_(other.width_), height_(other.height_), handle_(other.Release()), bits_(other.bits_) {}
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  HBITMAP Handle() const { return handle_; }
  // Gives up ownership: picture lists delete their bitmaps themselves.
  HBITMAP Release() { return std::exchange(handle_, nullptr); }
  Rgb At(int32_t x, int32_t y) const {
    GdiFlush();
    const uint32_t v = bits_[y * width_ + x];
    return {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  }
  void Set(int32_t x, int32_t y, Rgb c) { bits_[y * width_ + x] = (c.r << 16) | (c.g << 8) | c.b; }
  void Fill(Rgb c) {
    for (int32_t y = 0; y < height_; ++y)
      for (int32_t x = 0; x < width_; ++x) Set(x, y, c);
  }

 private:
  int32_t width_, height_;
  HBITMAP handle_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// A bitmap selected into a memory device context: what the game draws into.
class Canvas : public Bitmap {
 public:
  Canvas(int32_t width, int32_t height, Rgb fill = {1, 2, 3}) : Bitmap(width, height) {
    Fill(fill);
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, Handle());
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

Rgb Solid(int32_t, int32_t);

// A picture opaque in the rectangle (l, t)-(r, b) of a w x h bitmap, with its mask.
struct MaskedPicture {
  Bitmap picture;
  Bitmap mask;
  MaskedPicture(int32_t w, int32_t h, Rect opaque, Rgb colour)
      : picture(w, h, [=](int32_t x, int32_t y) { return In(opaque, x, y) ? colour : kBlack; }),
        mask(w, h, [=](int32_t x, int32_t y) { return In(opaque, x, y) ? kBlack : kWhite; }) {}
  static bool In(Rect r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
};

// ---------------------------------------------------------------------------
// Turning sprites

// A 6 x 4 arrow-like picture: every pixel distinct, opaque but for the corner.
MaskedPicture SmallPicture() {
  MaskedPicture p(6, 4, {0, 0, 6, 4}, kWhite);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x) p.picture.Set(x, y, {uint8_t(40 * x), uint8_t(60 * y), 9});
  p.picture.Set(0, 0, kBlack);
  p.mask.Set(0, 0, kWhite);
  return p;
}

TEST(RotationSprite, FrameZeroDrawsThePictureThroughItsMaskAndOtherAnglesNothing) {
  MaskedPicture p = SmallPicture();
  RotationSprite sprite;
  ASSERT_TRUE(sprite.Create(p.picture.Handle(), p.mask.Handle()));
  ASSERT_EQ(sprite.Frames().size(), 1u);
  Canvas canvas(20, 20);
  sprite.Draw(canvas.Dc(), 10, 10, 0);  // left = 10 - 3, top = 10 - 2
  EXPECT_EQ(canvas.At(7, 8), (Rgb{1, 2, 3}));  // the transparent corner keeps the scene
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      if (x || y) {
        EXPECT_EQ(canvas.At(7 + x, 8 + y), p.picture.At(x, y)) << x << "," << y;
      }
  EXPECT_EQ(canvas.At(6, 8), (Rgb{1, 2, 3}));

  Canvas other(20, 20);
  for (int32_t angle : {1, 90, 359, -1}) sprite.Draw(other.Dc(), 10, 10, angle);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(other.At(x, y), (Rgb{1, 2, 3}));
}

TEST(RotationSprite, RotationsAreQuarterTurnsOfTheFirst90Frames) {
  MaskedPicture p = SmallPicture();
  RotationSprite sprite;
  ASSERT_TRUE(sprite.Create(p.picture.Handle(), p.mask.Handle()));
  ASSERT_TRUE(sprite.BuildRotations());
  EXPECT_FALSE(sprite.BuildRotations());  // a second call changes nothing
  const auto& frames = sprite.Frames();
  ASSERT_EQ(frames.size(), 360u);
  EXPECT_EQ(frames[90].Width(), 4);
  EXPECT_EQ(frames[90].Height(), 6);
  EXPECT_EQ(frames[180].Width(), 6);
  EXPECT_EQ(frames[271].Width(), frames[1].Height());
  for (const SpriteFrame& f : frames) ASSERT_NE(f.maskBits, nullptr);

  // Frame 180 on the screen is the picture turned half a circle: the
  // top-left pixel lands bottom right.
  Canvas half(20, 20);
  sprite.Draw(half.Dc(), 10, 10, 180);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 6; ++x)
      if (x || y) {
        EXPECT_EQ(half.At(7 + 5 - x, 8 + 3 - y), p.picture.At(x, y)) << x << "," << y;
      }
  EXPECT_EQ(half.At(12, 11), (Rgb{1, 2, 3}));

  // Frame 90: the picture's top edge is the left edge, read upwards.
  Canvas quarter(20, 20);
  sprite.Draw(quarter.Dc(), 10, 10, 90);  // 4 x 6: left 8, top 7
  EXPECT_EQ(quarter.At(8, 7 + 5 - 1), p.picture.At(1, 0));
  EXPECT_EQ(quarter.At(8 + 3, 7 + 5), p.picture.At(0, 3));
}

TEST(RotationSprite, DrawReducesTheAngle) {
  MaskedPicture p = SmallPicture();
  RotationSprite sprite;
  ASSERT_TRUE(sprite.Create(p.picture.Handle(), p.mask.Handle()));
  ASSERT_TRUE(sprite.BuildRotations());
  const auto drawn = [&](int32_t angle) {
    Canvas c(24, 24);
    sprite.Draw(c.Dc(), 12, 12, angle);
    std::string pixels;
    for (int32_t y = 0; y < 24; ++y)
      for (int32_t x = 0; x < 24; ++x) {
        const Rgb v = c.At(x, y);
        pixels.append({char(v.r), char(v.g), char(v.b)});
      }
    return pixels;
  };
  EXPECT_EQ(drawn(-90), drawn(270));
  EXPECT_EQ(drawn(720), drawn(0));
  EXPECT_EQ(drawn(-360), drawn(0));
  EXPECT_EQ(drawn(359), drawn(-1));
  EXPECT_NE(drawn(90), drawn(0));
}

TEST(RotationSprite, CreateFailuresAndAPictureWithoutMask) {
  MaskedPicture p = SmallPicture();
  Bitmap wrongMask(5, 4, Solid);
  RotationSprite sprite;
  ASSERT_TRUE(sprite.Create(p.picture.Handle(), nullptr));
  EXPECT_FALSE(sprite.Create(nullptr, nullptr));
  EXPECT_EQ(sprite.Frames().size(), 1u);  // a null picture changes nothing
  EXPECT_FALSE(sprite.Create(p.picture.Handle(), wrongMask.Handle()));
  EXPECT_TRUE(sprite.Frames().empty());

  // Without a mask a turned frame has black corners, which OR leaves unseen.
  Bitmap square(20, 20, [](int32_t, int32_t) { return Rgb{200, 100, 50}; });
  ASSERT_TRUE(sprite.Create(square.Handle(), nullptr));
  ASSERT_TRUE(sprite.BuildRotations());
  EXPECT_EQ(sprite.Frames()[45].maskBits, nullptr);
  Canvas c(40, 40, {16, 32, 64});
  sprite.Draw(c.Dc(), 20, 20, 45);
  EXPECT_EQ(c.At(20, 20), (Rgb{200 | 16, 100 | 32, 50 | 64}));
  EXPECT_EQ(c.At(7, 7), (Rgb{16, 32, 64}));  // a corner of the 28 x 28 frame
}

// A sprite whose memory runs out at one frame.
class FailingSprite : public RotationSprite {
 public:
  explicit FailingSprite(int32_t failAt) : failAt_(failAt) {}
  bool AddTurnedFrame(int32_t angle) override { return angle != failAt_ && RotationSprite::AddTurnedFrame(angle); }
  bool AddQuarterTurnFrame(int32_t angle) override {
    return angle != failAt_ && RotationSprite::AddQuarterTurnFrame(angle);
  }

 private:
  int32_t failAt_;
};

TEST(RotationSprite, AFailedTurnNeverLeavesFramesAtTheWrongAngle) {
  MaskedPicture p = SmallPicture();
  for (int32_t failAt : {1, 40, 90, 200}) {
    FailingSprite sprite(failAt);
    ASSERT_TRUE(sprite.Create(p.picture.Handle(), p.mask.Handle()));
    EXPECT_TRUE(sprite.BuildRotations());
    EXPECT_TRUE(sprite.Frames().empty()) << failAt;
    Canvas c(20, 20);
    sprite.Draw(c.Dc(), 10, 10, 0);
    EXPECT_EQ(c.At(10, 10), (Rgb{1, 2, 3}));
  }
  // A turn asked for out of order reads no missing frame and appends nothing.
  RotationSprite sprite;
  ASSERT_TRUE(sprite.Create(p.picture.Handle(), p.mask.Handle()));
  EXPECT_FALSE(sprite.AddQuarterTurnFrame(300));
  EXPECT_FALSE(sprite.AddTurnedFrame(5));
  EXPECT_TRUE(sprite.AddTurnedFrame(1));
  EXPECT_EQ(sprite.Frames().size(), 2u);
}

// ---------------------------------------------------------------------------
// Tank pictures

Rgb Solid(int32_t, int32_t) { return kWhite; }

TEST(TankPicture, TintIsAndWithTheTeamColour) {
  Bitmap white(16, 16, Solid);
  const std::pair<uint8_t, Rgb> cases[] = {{3, {248, 248, 0}}, {2, {0, 0, 248}}, {19, {192, 192, 192}},
                                           {20, {0, 0, 0}}, {255, {0, 0, 0}}};
  for (auto [team, expected] : cases) {
    HBITMAP tinted = MakeTankPicture(white.Handle(), -1, true, TeamColour(team));
    ASSERT_NE(tinted, nullptr);
    Canvas c(16, 16);
    DrawPicture(c.Dc(), tinted, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.At(8, 8), expected) << int(team);
    EXPECT_EQ(c.At(0, 15), expected) << int(team);
    DeleteObject(tinted);
  }
  Bitmap grey(4, 4, [](int32_t, int32_t) { return Rgb{0x9C, 0x9C, 0x9C}; });
  HBITMAP untinted = MakeTankPicture(grey.Handle(), -1, false, 0);
  Canvas c(4, 4);
  DrawPicture(c.Dc(), untinted, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.At(2, 2), (Rgb{0x9C, 0x9C, 0x9C}));
  DeleteObject(untinted);
  EXPECT_EQ(MakeTankPicture(nullptr, 1, true, 0), nullptr);
}

// The white and black pixels a number leaves on a grey picture.
std::pair<int, int> NumberPixels(int32_t number) {
  Bitmap grey(40, 20, [](int32_t, int32_t) { return Rgb{128, 128, 128}; });
  HBITMAP numbered = MakeTankPicture(grey.Handle(), number, false, 0);
  Canvas c(40, 20);
  DrawPicture(c.Dc(), numbered, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  DeleteObject(numbered);
  int white = 0, black = 0, leftmostWhite = 40;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      if (c.At(x, y) == kWhite) ++white, leftmostWhite = std::min(leftmostWhite, x);
      if (c.At(x, y) == kBlack) ++black;
    }
  return {white, leftmostWhite};
}

TEST(TankPicture, TheIdIsWrittenWithTwoDigitsInWhiteOutlinedInBlack) {
  const auto [none, noneLeft] = NumberPixels(-1);
  EXPECT_EQ(none, 0);
  const auto [seven, sevenLeft] = NumberPixels(7);
  const auto [hundred, hundredLeft] = NumberPixels(123);
  EXPECT_GT(seven, 0);
  // "07" and "123" are centred: three digits start further left than two.
  EXPECT_LT(hundredLeft, sevenLeft);
  EXPECT_GT(sevenLeft, 10);
  EXPECT_LT(sevenLeft, 20);
}

TEST(TankSprites, EveryPlayerSlotGetsItsTintedTurnsAndMissingTypesFallBackToTypeZero) {
  MaskedPicture body(20, 20, {2, 2, 18, 18}, kWhite);
  MaskedPicture barrel(30, 6, {15, 2, 30, 4}, kWhite);
  PictureList bodies{{body.picture.Handle(), body.mask.Handle()}};
  PictureList barrels{{barrel.picture.Handle(), barrel.mask.Handle()}};
  PlayerList players = {testing::Tank(0, 3, 0, 0), testing::Tank(5, 2, 0, 0)};
  players[1].picture = 9;  // a type this computer lacks
  TankSprites sprites;
  RebuildTankSprites(sprites, players, bodies, barrels);
  for (int slot : {0, 1}) {
    EXPECT_EQ(sprites.bodies[slot].Frames().size(), 360u);
    EXPECT_EQ(sprites.barrels[slot].Frames().size(), 360u);
  }
  EXPECT_TRUE(sprites.bodies[2].Frames().empty());
  Canvas c(60, 60);
  sprites.bodies[1].Draw(c.Dc(), 30, 30, 0);
  EXPECT_EQ(c.At(30, 30), (Rgb{0, 0, 248}));  // team 2, drawn with type 0
  EXPECT_EQ(c.At(20, 20), (Rgb{1, 2, 3}));
  // The barrel turns with its angle: at 90 degrees it points up.
  Canvas up(60, 60);
  sprites.barrels[0].Draw(up.Dc(), 30, 30, 90);
  EXPECT_EQ(up.At(30, 20), (Rgb{248, 248, 0}));
  EXPECT_EQ(up.At(40, 30), (Rgb{1, 2, 3}));

  // Unchanged players keep their sprites; the players after one who left
  // take theirs along as they move up; a new team is turned again.
  const uint8_t* first = sprites.barrels[0].Frames()[0].bits;
  const uint8_t* second = sprites.barrels[1].Frames()[0].bits;
  RebuildTankSprites(sprites, players, bodies, barrels);
  EXPECT_EQ(sprites.barrels[0].Frames()[0].bits, first);
  EXPECT_EQ(sprites.barrels[1].Frames()[0].bits, second);
  PlayerList afterLeave = {players[1]};
  RebuildTankSprites(sprites, afterLeave, bodies, barrels);
  EXPECT_EQ(sprites.barrels[0].Frames()[0].bits, second);
  afterLeave[0].team = 5;
  RebuildTankSprites(sprites, afterLeave, bodies, barrels);
  Canvas magenta(60, 60);
  sprites.bodies[0].Draw(magenta.Dc(), 30, 30, 0);
  EXPECT_EQ(magenta.At(30, 30), (Rgb{248, 0, 248}));

  // Without any tank type a slot is emptied rather than left stale.
  RebuildTankSprites(sprites, players, {}, {});
  EXPECT_TRUE(sprites.bodies[0].Frames().empty());

  TankPreview preview;
  BuildTankPreview(preview, players[0], 1, 0, bodies, barrels);
  EXPECT_EQ(preview.body.Frames().size(), 1u);
  Canvas p(60, 60);
  preview.body.Draw(p.Dc(), 30, 30, 0);
  EXPECT_EQ(p.At(25, 25), (Rgb{0, 248, 0}));
}

// ---------------------------------------------------------------------------
// Pictures, tiles and map objects

// A folder of its own, the current directory while it lives, with the
// picture files a test writes.
class PictureFolder {
 public:
  PictureFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    root_ = std::string(temp) + "bkm_graphics_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(root_.c_str(), nullptr);
    CreateDirectoryA((root_ + "\\PIC").c_str(), nullptr);
    CreateDirectoryA((root_ + "\\MASK").c_str(), nullptr);
    GetCurrentDirectoryA(MAX_PATH, previous_);
    SetCurrentDirectoryA(root_.c_str());
  }
  ~PictureFolder() {
    SetCurrentDirectoryA(previous_);
    for (const std::string& f : files_) DeleteFileA((root_ + "\\" + f).c_str());
    RemoveDirectoryA((root_ + "\\PIC").c_str());
    RemoveDirectoryA((root_ + "\\MASK").c_str());
    RemoveDirectoryA(root_.c_str());
  }
  // A 4 x 2 24-bit bitmap file of one colour.
  void Write(const std::string& name, Rgb colour) {
    const uint8_t row[12] = {colour.b, colour.g, colour.r, colour.b, colour.g, colour.r,
                             colour.b, colour.g, colour.r, colour.b, colour.g, colour.r};
    BITMAPFILEHEADER f{0x4D42, 14 + 40 + 24, 0, 0, 14 + 40};
    BITMAPINFOHEADER h{40, 4, 2, 1, 24, BI_RGB, 24, 0, 0, 0, 0};
    FILE* out = std::fopen(name.c_str(), "wb");
    ASSERT_NE(out, nullptr) << name;
    std::fwrite(&f, 14, 1, out);
    std::fwrite(&h, 40, 1, out);
    std::fwrite(row, 12, 1, out);
    std::fwrite(row, 12, 1, out);
    std::fclose(out);
    files_.push_back(name);
  }

 private:
  std::string root_;
  char previous_[MAX_PATH];
  std::vector<std::string> files_;
};

TEST(PictureLoading, ListsEndAtTheFirstGapAndMasksAreOptional) {
  PictureFolder folder;
  for (const char* name : {"PIC\\0.bmp", "PIC\\1.bmp", "PIC\\3.bmp", "MASK\\0.bmp", "PIC\\body_0.bmp",
                           "PIC\\barrel_0.bmp", "MASK\\body_0.bmp", "PIC\\body_1.bmp", "PIC\\barrel_1.bmp",
                           "PIC\\body_2.bmp", "MASK\\barrel_2.bmp"})
    folder.Write(name, {10, 20, 30});
  PictureList objects;
  ASSERT_TRUE(LoadObjectPictures(&objects));
  ASSERT_EQ(objects.size(), 2u);  // 3.bmp lies beyond the gap at 2
  EXPECT_NE(objects[0].mask, nullptr);
  EXPECT_EQ(objects[1].mask, nullptr);
  EXPECT_EQ(BitmapSize(objects[1].picture).cx, 4);
  Canvas c(8, 8);
  DrawPicture(c.Dc(), objects[1].picture, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.At(3, 1), (Rgb{10, 20, 30}));

  PictureList bodies, barrels;
  ASSERT_TRUE(LoadTankPictures(&bodies, &barrels));
  EXPECT_EQ(bodies.size(), 2u);  // body 2 has no barrel: no tank type
  EXPECT_EQ(barrels.size(), 2u);
  EXPECT_NE(bodies[0].mask, nullptr);
  EXPECT_EQ(barrels[0].mask, nullptr);
  EXPECT_FALSE(LoadObjectPictures(nullptr));
  EXPECT_FALSE(LoadTankPictures(&bodies, nullptr));
  FreePictures(objects);
  FreePictures(bodies);
  FreePictures(barrels);
  EXPECT_TRUE(objects.empty());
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
  PictureList pictures{{tile.Handle(), nullptr}};
  MapData map = testing::Map(500, 500, {testing::Object(ObjectKind::kObstacle, 10, 20, 110, 52)});
  map.objects[0].picture = kTileFlag | 0;
  Canvas c(200, 100);
  DrawMapObjects(c.Dc(), {0, 0, 200, 100}, map, pictures, false, false);
  for (int32_t x = 10; x < 110; ++x) EXPECT_EQ(c.At(x, 30), (Rgb{uint8_t((x - 10) % 32), 10, 77})) << x;
  EXPECT_EQ(c.At(109, 20), (Rgb{3, 0, 77}));   // the 4-pixel strip
  EXPECT_EQ(c.At(110, 30), (Rgb{1, 2, 3}));    // nothing beyond the object
  EXPECT_EQ(c.At(9, 30), (Rgb{1, 2, 3}));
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
  PictureList pictures{{rock.picture.Handle(), rock.mask.Handle()}};
  using testing::Object;
  MapData map = testing::Map(400, 300,
                             {
                                 Object(ObjectKind::kDestructible, 0, 0, 20, 20, 0),        // destroyed
                                 Object(ObjectKind::kTeamBase, 30, 0, 50, 20, 9, kNoTeam),  // no team
                                 Object(ObjectKind::kDestructible, 60, 0, 80, 20, 4),       // standing
                                 Object(ObjectKind::kObstacle, 100, 0, 130, 20),            // picture 5: none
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

// ---------------------------------------------------------------------------
// The scene

class RecordingHost : public SceneHost {
 public:
  void DrawHud(HDC) override { ++huds; }
  void RefreshWindowTitle() override { ++titles; }
  void InvalidateMiniMap() override { ++miniMaps; }
  int huds = 0, titles = 0, miniMaps = 0;
};

constexpr Rgb kFloor{0x50, 0xF0, 0x3C};
constexpr Rgb kRock{0xC8, 0x64, 0xFF};

// A 2000 x 2000 battlefield with a plain floor, the own tank (team 0) at
// (1000, 1000) and the pictures of one tank type.
struct Battlefield {
  Bitmap floor{32, 32, [](int32_t, int32_t) { return kFloor; }};
  Bitmap outside{32, 32, [](int32_t, int32_t) { return Rgb{9, 9, 9}; }};
  Bitmap rock{10, 10, [](int32_t, int32_t) { return kRock; }};
  MaskedPicture body{20, 20, {2, 2, 18, 18}, kWhite};
  MaskedPicture barrel{30, 6, {15, 2, 30, 4}, kWhite};
  GraphicsState graphics;
  World world;
  RecordingHost host;
  Canvas canvas{480, 360, kBlack};

  Battlefield() {
    graphics.objectPictures = {{floor.Release(), nullptr}, {outside.Release(), nullptr}, {rock.Release(), nullptr}};
    graphics.bodyPictures = {{body.picture.Release(), body.mask.Release()}};
    graphics.barrelPictures = {{barrel.picture.Release(), barrel.mask.Release()}};
    world.map = testing::Map(2000, 2000);
    world.players = {testing::Tank(0, 0, 1000, 1000)};
    world.players[0].scopeDistance = 300;
    world.ownPlayerId = world.watchedPlayerId = 0;
  }
  void AddTank(uint16_t id, uint8_t team, double x, double y) { world.players.push_back(testing::Tank(id, team, x, y)); }
  void AddRock(int32_t x, int32_t y) {
    MapObject o = testing::Object(ObjectKind::kObstacle, x, y, x + 10, y + 10);
    o.picture = 2;
    world.map.objects.push_back(o);
  }
  void Draw(SessionState state = SessionState::kRunning, int32_t countDown = 0) {
    RebuildTankSprites(graphics.tanks, world.players, graphics.bodyPictures, graphics.barrelPictures);
    DrawScene(canvas.Dc(), graphics, world, {state, countDown}, host);
  }
};

TEST(Scene, ATankBehindTheCameraIsHiddenAndEverythingBehindDarkened) {
  Battlefield b;
  b.AddTank(1, 1, 900, 1000);   // straight behind, 100 pixels
  b.AddTank(2, 1, 1100, 1000);  // straight ahead
  b.AddRock(880, 960);          // behind, beside the hidden tank
  b.AddRock(1100, 960);         // ahead
  b.Draw();
  // The view is centred on (1000, 1000): map x - 760, y - 820.
  // Bodies away from the barrels' numbers.
  EXPECT_EQ(b.canvas.At(233, 187), (Rgb{248, 0, 0}));   // the own tank, team 0
  EXPECT_EQ(b.canvas.At(333, 187), (Rgb{0, 248, 0}));   // the tank ahead, team 1
  EXPECT_EQ(b.canvas.At(140, 180), kFloor.Darkened());  // no tank behind, only the darkened floor
  EXPECT_EQ(b.canvas.At(125, 145), kRock.Darkened());   // the rock behind, darkened
  EXPECT_EQ(b.canvas.At(345, 145), kRock);              // the rock ahead, as it is
  EXPECT_EQ(b.canvas.At(400, 50), kFloor);
  EXPECT_EQ(b.canvas.At(5, 5), kFloor.Darkened());
  EXPECT_EQ(b.host.titles, 0);
}

TEST(Scene, SniperViewShowsTheScopeRectangleAheadWithTheLineOfFire) {
  Battlefield b;
  b.world.players[0].sniperMode = 1;
  b.AddRock(1295, 995);  // the aim point, 300 pixels right of the tank
  b.AddRock(1182, 912);  // just inside the scope's top-left corner
  b.Draw();
  // Scope: map (1180, 910)-(1420, 1090) at device (120, 90)-(360, 270).
  EXPECT_EQ(b.canvas.At(120 + 3, 90 + 3), kRock);
  EXPECT_EQ(b.canvas.At(120 + 1, 90 + 1), kFloor);  // floor, not darkened
  EXPECT_EQ(b.canvas.At(120 + 118, 90 + 86), kRock);  // map (1298, 996): the rock at the aim point
  EXPECT_EQ(b.canvas.At(119, 150), kBlack);        // outside the scope
  EXPECT_EQ(b.canvas.At(360, 150), kBlack);
  EXPECT_EQ(b.canvas.At(240, 89), kBlack);
  EXPECT_EQ(b.canvas.At(240, 270), kBlack);
  // The red line runs from the aim point leftwards to the scope's edge.
  int red = 0;
  for (int32_t x = 120; x < 360; ++x)
    if (b.canvas.At(x, 179) == (Rgb{255, 0, 0}) || b.canvas.At(x, 180) == (Rgb{255, 0, 0})) ++red;
  EXPECT_GE(red, 115);
  EXPECT_LE(red, 122);
  EXPECT_EQ(b.canvas.At(300, 180), kFloor);
}

TEST(Scene, ShellsAreDrawnWithTheirPictureOrAsAWhiteBox) {
  Battlefield b;
  Shot shot{};
  shot.state = kShotFlying;
  shot.picture = 2;
  shot.width = 10;
  shot.height = 10;
  shot.x = 1105;
  shot.y = 1005;
  Shot missing = shot;
  missing.picture = 9;
  missing.width = 8;
  missing.height = 6;
  missing.x = 1154;
  missing.y = 1003;
  Shot freeSlot = shot;
  freeSlot.state = kShotFree;
  freeSlot.y = 1050;
  b.world.shots.slots = {shot, missing, freeSlot};
  b.Draw();
  EXPECT_EQ(b.canvas.At(345, 185), kRock);               // map (1100, 1000) to (1110, 1010)
  EXPECT_EQ(b.canvas.At(390, 180), kBlack);              // missing: (1150, 1000)-(1158, 1006)
  EXPECT_EQ(b.canvas.At(397, 185), kBlack);
  EXPECT_EQ(b.canvas.At(392, 182), kWhite);
  EXPECT_EQ(b.canvas.At(398, 182), kFloor);
  EXPECT_EQ(b.canvas.At(345, 235), kFloor);              // the free slot is not drawn
}

TEST(Scene, CountDownScreenAndTheStatesWithoutCamera) {
  Battlefield b;
  b.canvas.Fill({7, 7, 7});
  b.Draw(SessionState::kCountDown, 3);
  EXPECT_EQ(b.host.titles, 1);
  // White text in the middle of a black view; its edges may be smoothed.
  int white = 0;
  for (int32_t y = 0; y < 360; ++y)
    for (int32_t x = 0; x < 480; ++x) {
      const Rgb v = b.canvas.At(x, y);
      if (v == kBlack) continue;
      white += v == kWhite;
      ASSERT_TRUE(x > 120 && x < 360 && y > 150 && y < 210) << x << "," << y;
    }
  EXPECT_GT(white, 20);

  for (auto state : {SessionState::kInRoom, SessionState::kCountDown}) {
    Battlefield quiet;
    quiet.canvas.Fill({7, 7, 7});
    quiet.Draw(state, 0);
    EXPECT_EQ(quiet.canvas.At(240, 180), (Rgb{7, 7, 7}));
  }
  // On the result screen the view stays on the own tank, which is not drawn when destroyed.
  Battlefield result;
  result.world.players[0].life = kDead;
  result.Draw(SessionState::kGameResult);
  EXPECT_EQ(result.canvas.At(240, 180), kFloor);
}

TEST(Scene, RedrawClearsTheBufferAndPresentsWithTheHud) {
  Battlefield b;
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 760, 360, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Without a back buffer there is nothing to draw into.
  RedrawScene(b.graphics, window, b.world, {SessionState::kRunning, 0}, b.host);
  EXPECT_EQ(b.host.huds, 0);

  Bitmap buffer(760, 360, [](int32_t, int32_t) { return Rgb{7, 7, 7}; });
  b.graphics.backBuffer = buffer.Handle();
  b.graphics.backBufferSize = {760, 360};
  RebuildTankSprites(b.graphics.tanks, b.world.players, b.graphics.bodyPictures, b.graphics.barrelPictures);
  RedrawScene(b.graphics, window, b.world, {SessionState::kRunning, 0}, b.host);
  EXPECT_EQ(b.host.huds, 1);
  EXPECT_EQ(b.host.miniMaps, 1);
  EXPECT_EQ(buffer.At(233, 187), (Rgb{248, 0, 0}));
  EXPECT_EQ(buffer.At(600, 100), kBlack);  // the panel waits for the heads-up display
  EXPECT_EQ(buffer.At(479, 100), kFloor);
  EXPECT_EQ(buffer.At(480, 100), kBlack);  // no floor tile reaches into it
  PresentFrame(b.graphics, window, b.host);
  EXPECT_EQ(b.host.huds, 2);
  b.graphics.backBuffer = nullptr;
  DestroyWindow(window);
}

TEST(Scene, ResetViewWindowSizesTheClientAreaForViewAndPanel) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 100, 100,
                                nullptr, CreateMenu(), nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  AppendMenuW(GetMenu(window), MF_STRING, 1, L"Game");
  GraphicsState graphics;
  // This test program has no title picture: the buffer is dropped, nothing shown.
  ResetViewWindow(graphics, {window, GetModuleHandleW(nullptr), "Version 1", "(C)"}, 480, 360, true);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 760);
  EXPECT_EQ(client.bottom, 360);
  EXPECT_EQ(graphics.backBuffer, nullptr);
  DestroyWindow(window);
}

}  // namespace
}  // namespace bkm
