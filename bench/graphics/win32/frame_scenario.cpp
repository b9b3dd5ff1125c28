// A timed scenario under Wine with the generated data: the rebuild of every
// tank sprite for 20 players, the mini map's picture of the largest map, and
// full frames of that map with 20 tanks and 200 shells in view, with and
// without the panel and the mini map's repaint. Prints each figure with what
// it is measured against: the 1,000 ms count-down step (goals: a rebuild from
// nothing under 50 ms, a joining player under 10 ms, the mini map's picture
// under 20 %), 100 MiB of sprites, and the 33 ms draw interval (goal: under
// 25 %).
//
//   graphics_frame_scenario <data folder> [frames] [picture folder]
//
// With a picture folder it also saves frames there as bitmaps, for a look:
// the crowded frame, and a lone tank on the default map with its count down,
// its normal view and its scope.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "common/win32/gdi_owners.h"
#include "common/win32/testing/bitmaps.h"
#include "game/graphics/win32/mini_map.h"
#include "game/graphics/win32/panel.h"
#include "game/graphics/win32/scene.h"
#include "game/graphics/win32/testing/recording_scene_host.h"
#include "game/world/player_list.h"
#include "game/world/shot_table.h"
#if __has_include("game/graphics/win32/frame_bitmap.h")
#include "game/graphics/win32/frame_bitmap.h"
#define BKM_HAS_FRAME_BITMAP 1
#endif

namespace bkm {
namespace {

constexpr double kCountDownStepMs = 1000;
constexpr double kRebuildGoalMs = 50;
constexpr double kJoinGoalMs = 10;
constexpr double kMemoryGoalMiB = 100;
constexpr double kMiniMapGoalShare = 0.20;
// The mini map's client area in the game: dialog 113, 160 x 160 dialog units.
constexpr int kMiniMapSide = 240;
constexpr double kDrawIntervalMs = 33;
constexpr int kPlayers = 20;
constexpr int kShells = 200;

using testing::RecordingHost;

// The buffers as the game makes them (a build before frame bitmaps made
// device bitmaps).
OwnedBitmap BufferLike(HWND window, int32_t width, int32_t height) {
  const WindowDc dc(window);
#ifdef BKM_HAS_FRAME_BITMAP
  return CreateFrameBitmap(dc.Get(), width, height);
#else
  return OwnedBitmap(CreateCompatibleBitmap(dc.Get(), width, height));
#endif
}

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Figures {
  double mean, best, worst, median;
  size_t over8;  // frames over 8 ms
};
Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const size_t n = ms.size();
  const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
  const size_t over8 = static_cast<size_t>(ms.end() - std::upper_bound(ms.begin(), ms.end(), 8.0));
  return {std::accumulate(ms.begin(), ms.end(), 0.0) / n, ms.front(), ms.back(), median, over8};
}

// 20 tanks of every team and type around the camera tank at (2000, 2000),
// and 200 shells in view.
void FillBattle(World& world) {
  world.players.clear();
  for (int i = 0; i < kPlayers; ++i) {
    Player p{};
    p.id = static_cast<uint16_t>(i);
    p.team = static_cast<uint8_t>(i % 4);
    p.picture = static_cast<uint8_t>(i);
    p.connected = 1;
    p.x = 2000 + (i == 0 ? 0 : 40 + (i * 37) % 200);
    p.y = 2000 + (i == 0 ? 0 : ((i * 53) % 300) - 150);
    p.bodyAngle = static_cast<int16_t>((i * 47) % 360);
    p.barrelAngle = static_cast<int16_t>((i * 13) % 90);
    p.scopeDistance = 600;
    p.hitPoints = 10;
    world.players.push_back(p);
  }
  world.players[0].bodyAngle = 0;
  world.players[0].barrelAngle = 0;
  world.ownPlayerId = world.watchedPlayerId = 0;
  AllocateShotTable(world.shots, kShells);
  for (int i = 0; i < kShells; ++i) {
    Shot& s = world.shots.slots[i];
    s.owner = 0;
    s.state = kShotFlying;
    s.picture = i % 10 == 0 ? 3 : 2;
    s.width = s.height = i % 10 == 0 ? 10 : 5;
    s.x = 1780 + (i * 29) % 460;
    s.y = 1830 + (i * 71) % 340;
  }
}

// The floor and surroundings as the scene draws them: the tiled copies it
// keeps, where the build keeps them and has made them.
template <typename G>
std::pair<HBITMAP, HBITMAP> BackgroundAsDrawn(const G& g) {
  const PictureList& p = g.objectPictures;
  if constexpr (requires { g.backgroundTiles.floor; }) {
    if (g.backgroundTiles.floor && g.backgroundTiles.outside)
      return {g.backgroundTiles.floor.Get(), g.backgroundTiles.outside.Get()};
  }
  return {p[0].picture.Get(), p[1].picture.Get()};
}

// A layer of map objects as the scene draws it: with the copies of tiled
// pictures it keeps, where the build keeps them.
template <typename G>
void DrawObjectsAsDrawn(HDC dc, const Rect& area, const G& g, const World& world, bool front) {
  if constexpr (requires { g.tiledObjects.copies; }) {
    DrawMapObjects(dc, area, world.map, g.objectPictures, front, false, &g.tiledObjects.copies);
  } else {
    DrawMapObjects(dc, area, world.map, g.objectPictures, front, false);
  }
}

// Where the time of a normal-view frame goes, layer by layer, drawn into the
// back buffer without the vision cone's clip.
void PrintBreakdown(GraphicsState& g, World& world, HWND window, int frames) {
  world.players[0].sniperMode = 0;
  const WindowDc windowDc(window);
  const SelectedBitmap buffer(windowDc.Get(), g.backBuffer.Get());
  const HDC dc = buffer.Dc();
  const Rect area = NormalViewArea(world.players[0].x, world.players[0].y, 480, 360);
  const auto time = [&](const char* what, auto draw) {
    const double start = NowMs();
    for (int f = 0; f < frames; ++f) draw();
    std::printf("  %-28s %.3f ms a frame\n", what, (NowMs() - start) / frames);
  };
  const PictureList& p = g.objectPictures;
  RecordingHost host;
  time("the whole DrawScene", [&] { DrawScene(dc, g, world, {SessionState::kRunning, 0}, host); });
  time("fill black", [&] {
    RECT all{0, 0, 760, 360};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  });
  const auto [floor, outside] = BackgroundAsDrawn(g);
  time("background", [&] { DrawBackground(dc, area, world.map.width, world.map.height, floor, outside); });
  time("map objects, back layer", [&] { DrawObjectsAsDrawn(dc, area, g, world, false); });
  time("map objects, front layer", [&] { DrawObjectsAsDrawn(dc, area, g, world, true); });
  time("tanks", [&] { DrawTanks(dc, area, world.players, g.tanks); });
  time("shells", [&] { DrawShots(dc, area, world.shots, p); });
  time("panel (DrawHud)", [&] { DrawHud(dc, world, SessionState::kRunning); });
  time("present (blit to the window)", [&] {
    BitBlt(windowDc.Get(), 0, 0, 760, 360, dc, 0, 0, SRCCOPY);
  });
  // What the steps around the drawing cost: each frame takes the window's
  // device context and a memory context for the back buffer twice (the
  // scene, then the present), and the mini map's repaint once more.
  time("GetDC and ReleaseDC of the window", [&] { const WindowDc again(window); });
  const OwnedBitmap like(CreateCompatibleBitmap(windowDc.Get(), 760, 360));
  time("a memory DC holding a device bitmap", [&] { const SelectedBitmap again(windowDc.Get(), like.Get()); });
  time("InvalidateRect of a window", [&] { InvalidateRect(window, nullptr, FALSE); });
}

// The windows are shown and painted before a frame is timed.
void PumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// What the game's scene host does: the real panel; the mini map's repaint
// is timed apart, as it happens in the mini map's own paint message.
class PanelHost : public SceneHost {
 public:
  explicit PanelHost(const World& world) : world_(world) {}
  void DrawHud(HDC dc) override { bkm::DrawHud(dc, world_, SessionState::kRunning); }
  void RefreshWindowTitle() override {}
  void InvalidateMiniMap() override {}

 private:
  const World& world_;
};

// The mini map's picture of the whole map, made again as each new map makes
// it, against the count-down step it may delay.
void PrintMiniMapRebuild(GraphicsState& g, const World& world, HWND miniWindow) {
  std::vector<double> ms;
  for (int run = 0; run < 5; ++run) {
    const double start = NowMs();
    RebuildMiniMapImage(miniWindow, g.miniMap, world.map, g.objectPictures);
    ms.push_back(NowMs() - start);
  }
  const Figures m = Summarise(ms);
  std::printf("RebuildMiniMapImage, %d x %d map with %zu objects into %d x %d: mean %.1f ms (best %.1f, worst %.1f)\n"
              "  = %.1f %% of the 1,000 ms count-down step; goal under %.0f %%: %s\n",
              world.map.width, world.map.height, world.map.objects.size(), kMiniMapSide, kMiniMapSide, m.mean, m.best,
              m.worst, 100 * m.mean / kCountDownStepMs, 100 * kMiniMapGoalShare,
              m.mean < kMiniMapGoalShare * kCountDownStepMs ? "met" : "NOT met");
}

// A frame as the game makes it while a battle runs: the battlefield with the
// panel, presented, then the mini map's repaint (its buffer composed and
// copied to its window).
void PrintFrameWithPanelAndMiniMap(GraphicsState& g, World& world, HWND window, HWND miniWindow, int frames) {
  PanelHost host(world);
  world.players[0].sniperMode = 0;
  std::vector<double> ms, miniMs;
  PumpMessages();
  for (int f = 0; f < frames; ++f) {
    world.players[0].barrelAngle = static_cast<int16_t>(f % 360);
    for (Shot& s : world.shots.slots) s.x += (f % 2 == 0) ? 1 : -1;
    // A mark between frames for a trace of the calls a frame makes, outside
    // the time measured: a look for a file that is not there shows in a trace
    // of the Win32 calls (WINEDEBUG=+relay) and of the system calls (strace).
    GetFileAttributesW(L"bkm-frame-mark");
    const double start = NowMs();
    RedrawScene(g, window, world, {SessionState::kRunning, 0}, host);
    const double mini = NowMs();
    {
      const WindowDc target(miniWindow);
      const SelectedBitmap buffer(target.Get(), g.miniMap.buffer.Get());
      ComposeMiniMap(buffer.Dc(), g.miniMap, world, SessionState::kRunning);
      BitBlt(target.Get(), 0, 0, kMiniMapSide, kMiniMapSide, buffer.Dc(), 0, 0, SRCCOPY);
    }
    const double end = NowMs();
    ms.push_back(end - start);
    miniMs.push_back(end - mini);
  }
  const Figures fr = Summarise(ms), mm = Summarise(miniMs);
  std::printf("RedrawScene with the panel and the mini map's repaint, normal view, 20 tanks, 200 shells, %d frames: "
              "mean %.2f ms (best %.2f, worst %.2f; the mini map %.2f of it)\n"
              "  = %.1f %% of the 33 ms draw interval; goal under 25 %%: %s\n",
              frames, fr.mean, fr.best, fr.worst, mm.mean, 100 * fr.mean / kDrawIntervalMs,
              fr.mean < 0.25 * kDrawIntervalMs ? "met" : "NOT met");
  std::printf("normal view frame: median %.3f ms, worst %.2f ms, %zu of %d frames over 8 ms\n", fr.median, fr.worst,
              fr.over8, frames);
}

void SaveFrame(const GraphicsState& g, const std::string& path) {
  std::printf("saved %s: %s\n", path.c_str(), testing::SaveBitmapFile(g.backBuffer.Get(), path) ? "yes" : "FAILED");
}

// One tank alone on the default map, at its first team base, as a host sees
// a battle it starts by itself; then its count-down screen and its scope.
void SaveLoneBattle(GraphicsState& g, HWND window, RecordingHost& host, const std::string& folder) {
  World world;
  if (LoadMapFile("beta.mpd", world.map) != 1) return;
  Player p{};
  p.connected = 1;
  p.hitPoints = 10;
  p.scopeDistance = 500;
  // Battle setup gives the lone team the first base; the others stay unowned.
  for (MapObject& o : world.map.objects) {
    if (o.kind != static_cast<uint8_t>(ObjectKind::kTeamBase)) continue;
    o.team = 0;
    p.x = (o.left + o.right) / 2.0 + 120;
    p.y = (o.top + o.bottom) / 2.0 + 60;
    break;
  }
  p.bodyAngle = 300;
  p.barrelAngle = 70;
  world.players = {p};
  world.ownPlayerId = world.watchedPlayerId = 0;
  AllocateShotTable(world.shots, 10);
  world.shots.slots[0].state = kShotFlying;
  world.shots.slots[0].picture = 2;
  world.shots.slots[0].width = world.shots.slots[0].height = 5;
  world.shots.slots[0].x = p.x + 60 * std::cos(10 * 3.141592654 / 180);
  world.shots.slots[0].y = p.y - 60 * std::sin(10 * 3.141592654 / 180);
  RebuildTankSprites(g.tanks, world.players, g.bodyPictures, g.barrelPictures);
  RedrawScene(g, window, world, {SessionState::kCountDown, 3}, host);
  SaveFrame(g, folder + "\\beta_countdown.bmp");
  RedrawScene(g, window, world, {SessionState::kRunning, 0}, host);
  SaveFrame(g, folder + "\\beta_lone.bmp");
  world.players[0].sniperMode = 1;
  RedrawScene(g, window, world, {SessionState::kRunning, 0}, host);
  SaveFrame(g, folder + "\\beta_sniper.bmp");
}

// Where a rebuild from nothing spends its time: making the tinted and
// numbered pictures with GDI, turning the masks of the tank types in use
// (once each, shared by every slot of the type), reading the pictures into
// frame 0, and turning them.
void PrintRebuildBreakdown(const GraphicsState& g, const World& world) {
  double make = 0, masks = 0, create = 0, turn = 0;
  std::vector<std::pair<HBITMAP, std::shared_ptr<TurnedBlocks>>> turnedMasks;
  const auto maskOf = [&](HBITMAP mask) -> std::shared_ptr<const TurnedBlocks> {
    if (mask == nullptr) return nullptr;
    for (const auto& [source, turned] : turnedMasks)
      if (source == mask) return turned;
    const double t = NowMs();
    auto turned = std::make_shared<TurnedBlocks>(kMaskTransparent);
    const MemoryDc dc(nullptr);
    const SIZE size = BitmapSize(mask);
    turned->ReadFrameZero(dc.Get(), mask, size.cx, size.cy);
    turned->AddAllTurns();
    masks += NowMs() - t;
    turnedMasks.push_back({mask, turned});
    return turned;
  };
  auto sprites = std::make_unique<TankSprites>();  // empty, as before a first rebuild
  for (size_t i = 0; i < world.players.size(); ++i) {
    const Player& p = world.players[i];
    const int type = DrawnTankType(p.picture, g.bodyPictures, g.barrelPictures);
    for (bool barrel : {false, true}) {
      const PicturePair& pair = (barrel ? g.barrelPictures : g.bodyPictures)[type];
      RotationSprite& sprite = (barrel ? sprites->barrels : sprites->bodies)[i];
      double t = NowMs();
      const OwnedBitmap tinted = MakeTankPicture(pair.picture.Get(), barrel ? p.id : -1, true, TeamColour(p.team));
      make += NowMs() - t;
      std::shared_ptr<const TurnedBlocks> mask = maskOf(pair.mask.Get());
      t = NowMs();
      sprite.Create(tinted.Get(), std::move(mask));
      create += NowMs() - t;
      t = NowMs();
      sprite.BuildRotations();
      turn += NowMs() - t;
    }
  }
  std::printf("  of which: tinted pictures %.1f ms, %zu masks turned %.1f ms, frame 0 %.1f ms, 359 turns x 40 "
              "pictures %.1f ms\n",
              make, turnedMasks.size(), masks, create, turn);
}

int Run(int argc, char** argv) {
  if (argc < 2 || !SetCurrentDirectoryA(argv[1])) {
    std::fprintf(stderr, "usage: graphics_frame_scenario <data folder> [frames] [picture folder]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
  GraphicsState graphics;
  LoadObjectPictures(&graphics.objectPictures);
  LoadTankPictures(&graphics.bodyPictures, &graphics.barrelPictures);
  World world;
  if (LoadMapFile("grand.mpd", world.map) != 1) {
    std::fprintf(stderr, "grand.mpd did not load from %s\n", argv[1]);
    return 1;
  }
  std::printf("data: %zu object pictures, %zu tank types, map %s %d x %d with %zu objects\n",
              graphics.objectPictures.size(), graphics.bodyPictures.size(), world.map.Name().c_str(),
              world.map.width, world.map.height, world.map.objects.size());
  FillBattle(world);

  // The rebuild of every slot from nothing, masks and all, as at the first
  // player list; then of every slot when every team changes, the masks kept.
  std::vector<double> inOrder;  // of the last rebuilds, run by run
  const auto rebuilds = [&](bool fromNothing) {
    std::vector<double> ms;
    for (int run = 0; run < 5; ++run) {
      // Every run gives every player another team than the run before.
      for (int i = 0; i < kPlayers; ++i) world.players[i].team = static_cast<uint8_t>((i + run + fromNothing) % 4);
      if (fromNothing) graphics.tanks.Clear();
      const double start = NowMs();
      RebuildTankSprites(graphics.tanks, world.players, graphics.bodyPictures, graphics.barrelPictures);
      ms.push_back(NowMs() - start);
    }
    inOrder = ms;
    return Summarise(ms);
  };
  const auto printRuns = [&] {
    std::printf("  run by run:");
    for (double ms : inOrder) std::printf(" %.1f", ms);
    std::printf(" ms\n");
  };
  const Figures r = rebuilds(true);
  std::printf("RebuildTankSprites from nothing, 20 players, 40 sprites x 360 frames and the masks of %zu tank "
              "pictures: mean %.1f ms (best %.1f, worst %.1f)\n",
              graphics.tanks.masks.size(), r.mean, r.best, r.worst);
  printRuns();
  std::printf("  = %.1f %% of the 1,000 ms count-down step; goal under %.0f ms: %s\n",
              100 * r.mean / kCountDownStepMs, kRebuildGoalMs, r.mean < kRebuildGoalMs ? "met" : "NOT met");
  std::printf("  the sprites hold %.1f MiB of pixel blocks; goal at most %.0f MiB: %s\n",
              graphics.tanks.PixelBytes() / 1048576.0, kMemoryGoalMiB,
              graphics.tanks.PixelBytes() <= kMemoryGoalMiB * 1048576.0 ? "met" : "NOT met");
  const Figures teams = rebuilds(false);
  std::printf("RebuildTankSprites when every team changes, the masks kept: mean %.1f ms (best %.1f, worst %.1f)\n",
              teams.mean, teams.best, teams.worst);
  printRuns();

  PrintRebuildBreakdown(graphics, world);

  // A player joins: the list grows by one at the end, a player with a new id.
  std::vector<double> join;
  for (int run = 0; run < 5; ++run) {
    PlayerList before(world.players.begin(), world.players.end() - 1);
    RebuildTankSprites(graphics.tanks, before, graphics.bodyPictures, graphics.barrelPictures);
    world.players.back().id = static_cast<uint16_t>(kPlayers + run);
    const double start = NowMs();
    RebuildTankSprites(graphics.tanks, world.players, graphics.bodyPictures, graphics.barrelPictures);
    join.push_back(NowMs() - start);
  }
  const Figures j = Summarise(join);
  std::printf("RebuildTankSprites when a 20th player joins: mean %.1f ms (best %.1f, worst %.1f) = %.1f %% of the "
              "count-down step; goal under %.0f ms: %s\n",
              j.mean, j.best, j.worst, 100 * j.mean / kCountDownStepMs, kJoinGoalMs,
              j.mean < kJoinGoalMs ? "met" : "NOT met");

  // Shown, as the game's windows are: a copy to a visible window is what the
  // display costs.
  HWND window = CreateWindowExW(0, L"STATIC", L"scenario", WS_POPUP | WS_VISIBLE, 0, 0, 760, 360, nullptr, nullptr,
                                nullptr, nullptr);
  graphics.backBuffer = BufferLike(window, 760, 360);
  graphics.backBufferSize = {760, 360};
  RecordingHost host;
  PumpMessages();
  for (bool sniper : {false, true}) {
    world.players[0].sniperMode = sniper ? 1 : 0;
    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
      world.players[0].barrelAngle = static_cast<int16_t>(f % 360);
      for (Shot& s : world.shots.slots) s.x += (f % 2 == 0) ? 1 : -1;
      const double start = NowMs();
      RedrawScene(graphics, window, world, {SessionState::kRunning, 0}, host);
      ms.push_back(NowMs() - start);
    }
    const Figures fr = Summarise(ms);
    std::printf("RedrawScene, %s view, grand map, 20 tanks, 200 shells, %d frames: mean %.2f ms (best %.2f, "
                "worst %.2f)\n  = %.1f %% of the 33 ms draw interval; goal under 25 %%: %s\n",
                sniper ? "sniper" : "normal", frames, fr.mean, fr.best, fr.worst, 100 * fr.mean / kDrawIntervalMs,
                fr.mean < 0.25 * kDrawIntervalMs ? "met" : "NOT met");
  }
  PrintBreakdown(graphics, world, window, frames);

  HWND miniWindow = CreateWindowExW(0, L"STATIC", L"mini map", WS_POPUP | WS_VISIBLE, 760, 0, kMiniMapSide,
                                    kMiniMapSide, nullptr, nullptr, nullptr, nullptr);
  graphics.miniMap.buffer = BufferLike(miniWindow, kMiniMapSide, kMiniMapSide);
  graphics.miniMap.bufferSize = {kMiniMapSide, kMiniMapSide};
  PrintMiniMapRebuild(graphics, world, miniWindow);
  PrintFrameWithPanelAndMiniMap(graphics, world, window, miniWindow, frames);
  if (argc > 3) {
    const std::string folder = argv[3];
    world.players[0].sniperMode = 0;
    world.players[0].barrelAngle = 20;
    RedrawScene(graphics, window, world, {SessionState::kRunning, 0}, host);
    SaveFrame(graphics, folder + "\\grand_crowded.bmp");
    PanelHost panel(world);
    RedrawScene(graphics, window, world, {SessionState::kRunning, 0}, panel);
    SaveFrame(graphics, folder + "\\grand_with_panel.bmp");
    world.players[0].sniperMode = 1;
    RedrawScene(graphics, window, world, {SessionState::kRunning, 0}, panel);
    SaveFrame(graphics, folder + "\\grand_sniper_with_panel.bmp");
    world.players[0].sniperMode = 0;
    std::printf("saved %s: %s\n", (folder + "\\grand_mini_map.bmp").c_str(),
                testing::SaveBitmapFile(graphics.miniMap.buffer.Get(), folder + "\\grand_mini_map.bmp") ? "yes"
                                                                                                     : "FAILED");
    SaveLoneBattle(graphics, window, host, folder);
  }
  DestroyWindow(miniWindow);
  DestroyWindow(window);
  return 0;
}

}  // namespace
}  // namespace bkm

int main(int argc, char** argv) { return bkm::Run(argc, argv); }
