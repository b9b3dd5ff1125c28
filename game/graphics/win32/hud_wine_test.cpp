// The panel and the mini map drawn into memory device contexts and read back
// pixel by pixel, and the mini map's window built from its own template.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "common/win32/testing/bitmaps.h"
#include "game/base/window_messages.h"
#include "game/graphics/graphics_resource_ids.h"
#include "game/graphics/panel.h"
#include "game/graphics/team_colour.h"
#include "game/graphics/win32/mini_map.h"
#include "game/graphics/win32/panel.h"
#include "game/world/testing/world_fixtures.h"

namespace bkm {
namespace {

using namespace bkm::testing;

Rgb RgbOf(Colour c) { return {RedOf(c), GreenOf(c), BlueOf(c)}; }

int CountPixels(const Bitmap& b, Rect r, const std::function<bool(Rgb)>& test) {
  int n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += test(b.At(x, y)) ? 1 : 0;
  return n;
}
int CountColour(const Bitmap& b, Rect r, Rgb colour) {
  return CountPixels(b, r, [&](Rgb p) { return p == colour; });
}
// The rightmost column of `r` with a pixel other than black, or -1.
int32_t RightmostLit(const Bitmap& b, Rect r) {
  for (int32_t x = r.right; x-- > r.left;)
    for (int32_t y = r.top; y < r.bottom; ++y)
      if (!(b.At(x, y) == kBlack)) return x;
  return -1;
}

Player Named(uint16_t id, uint8_t team, const char* name) {
  Player p = testing::Tank(id, team, 0, 0, 0, 5);
  std::strncpy(p.name, name, sizeof p.name - 1);
  return p;
}

// ---------------------------------------------------------------------------
// The panel

// A 480 x 360 view: the panel from x = 480 to 760. The host (team 0) and a
// teammate, a dead opponent (team 1) and a player whose connection is gone
// (team 3).
struct PanelRoom {
  PanelRoom() {
    world.players = {Named(0, 0, "host"), Named(1, 0, "mate"), Named(2, 1, "dead"), Named(3, 3, "gone")};
    world.players[2].life = kDead;
    world.players[3].connected = 0;
    world.ownPlayerId = world.watchedPlayerId = 0;
  }
  void Draw(SessionState state) { DrawHud(canvas.Dc(), world, state); }
  static Rect RowText(size_t i) { return {480 + kPanelTextLeft, PanelRowTop(i), 760 - 1, PanelRowTop(i) + 16}; }
  static Rect Status(int32_t fromBottom) { return {480 + kPanelStatusLeft, 360 - fromBottom, 760 - 1, 376 - fromBottom}; }

  World world;
  Canvas canvas{760, 360, {1, 2, 3}};
};

TEST(Hud, APanelFramedInWhiteWithTeamMarksAndRowsInTheirColours) {
  PanelRoom room;
  room.Draw(SessionState::kRunning);
  const Bitmap& c = room.canvas;
  for (auto [x, y] : {std::pair{480, 0}, {759, 0}, {480, 359}, {759, 359}, {620, 0}, {480, 200}, {759, 200}})
    EXPECT_EQ(c.At(x, y), kWhite) << x << "," << y;
  EXPECT_EQ(c.At(700, 200), kBlack);          // the panel is filled black
  EXPECT_EQ(c.At(479, 100), (Rgb{1, 2, 3}));  // the view is left alone

  for (size_t i = 0; i < room.world.players.size(); ++i) {
    const Rgb mark = RgbOf(TeamColour(room.world.players[i].team));
    EXPECT_EQ(c.At(480 + 13, PanelRowTop(i) + 8), mark) << "mark of row " << i;
  }
  const Rect rows[] = {PanelRoom::RowText(0), PanelRoom::RowText(1), PanelRoom::RowText(2), PanelRoom::RowText(3)};
  EXPECT_GT(CountColour(c, rows[0], kWhite), 30);
  EXPECT_GT(CountColour(c, rows[1], kWhite), 30);
  EXPECT_GT(CountColour(c, rows[2], Rgb{255, 0, 0}), 30);  // dead: red
  EXPECT_EQ(CountColour(c, rows[2], kWhite), 0);
  EXPECT_GT(CountColour(c, rows[3], Rgb{128, 128, 128}), 30);  // lost: grey
  EXPECT_EQ(CountColour(c, rows[3], kWhite), 0);
  EXPECT_EQ(RightmostLit(c, {480 + 1, PanelRowTop(4), 759, PanelRowTop(4) + 16}), -1);  // no fifth row
}

TEST(Hud, HitPointsOfTheOwnTeamDuringABattleAndTheStatusLines) {
  PanelRoom before;
  before.Draw(SessionState::kInRoom);
  PanelRoom during;
  during.world.players[0].reload = 10;
  during.Draw(SessionState::kRunning);
  // "[HP:05]" in front makes the own team's rows longer, the opponents' not.
  EXPECT_GT(RightmostLit(during.canvas, PanelRoom::RowText(0)), RightmostLit(before.canvas, PanelRoom::RowText(0)) + 40);
  EXPECT_GT(RightmostLit(during.canvas, PanelRoom::RowText(1)), RightmostLit(before.canvas, PanelRoom::RowText(1)) + 40);
  EXPECT_EQ(RightmostLit(during.canvas, PanelRoom::RowText(2)), RightmostLit(before.canvas, PanelRoom::RowText(2)));

  // Ammunition and hit points always, the reload line only while reloading.
  for (int32_t line : {21, 37}) {
    EXPECT_GT(CountColour(before.canvas, PanelRoom::Status(line), kWhite), 30) << line;
    EXPECT_GT(CountColour(during.canvas, PanelRoom::Status(line), kWhite), 30) << line;
  }
  EXPECT_EQ(CountColour(before.canvas, PanelRoom::Status(53), kWhite), 0);
  EXPECT_GT(CountColour(during.canvas, PanelRoom::Status(53), kWhite), 30);

  // Without a watched player in the list: the frame and nothing else.
  PanelRoom nobody;
  nobody.world.watchedPlayerId = 9;
  nobody.Draw(SessionState::kRunning);
  EXPECT_EQ(RightmostLit(nobody.canvas, {481, 1, 759, 359}), -1);
}

// ---------------------------------------------------------------------------
// The mini map

constexpr Rgb kFloor{0x50, 0xF0, 0x3C};
constexpr Rgb kOutside{9, 9, 9};

struct MiniMapRig {
  explicit MiniMapRig(int32_t w = 200, int32_t h = 200) : canvas(w, h, {7, 7, 7}) {
    pictures = PictureListOf(floor, outside);
    window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, w, h, nullptr, nullptr, nullptr, nullptr);
    state.bufferSize = {w, h};
  }
  ~MiniMapRig() { DestroyWindow(window); }
  void Rebuild(int32_t mapWidth, int32_t mapHeight) {
    world.map = testing::Map(mapWidth, mapHeight);
    RebuildMiniMapImage(window, state, world.map, pictures);
  }
  void Compose(SessionState s) { ComposeMiniMap(canvas.Dc(), state, world, s); }
  // Half-tone stretching is not bit-exact under Wine: a flat colour is close.
  bool IsFloor(int32_t x, int32_t y) const {
    const Rgb p = canvas.At(x, y);
    return std::abs(p.r - kFloor.r) < 12 && std::abs(p.g - kFloor.g) < 12 && std::abs(p.b - kFloor.b) < 12;
  }

  Bitmap floor{32, 32, [](int32_t, int32_t) { return kFloor; }};
  Bitmap outside{32, 32, [](int32_t, int32_t) { return kOutside; }};
  PictureList pictures;
  HWND window;
  MiniMapState state;
  World world;
  Canvas canvas;
};

TEST(MiniMap, AWideMapFillsTheWidthOfASquareAreaCentredAndATallOneTheHeight) {
  MiniMapRig wide;
  wide.Rebuild(1000, 500);
  EXPECT_EQ(wide.state.fit.rect, (Rect{0, 50, 200, 150}));
  wide.Compose(SessionState::kIdle);
  for (int32_t x : {0, 100, 199}) {
    EXPECT_EQ(wide.canvas.At(x, 49), kBlack) << x;
    EXPECT_TRUE(wide.IsFloor(x, 50)) << x;
    EXPECT_TRUE(wide.IsFloor(x, 149)) << x;
    EXPECT_EQ(wide.canvas.At(x, 150), kBlack) << x;
  }
  EXPECT_EQ(wide.canvas.At(100, 0), kBlack);

  MiniMapRig tall;
  tall.Rebuild(500, 1000);
  EXPECT_EQ(tall.state.fit.rect, (Rect{50, 0, 150, 200}));
  tall.Compose(SessionState::kIdle);
  for (int32_t y : {0, 100, 199}) {
    EXPECT_EQ(tall.canvas.At(49, y), kBlack) << y;
    EXPECT_TRUE(tall.IsFloor(50, y)) << y;
    EXPECT_TRUE(tall.IsFloor(149, y)) << y;
    EXPECT_EQ(tall.canvas.At(150, y), kBlack) << y;
  }
  // A map without area leaves only black.
  MiniMapRig none;
  none.Rebuild(0, 500);
  none.Compose(SessionState::kIdle);
  EXPECT_EQ(none.state.image.Get(), nullptr);
  EXPECT_EQ(none.canvas.At(100, 100), kBlack);
}

TEST(MiniMap, FramesAndTheTeamsIdsOnlyInABattle) {
  MiniMapRig rig;
  rig.Rebuild(1000, 500);
  rig.world.players = {testing::Tank(0, 0, 502.5, 252.5), testing::Tank(4, 1, 900, 400)};
  rig.world.ownPlayerId = rig.world.watchedPlayerId = 0;
  rig.world.players[0].sniperMode = 1;
  rig.world.players[0].barrelAngle = 90;
  constexpr Rgb kLightGrey{192, 192, 192}, kRed{255, 0, 0};

  rig.Compose(SessionState::kInRoom);
  EXPECT_TRUE(rig.IsFloor(52, 100));  // only the map
  EXPECT_EQ(rig.canvas.At(76, 40), kBlack);  // above the map image

  rig.Compose(SessionState::kRunning);
  // The view frame (52, 64)-(148, 136) and the scope frame (76, 23)-(124, 59).
  EXPECT_EQ(rig.canvas.At(52, 100), kLightGrey);
  EXPECT_EQ(rig.canvas.At(147, 100), kLightGrey);
  EXPECT_EQ(rig.canvas.At(100, 64), kLightGrey);
  EXPECT_EQ(rig.canvas.At(100, 135), kLightGrey);
  EXPECT_TRUE(rig.IsFloor(53, 100));
  EXPECT_EQ(rig.canvas.At(76, 40), kRed);
  EXPECT_EQ(rig.canvas.At(123, 40), kRed);
  EXPECT_EQ(rig.canvas.At(100, 58), kRed);
  // "00" in black over the own tank's point (100, 100), none over the opponent's.
  EXPECT_GT(CountColour(rig.canvas, {88, 92, 112, 110}, kBlack), 5);
  EXPECT_EQ(CountColour(rig.canvas, {168, 122, 192, 140}, kBlack), 0);
}

TEST(MiniMap, TheWindowMakesItsBufferAndRebuildsOnItsMessageAndHidesOnClose) {
  MiniMapState state;
  World world;
  world.map = testing::Map(1000, 500);
  const Session session{SessionState::kIdle, 0};
  Bitmap floor(32, 32, [](int32_t, int32_t) { return kFloor; });
  Bitmap outside(32, 32, [](int32_t, int32_t) { return kOutside; });
  const PictureList pictures = PictureListOf(floor, outside);
  int titles = 0;
  MiniMapParts parts{state, world, session, pictures, [&] { ++titles; }};
  HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MINIMAP), nullptr, MiniMapProc,
                                   reinterpret_cast<LPARAM>(&parts));
  ASSERT_NE(dialog, nullptr);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(state.bufferSize.cx, client.right);
  EXPECT_EQ(state.bufferSize.cy, client.bottom);
  EXPECT_NE(state.buffer.Get(), nullptr);
  EXPECT_EQ(state.image.Get(), nullptr);

  SendMessageW(dialog, kMsgMiniMapInit, 0, 0);
  EXPECT_EQ(titles, 1);
  EXPECT_NE(state.image.Get(), nullptr);
  EXPECT_EQ(state.fit.rect, FitMapImage(client.right, client.bottom, 1000, 500).rect);
  EXPECT_EQ(state.fit.rect.Width(), client.right);  // a wide map in this area fills its width

  ShowWindow(dialog, SW_SHOW);
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
  EXPECT_EQ(state.buffer.Get(), nullptr);
  EXPECT_EQ(state.image.Get(), nullptr);
}

}  // namespace
}  // namespace bkm
