// The graphics drawn pixel by pixel into memory device contexts: turning
// sprites, team tints, tank pictures and whole scenes (the pictures, tiles and
// map objects of both programs are common_wine_test's).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/win32/testing/bitmaps.h"
#include "common/win32/testing/picture_folder.h"
#include "game/graphics/team_colour.h"
#include "game/graphics/win32/rotation_sprite.h"
#include "game/graphics/win32/scene.h"
#include "game/graphics/win32/tank_pictures.h"
#include "game/graphics/win32/tank_sprites.h"
#include "game/graphics/win32/testing/recording_scene_host.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using namespace bkm::testing;  // the test pictures, fixtures and scene host

Rgb Solid(int32_t, int32_t);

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
  ASSERT_EQ(sprite.FrameCount(), 1u);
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
  ASSERT_EQ(sprite.FrameCount(), 360u);
  EXPECT_EQ(sprite.Picture(90).frameWidth, 4);
  EXPECT_EQ(sprite.Picture(90).frameHeight, 6);
  EXPECT_EQ(sprite.Picture(180).frameWidth, 6);
  EXPECT_EQ(sprite.Picture(271).frameWidth, sprite.Picture(1).frameHeight);
  for (size_t k = 0; k < 360; ++k) ASSERT_NE(sprite.Mask(k), nullptr);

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
  EXPECT_EQ(sprite.FrameCount(), 1u);  // a null picture changes nothing
  EXPECT_FALSE(sprite.Create(p.picture.Handle(), wrongMask.Handle()));
  EXPECT_TRUE(sprite.FrameCount() == 0);

  // Without a mask a turned frame has black corners, which OR leaves unseen.
  Bitmap square(20, 20, [](int32_t, int32_t) { return Rgb{200, 100, 50}; });
  ASSERT_TRUE(sprite.Create(square.Handle(), nullptr));
  ASSERT_TRUE(sprite.BuildRotations());
  EXPECT_EQ(sprite.Mask(45), nullptr);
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
    EXPECT_TRUE(sprite.FrameCount() == 0) << failAt;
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
  EXPECT_EQ(sprite.FrameCount(), 2u);
}

// ---------------------------------------------------------------------------
// Tank pictures

Rgb Solid(int32_t, int32_t) { return kWhite; }

TEST(TankPicture, TintIsAndWithTheTeamColour) {
  Bitmap white(16, 16, Solid);
  const std::pair<uint8_t, Rgb> cases[] = {{3, {248, 248, 0}}, {2, {0, 0, 248}}, {19, {192, 192, 192}},
                                           {20, {0, 0, 0}}, {255, {0, 0, 0}}};
  for (auto [team, expected] : cases) {
    const OwnedBitmap tinted = MakeTankPicture(white.Handle(), -1, true, TeamColour(team));
    ASSERT_NE(tinted.Get(), nullptr);
    Canvas c(16, 16);
    DrawPicture(c.Dc(), tinted.Get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(c.At(8, 8), expected) << int(team);
    EXPECT_EQ(c.At(0, 15), expected) << int(team);
  }
  Bitmap grey(4, 4, [](int32_t, int32_t) { return Rgb{0x9C, 0x9C, 0x9C}; });
  const OwnedBitmap untinted = MakeTankPicture(grey.Handle(), -1, false, 0);
  Canvas c(4, 4);
  DrawPicture(c.Dc(), untinted.Get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.At(2, 2), (Rgb{0x9C, 0x9C, 0x9C}));
  EXPECT_EQ(MakeTankPicture(nullptr, 1, true, 0).Get(), nullptr);
}

// The white and black pixels a number leaves on a grey picture.
std::pair<int, int> NumberPixels(int32_t number) {
  Bitmap grey(40, 20, [](int32_t, int32_t) { return Rgb{128, 128, 128}; });
  const OwnedBitmap numbered = MakeTankPicture(grey.Handle(), number, false, 0);
  Canvas c(40, 20);
  DrawPicture(c.Dc(), numbered.Get(), nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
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
  const PictureList bodies = PictureListOf(body);
  const PictureList barrels = PictureListOf(barrel);
  PlayerList players = {testing::Tank(0, 3, 0, 0), testing::Tank(5, 2, 0, 0)};
  players[1].picture = 9;  // a type this computer lacks
  TankSprites sprites;
  RebuildTankSprites(sprites, players, bodies, barrels);
  for (int slot : {0, 1}) {
    EXPECT_EQ(sprites.bodies[slot].FrameCount(), 360u);
    EXPECT_EQ(sprites.barrels[slot].FrameCount(), 360u);
  }
  EXPECT_TRUE(sprites.bodies[2].FrameCount() == 0);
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
  const uint8_t* first = sprites.barrels[0].Picture(0).bits;
  const uint8_t* second = sprites.barrels[1].Picture(0).bits;
  RebuildTankSprites(sprites, players, bodies, barrels);
  EXPECT_EQ(sprites.barrels[0].Picture(0).bits, first);
  EXPECT_EQ(sprites.barrels[1].Picture(0).bits, second);
  PlayerList afterLeave = {players[1]};
  RebuildTankSprites(sprites, afterLeave, bodies, barrels);
  EXPECT_EQ(sprites.barrels[0].Picture(0).bits, second);
  afterLeave[0].team = 5;
  RebuildTankSprites(sprites, afterLeave, bodies, barrels);
  Canvas magenta(60, 60);
  sprites.bodies[0].Draw(magenta.Dc(), 30, 30, 0);
  EXPECT_EQ(magenta.At(30, 30), (Rgb{248, 0, 248}));

  // Without any tank type a slot is emptied rather than left stale.
  RebuildTankSprites(sprites, players, {}, {});
  EXPECT_TRUE(sprites.bodies[0].FrameCount() == 0);

  TankPreview preview;
  BuildTankPreview(preview, players[0], 1, 0, bodies, barrels);
  EXPECT_EQ(preview.body.FrameCount(), 1u);
  Canvas p(60, 60);
  preview.body.Draw(p.Dc(), 30, 30, 0);
  EXPECT_EQ(p.At(25, 25), (Rgb{0, 248, 0}));
}

TEST(TankSprites, TanksOfOneTypeAndTeamShareOneBodyUntilOneOfThemChanges) {
  MaskedPicture body(20, 20, {2, 2, 18, 18}, kWhite);
  MaskedPicture barrel(30, 6, {15, 2, 30, 4}, kWhite);
  const PictureList bodies = PictureListOf(body);
  const PictureList barrels = PictureListOf(barrel);
  PlayerList players = {testing::Tank(0, 3, 0, 0), testing::Tank(1, 2, 0, 0), testing::Tank(2, 3, 0, 0)};
  TankSprites sprites;
  RebuildTankSprites(sprites, players, bodies, barrels);
  EXPECT_TRUE(sprites.bodies[2].SharesFramesWith(sprites.bodies[0]));
  EXPECT_FALSE(sprites.bodies[1].SharesFramesWith(sprites.bodies[0]));
  EXPECT_FALSE(sprites.barrels[2].SharesFramesWith(sprites.barrels[0]));  // numbered apart
  const auto centre = [&](size_t slot, int angle) {
    Canvas c(60, 60);
    sprites.bodies[slot].Draw(c.Dc(), 30, 30, angle);
    return c.At(30, 30);
  };
  EXPECT_EQ(centre(2, 0), (Rgb{248, 248, 0}));
  EXPECT_EQ(centre(2, 200), (Rgb{248, 248, 0}));
  // One of them changes team: its body is turned anew, the other keeps its own.
  players[0].team = 5;
  RebuildTankSprites(sprites, players, bodies, barrels);
  EXPECT_FALSE(sprites.bodies[2].SharesFramesWith(sprites.bodies[0]));
  EXPECT_EQ(centre(0, 0), (Rgb{248, 0, 248}));
  EXPECT_EQ(centre(2, 0), (Rgb{248, 248, 0}));
  EXPECT_EQ(sprites.bodies[0].FrameCount(), 360u);
  EXPECT_EQ(sprites.bodies[2].FrameCount(), 360u);
  // The sprite that shared is emptied without touching the frames it shared.
  players[0].team = 3;
  RebuildTankSprites(sprites, players, bodies, barrels);
  ASSERT_TRUE(sprites.bodies[0].SharesFramesWith(sprites.bodies[2]));
  sprites.bodies[0].Clear();
  EXPECT_EQ(sprites.bodies[2].FrameCount(), 360u);
  EXPECT_EQ(centre(2, 90), (Rgb{248, 248, 0}));
}

// ---------------------------------------------------------------------------
// The tank sprites against frames built whole

// A 24-bit bottom-up block of a whole frame, as the sprites were first built:
// every frame whole, picture and mask, for each slot.
struct WholeBlock {
  int32_t w = 0, h = 0, stride = 0;
  std::vector<uint8_t> bytes;
  WholeBlock(int32_t width, int32_t height, uint8_t fill)
      : w(width), h(height), stride((width * 3 + 3) & ~3), bytes(static_cast<size_t>(stride) * height, fill) {}
  uint8_t* At(int32_t i, int32_t j) { return &bytes[static_cast<size_t>(j) * stride + i * 3]; }
  const uint8_t* At(int32_t i, int32_t j) const { return &bytes[static_cast<size_t>(j) * stride + i * 3]; }
};

WholeBlock ReadWhole(HBITMAP bitmap, uint8_t fill) {
  const SIZE size = BitmapSize(bitmap);
  WholeBlock b(size.cx, size.cy, fill);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, size.cy, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const MemoryDc dc(nullptr);
  GetDIBits(dc.Get(), bitmap, 0, size.cy, b.bytes.data(), &info, DIB_RGB_COLORS);
  return b;
}

// The 360 whole frames of one picture or mask: frames 1-89 looked up pixel by
// pixel in frame 0 (10-bit fixed point about the centres), every later frame
// the quarter turn of the frame 90 degrees before.
std::vector<WholeBlock> WholeTurns(const WholeBlock& zero, uint8_t fill) {
  std::vector<WholeBlock> frames{zero};
  for (int32_t a = 1; a <= 89; ++a) {
    const double radians = (360 - a) * 0.017453292522222223;
    const auto c = static_cast<int32_t>(std::cos(radians) * 1024), s = static_cast<int32_t>(std::sin(radians) * 1024);
    const int32_t W = (zero.w * std::abs(c) + zero.h * std::abs(s)) >> 10;
    const int32_t H = (zero.w * std::abs(s) + zero.h * std::abs(c)) >> 10;
    WholeBlock f(W, H, fill);
    for (int32_t j = 0; j < H; ++j)
      for (int32_t i = 0; i < W; ++i) {
        const int32_t u = i - (W >> 1), v = j - (H >> 1);
        const int32_t sx = ((u * c - v * s) >> 10) + (zero.w >> 1), sy = ((u * s + v * c) >> 10) + (zero.h >> 1);
        if (sx >= 0 && sx < zero.w && sy >= 0 && sy < zero.h) std::memcpy(f.At(i, j), zero.At(sx, sy), 3);
      }
    frames.push_back(std::move(f));
  }
  for (int32_t a = 90; a <= 359; ++a) {
    const WholeBlock& src = frames[a - 90];
    WholeBlock f(src.h, src.w, fill);
    for (int32_t j = 0; j < f.h; ++j)
      for (int32_t i = 0; i < f.w; ++i) std::memcpy(f.At(i, j), src.At(j, f.w - 1 - i), 3);
    frames.push_back(std::move(f));
  }
  return frames;
}

void DrawWhole(HDC dc, const WholeBlock& f, int32_t x, int32_t y, DWORD rop) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), f.w, f.h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  StretchDIBits(dc, x - (f.w >> 1), y - (f.h >> 1), f.w, f.h, 0, 0, f.w, f.h, f.bytes.data(), &info, DIB_RGB_COLORS,
                rop);
}

// A tank picture that keeps no rules of its own: shades of colour, black
// holes inside, grey in its mask, and a pixel outside the mask that is not
// black.
MaskedPicture OddPicture(int32_t w, int32_t h, Rect opaque) {
  MaskedPicture p(w, h, opaque, kWhite);
  for (int32_t y = opaque.top; y < opaque.bottom; ++y)
    for (int32_t x = opaque.left; x < opaque.right; ++x) {
      p.picture.Set(x, y, (x + y) % 7 == 0 ? kBlack : Rgb{uint8_t(60 + 9 * x), uint8_t(255 - 7 * y), uint8_t(x * y)});
      if ((x * 3 + y) % 11 == 0) p.mask.Set(x, y, {128, 128, 128});
    }
  p.mask.Set(opaque.left, opaque.top, kWhite);
  p.picture.Set(0, h - 1, {40, 0, 90});
  return p;
}

Rgb Backdrop(int32_t x, int32_t y) { return {uint8_t(x * 5), uint8_t(y * 3), uint8_t(x ^ y)}; }

// Every slot's body and barrel drawn at every angle, pixel for pixel as the
// whole frames of its tinted pictures and its masks draw them.
void ExpectDrawnAsWholeFrames(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
                              const PictureList& barrels);

TEST(TankSprites, DrawTheSamePixelsAsWholeFramesAtEveryAngleThroughMasksSharedByType) {
  MaskedPicture body0 = OddPicture(30, 24, {2, 3, 27, 21}), barrel0 = OddPicture(40, 12, {18, 3, 40, 9});
  MaskedPicture body1 = OddPicture(26, 26, {0, 0, 26, 26});
  Bitmap barrel1(33, 9, [](int32_t x, int32_t y) { return x > 14 && y > 2 && y < 6 ? Rgb{200, 150, 90} : kBlack; });
  PictureList bodies = PictureListOf(body0, body1);
  PictureList barrels = PictureListOf(barrel0, barrel1);  // type 1's barrel has no mask
  PlayerList players = {testing::Tank(0, 0, 0, 0), testing::Tank(7, 3, 0, 0), testing::Tank(12, 5, 0, 0),
                        testing::Tank(3, 19, 0, 0)};
  players[2].picture = 1;
  players[3].picture = 9;  // a type this computer lacks: drawn as type 0
  TankSprites sprites;
  RebuildTankSprites(sprites, players, bodies, barrels);
  EXPECT_EQ(sprites.masks.size(), 3u) << "one mask of each picture with one: type 0's two, type 1's body";
  EXPECT_EQ(sprites.bodies[0].Mask(33), sprites.bodies[1].Mask(33));
  EXPECT_EQ(sprites.barrels[3].Mask(200), sprites.barrels[0].Mask(200));
  EXPECT_EQ(sprites.barrels[2].Mask(0), nullptr);

  ExpectDrawnAsWholeFrames(sprites, players, bodies, barrels);
  // Built again for new teams, in the memory of the last build.
  for (Player& p : players) p.team = static_cast<uint8_t>((p.team + 1) % 20);
  RebuildTankSprites(sprites, players, bodies, barrels);
  ExpectDrawnAsWholeFrames(sprites, players, bodies, barrels);
}

void ExpectDrawnAsWholeFrames(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
                              const PictureList& barrels) {
  for (size_t slot = 0; slot < players.size(); ++slot) {
    const Player& p = players[slot];
    const int type = DrawnTankType(p.picture, bodies, barrels);
    const Colour colour = TeamColour(p.team);
    struct Layer {
      std::vector<WholeBlock> picture, mask;
    } layers[2];
    for (int barrel = 0; barrel < 2; ++barrel) {
      const PicturePair& pair = (barrel ? barrels : bodies)[type];
      const OwnedBitmap tinted = MakeTankPicture(pair.picture.Get(), barrel ? p.id : -1, true, colour);
      layers[barrel].picture = WholeTurns(ReadWhole(tinted.Get(), 0), 0);
      if (pair.mask) layers[barrel].mask = WholeTurns(ReadWhole(pair.mask.Get(), 255), 255);
    }
    for (int32_t angle = 0; angle < 360; ++angle) {
      Canvas drawn(70, 70), whole(70, 70);
      for (Canvas* c : {&drawn, &whole})
        for (int32_t y = 0; y < 70; ++y)
          for (int32_t x = 0; x < 70; ++x) c->Set(x, y, Backdrop(x, y));
      sprites.bodies[slot].Draw(drawn.Dc(), 35, 34, angle);
      sprites.barrels[slot].Draw(drawn.Dc(), 35, 34, (angle * 7) % 360);
      for (int barrel = 0; barrel < 2; ++barrel) {
        const size_t k = barrel ? (angle * 7) % 360 : angle;
        if (!layers[barrel].mask.empty()) DrawWhole(whole.Dc(), layers[barrel].mask[k], 35, 34, SRCAND);
        DrawWhole(whole.Dc(), layers[barrel].picture[k], 35, 34, SRCPAINT);
      }
      ASSERT_EQ(drawn.Pixels(), whole.Pixels()) << "slot " << slot << " at " << angle;
    }
  }
}

// The frames of one layer as plain bytes: every frame's size, part and rows.
std::vector<uint8_t> FrameBytes(const TurnedBlocks& layer) {
  std::vector<uint8_t> bytes;
  for (size_t k = 0; k < layer.Count(); ++k) {
    const TurnedBlock& f = layer[k];
    for (int32_t v : {f.frameWidth, f.frameHeight, f.rect.left, f.rect.bottom, f.rect.width, f.rect.height})
      bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 4);
    for (int32_t j = 0; f.bits != nullptr && j < f.rect.height; ++j)
      bytes.insert(bytes.end(), f.bits + j * f.stride, f.bits + j * f.stride + f.rect.width * 3);
  }
  return bytes;
}

// A layer built again in the room of its last build, which may be a little
// larger than the new turns need, holds what a layer built afresh holds.
TEST(TurnedBlocks, TurnsBuiltAgainInTheLastBuildsRoomAreThoseOfAFreshBuild) {
  MaskedPicture large(40, 40, {2, 2, 38, 38}, kWhite), smaller(40, 40, {3, 3, 36, 37}, kWhite);
  const MemoryDc dc(nullptr);
  TurnedBlocks reused(kMaskTransparent);
  for (const MaskedPicture* p : {&large, &smaller, &smaller, &large}) {
    ASSERT_TRUE(reused.ReadFrameZero(dc.Get(), p->mask.Handle(), 40, 40));
    ASSERT_TRUE(reused.AddAllTurns());
    TurnedBlocks fresh(kMaskTransparent);
    ASSERT_TRUE(fresh.ReadFrameZero(dc.Get(), p->mask.Handle(), 40, 40));
    ASSERT_TRUE(fresh.AddAllTurns());
    ASSERT_EQ(FrameBytes(reused), FrameBytes(fresh));
    EXPECT_LE(reused.PixelBytes(), fresh.PixelBytes() + fresh.PixelBytes() / 4);
  }
}

// The tank types' lists; the object pictures' list is common_wine_test's.
TEST(PictureLoading, TankTypesEndAtTheFirstGapAndMasksAreOptional) {
  PictureFolder folder;
  for (const char* name : {"PIC\\body_0.bmp", "PIC\\barrel_0.bmp", "MASK\\body_0.bmp", "PIC\\body_1.bmp",
                           "PIC\\barrel_1.bmp", "PIC\\body_2.bmp", "MASK\\barrel_2.bmp"})
    folder.Write(name, {10, 20, 30});
  PictureList bodies, barrels;
  ASSERT_TRUE(LoadTankPictures(&bodies, &barrels));
  EXPECT_EQ(bodies.size(), 2u);  // body 2 has no barrel: no tank type
  EXPECT_EQ(barrels.size(), 2u);
  EXPECT_NE(bodies[0].mask.Get(), nullptr);
  EXPECT_EQ(barrels[0].mask.Get(), nullptr);
  EXPECT_FALSE(LoadTankPictures(&bodies, nullptr));
}

// ---------------------------------------------------------------------------
// The scene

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
    graphics.objectPictures = PictureListOf(floor, outside, rock);
    graphics.bodyPictures = PictureListOf(body);
    graphics.barrelPictures = PictureListOf(barrel);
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
  b.graphics.backBuffer = OwnedBitmap(buffer.Release());  // its pixels stay readable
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
  EXPECT_EQ(graphics.backBuffer.Get(), nullptr);
  DestroyWindow(window);
}

}  // namespace
}  // namespace bkm
