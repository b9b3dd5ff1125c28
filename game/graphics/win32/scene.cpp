#include "game/graphics/win32/scene.h"

#include <cstdio>
#include <utility>

#include "common/win32/wide_text.h"
#include "game/graphics/win32/frame_bitmap.h"

namespace bkm {

namespace {

// Object pictures 0 and 1 are the floor and the surroundings.
constexpr size_t kFloor = 0;
constexpr size_t kSurroundings = 1;

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;

// The window's device context and a memory device context holding the back
// buffer, for one drawing step; neither without a back buffer.
struct BackBufferDc {
  BackBufferDc(HWND window, HBITMAP backBuffer) {
    if (backBuffer == nullptr) return;
    windowDc = WindowDc(window);
    if (windowDc) buffer = SelectedBitmap(windowDc.Get(), backBuffer);
  }
  bool Ok() const { return static_cast<bool>(buffer); }

  WindowDc windowDc;
  SelectedBitmap buffer;  // released before the window's context
};

// The clip region of a device context, put back as it was when this ends.
// (Saving and restoring the whole context would select its font again on
// every restore, which Wine pays for with a look-up of the X resources.)
class ClipKept {
 public:
  explicit ClipKept(HDC dc) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0)) {
    had_ = saved_ && GetClipRgn(dc_, saved_.Get()) == 1;
  }
  ~ClipKept() { SelectClipRgn(dc_, had_ ? saved_.Get() : nullptr); }
  ClipKept(const ClipKept&) = delete;
  ClipKept& operator=(const ClipKept&) = delete;

 private:
  HDC dc_;
  OwnedRegion saved_;
  bool had_ = false;
};

void FillBlack(HDC dc, int32_t width, int32_t height) {
  RECT r{0, 0, width, height};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void DrawText932(HDC dc, const char* text, RECT r, UINT format) {
  const std::wstring wide = WideFromCp932(text);
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
}

void DrawCountDown(HDC dc, int32_t count, int32_t width, int32_t height) {
  FillBlack(dc, width, height);
  char text[64];
  std::snprintf(text, sizeof text, "ゲーム開始 %d 秒前", count);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
  DrawText932(dc, text, {0, 0, width, height}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

// Every byte of the device rectangle (0, 0, W, H) inside `region` AND 0xAA:
// the device context's own brush in that colour, combined with the pixels
// (destination AND pattern), so no bitmap is made for it each frame.
void Darken(HDC dc, HRGN region, int32_t width, int32_t height) {
  constexpr DWORD kPatternAnd = 0x00A000C9;  // DPa
  const ClipKept clip(dc);
  ExtSelectClipRgn(dc, region, RGN_AND);
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
  const COLORREF oldColour = SetDCBrushColor(dc, kDarkening);
  PatBlt(dc, 0, 0, width, height, kPatternAnd);
  SetDCBrushColor(dc, oldColour);
  SelectObject(dc, oldBrush);
}

void DrawLineOfFire(HDC dc, const LineOfFire& line) {
  const OwnedPen pen(CreatePen(PS_SOLID, 2, RGB(255, 0, 0)));
  if (!pen) return;
  const Selection selectedPen(dc, pen.Get());
  MoveToEx(dc, line.from.x, line.from.y, nullptr);
  LineTo(dc, line.to.x, line.to.y);
}

OwnedRegion PolygonRegion(const std::array<Point, 5>& points) {
  POINT p[5];
  for (size_t i = 0; i < points.size(); ++i) p[i] = {points[i].x, points[i].y};
  return OwnedRegion(CreatePolygonRgn(p, 5, WINDING));
}

// Copies of a tile side by side across at least this many pixels each way:
// the background fills whole views, tiled objects are smaller and more.
constexpr int32_t kBackgroundTiledSide = 512;
constexpr int32_t kObjectTiledSide = 256;

// `picture` repeated whole in a bitmap like those `dc` draws into; none when
// it cannot be made (the picture itself is tiled then).
OwnedBitmap Tiled(HDC dc, HBITMAP picture, int32_t side) {
  const SIZE tile = BitmapSize(picture);
  if (tile.cx <= 0 || tile.cy <= 0) return {};
  const int32_t across = (side + tile.cx - 1) / tile.cx, down = (side + tile.cy - 1) / tile.cy;
  if (across == 1 && down == 1) return {};  // as large already: nothing to gain
  OwnedBitmap tiled = CreateFrameBitmap(dc, tile.cx * across, tile.cy * down);
  const SelectedBitmap target(dc, tiled.Get());
  const SelectedBitmap source(dc, picture);
  if (!target || !source) return {};
  for (int32_t j = 0; j < down; ++j)
    for (int32_t i = 0; i < across; ++i)
      BitBlt(target.Dc(), i * tile.cx, j * tile.cy, tile.cx, tile.cy, source.Dc(), 0, 0, SRCCOPY);
  return tiled;
}

// The background's tiles for the floor and surroundings pictures, made on
// their first frame; the pictures themselves when the copies cannot be made.
std::pair<HBITMAP, HBITMAP> BackgroundPictures(HDC dc, BackgroundTiles& tiles, HBITMAP floor, HBITMAP outside) {
  if (tiles.floorSource != floor || tiles.outsideSource != outside) {
    tiles.floor = Tiled(dc, floor, kBackgroundTiledSide);
    tiles.outside = outside ? Tiled(dc, outside, kBackgroundTiledSide) : OwnedBitmap();
    tiles.floorSource = floor;
    tiles.outsideSource = outside;
  }
  return {tiles.floor ? tiles.floor.Get() : floor, tiles.outside ? tiles.outside.Get() : outside};
}

// Copies for the pictures of the map's tiled objects that have none yet; a
// picture whose mask differs from it in size gets none.
const PictureList& TiledObjectPictures(HDC dc, TiledObjectCopies& t, const MapData& map,
                                       const PictureList& pictures) {
  if (t.copies.size() != pictures.size()) {
    t.copies.clear();
    t.copies.resize(pictures.size());
    t.sources.assign(pictures.size(), nullptr);
  }
  for (const MapObject& o : map.objects) {
    const size_t k = o.PictureNumber();
    if (!o.Tiled() || k >= pictures.size() || t.sources[k] == pictures[k].picture.Get()) continue;
    const PicturePair& source = pictures[k];
    t.sources[k] = source.picture.Get();
    PicturePair copy{Tiled(dc, source.picture.Get(), kObjectTiledSide), {}};
    if (copy.picture && source.mask) {
      const SIZE p = BitmapSize(source.picture.Get()), m = BitmapSize(source.mask.Get());
      if (p.cx == m.cx && p.cy == m.cy) copy.mask = Tiled(dc, source.mask.Get(), kObjectTiledSide);
      if (!copy.mask) copy.picture.Reset();
    }
    t.copies[k] = std::move(copy);
  }
  return t.copies;
}

// The layers of one frame over `area`; `visible` (normal view only) limits
// tanks and shells to the vision cone.
void DrawLayers(HDC dc, const Rect& area, HRGN visible, GraphicsState& g, const World& world) {
  const PictureList& pictures = g.objectPictures;
  if (pictures.size() >= 2) {
    const auto [floor, outside] = BackgroundPictures(dc, g.backgroundTiles, pictures[kFloor].picture.Get(),
                                                     pictures[kSurroundings].picture.Get());
    DrawBackground(dc, area, world.map.width, world.map.height, floor, outside);
  }
  const PictureList& tiled = TiledObjectPictures(dc, g.tiledObjects, world.map, pictures);
  DrawMapObjects(dc, area, world.map, pictures, false, false, &tiled);
  {
    const ClipKept clip(dc);
    if (visible != nullptr) ExtSelectClipRgn(dc, visible, RGN_AND);
    DrawTanks(dc, area, world.players, g.tanks);
    DrawShots(dc, area, world.shots, pictures);
  }
  DrawMapObjects(dc, area, world.map, pictures, true, false, &tiled);
}

void DrawNormalView(HDC dc, GraphicsState& g, const World& world, const Player& camera, int32_t w, int32_t h) {
  const Rect area = NormalViewArea(camera.x, camera.y, w, h);
  const VisionCone cone = MakeVisionCone(AimAngle(camera), w, h);
  const OwnedRegion visible = PolygonRegion(cone.visible);
  if (!visible) return;
  const OwnedRegion hidden = PolygonRegion(cone.hidden);
  if (!hidden) return;
  // Tiles and pictures at the view's edge stay out of the panel beside it.
  const ClipKept clip(dc);
  IntersectClipRect(dc, 0, 0, w, h);
  DrawLayers(dc, area, visible.Get(), g, world);
  Darken(dc, hidden.Get(), w, h);
}

void DrawSniperView(HDC dc, GraphicsState& g, const World& world, const Player& camera, int32_t w, int32_t h) {
  const int32_t aim = AimAngle(camera);
  const SniperView view = MakeSniperView(camera.x, camera.y, aim, camera.scopeDistance, w, h);
  const OwnedRegion clip(CreateRectRgn(view.clip.left, view.clip.top, view.clip.right, view.clip.bottom));
  if (!clip) return;
  const int saved = SaveDC(dc);
  SelectClipRgn(dc, clip.Get());
  SetViewportOrgEx(dc, view.clip.left, view.clip.top, nullptr);
  DrawLayers(dc, view.area, nullptr, g, world);
  DrawLineOfFire(dc, MakeLineOfFire(view, aim, w, h));
  RestoreDC(dc, saved);
}

// The title picture and the version texts into the back buffer; the text of
// the step that failed, or none.
const char* PaintTitleScreen(HDC windowDc, HBITMAP backBuffer, const ViewWindow& view, const RECT& client) {
  const SelectedBitmap buffer(windowDc, backBuffer);
  if (!buffer) return "バックバッファＤＣ作成";
  const MemoryDc titleDc(windowDc);
  if (!titleDc) return "タイトルＤＣ作成";
  const OwnedBitmap title(LoadBitmapW(view.instance, MAKEINTRESOURCEW(IDB_TITLE)));
  if (!title) return "タイトルビットマップロード";
  const OwnedFont font(CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, nullptr));
  if (!font) return "フォント作成";

  const HDC dc = buffer.Dc();
  const Selection selectedTitle(titleDc.Get(), title.Get());
  const int32_t viewPartWidth = client.right - kPanelWidth;
  BitBlt(dc, 0, 0, viewPartWidth, client.bottom, titleDc.Get(), 0, 0, SRCCOPY);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const Selection selectedFont(dc, font.Get());
  const RECT text{0, 0, viewPartWidth, client.bottom};
  DrawText932(dc, view.versionText ? view.versionText : "", text, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
  DrawText932(dc, view.legalNotice ? view.legalNotice : "", text, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  SetBkMode(dc, oldMode);
  return nullptr;
}

}  // namespace

void ReleaseGraphics(GraphicsState& g) {
  g.tanks.Clear();
  g.ownTankPreview.body.Clear();
  g.ownTankPreview.barrel.Clear();
  g.objectPictures.clear();
  g.bodyPictures.clear();
  g.barrelPictures.clear();
  g.backBuffer.Reset();
  g.backBufferSize = {0, 0};
  g.miniMap.image.Reset();
  g.miniMap.buffer.Reset();
  g.backgroundTiles = {};
  g.tiledObjects = {};
}

void ResetViewWindow(GraphicsState& g, const ViewWindow& view, int32_t viewWidth, int32_t viewHeight, bool centre) {
  RECT frame{0, 0, viewWidth + kPanelWidth, viewHeight};
  AdjustWindowRect(&frame, kWindowStyle, TRUE);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  if (centre) {
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    SetWindowPos(view.window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_SHOWWINDOW);
  } else {
    SetWindowPos(view.window, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOMOVE | SWP_SHOWWINDOW);
  }
  RECT client;
  GetClientRect(view.window, &client);
  g.backBuffer.Reset();
  g.backBufferSize = {client.right, client.bottom};

  const WindowDc windowDc(view.window);
  const char* failure = "ウィンドウのＤＣを取得";
  if (windowDc) {
    g.backBuffer = CreateFrameBitmap(windowDc.Get(), client.right, client.bottom);
    failure = g.backBuffer ? PaintTitleScreen(windowDc.Get(), g.backBuffer.Get(), view, client) : "バックバッファ作成";
  }
  if (failure != nullptr) {
    OutputDebugStringA(failure);
    g.backBuffer.Reset();
  }
}

namespace {

// The panel into the back buffer, and the whole buffer to the window.
void Present(const GraphicsState& g, const BackBufferDc& dc, SceneHost& host) {
  host.DrawHud(dc.buffer.Dc());
  BitBlt(dc.windowDc.Get(), 0, 0, g.backBufferSize.cx, g.backBufferSize.cy, dc.buffer.Dc(), 0, 0, SRCCOPY);
}

}  // namespace

// The frame is presented through the contexts it was drawn with, as
// PresentFrame would with contexts of its own.
void RedrawScene(GraphicsState& g, HWND window, const World& world, const Session& session, SceneHost& host) {
  {
    const BackBufferDc dc(window, g.backBuffer.Get());
    if (!dc.Ok()) return;
    FillBlack(dc.buffer.Dc(), g.backBufferSize.cx, g.backBufferSize.cy);
    DrawScene(dc.buffer.Dc(), g, world, session, host);
    Present(g, dc, host);
  }
  host.InvalidateMiniMap();
}

void PresentFrame(GraphicsState& g, HWND window, SceneHost& host) {
  const BackBufferDc dc(window, g.backBuffer.Get());
  if (!dc.Ok()) return;
  Present(g, dc, host);
}

void DrawScene(HDC dc, GraphicsState& g, const World& world, const Session& session, SceneHost& host) {
  const int32_t w = world.setting.viewWidth, h = world.setting.viewHeight;
  if (ShowsCountDown(session)) {
    DrawCountDown(dc, session.count, w, h);
    host.RefreshWindowTitle();
    return;
  }
  const Player* camera = CameraPlayer(world, session);
  if (camera == nullptr) return;
  if (camera->sniperMode != 0) DrawSniperView(dc, g, world, *camera, w, h);
  else DrawNormalView(dc, g, world, *camera, w, h);
}

void DrawTanks(HDC dc, const Rect& area, const PlayerList& players, TankSprites& sprites) {
  const size_t slots = std::min(players.size(), sprites.bodies.size());
  for (size_t i = 0; i < slots; ++i) {
    const Player& p = players[i];
    if (!Intersects(TankTestRect(p), area) || p.life != kAlive) continue;
    const Point centre = TankCentre(p, area);
    sprites.bodies[i].Draw(dc, centre.x, centre.y, p.bodyAngle);
    sprites.barrels[i].Draw(dc, centre.x, centre.y, AimAngle(p));
  }
}

void DrawShots(HDC dc, const Rect& area, const ShotTable& shots, const PictureList& objectPictures) {
  PictureDcs pictures(dc, objectPictures);
  for (const Shot& shot : shots.slots) {
    if (shot.state == kShotFree) continue;
    const Rect rect = ShotRect(shot);
    if (!Intersects(rect, area)) continue;
    const Rect d = ToDevice(rect, area);
    if (shot.picture < objectPictures.size()) DrawListedPicture(dc, pictures, shot.picture, d.left, d.top);
    else DrawMissingPicture(dc, d);
  }
}

}  // namespace bkm
