// The graphics drawn pixel by pixel into memory device contexts: turning
// sprites, team tints, tank pictures and whole scenes (the pictures, tiles and
// map objects of both programs are common_wine_test's).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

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
