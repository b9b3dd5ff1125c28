#include "game/graphics/win32/scene.h"

#include <cstdio>

#include "common/win32/wide_text.h"

namespace bkm {

namespace {

// Object pictures 0 and 1 are the floor and the surroundings.
constexpr size_t kFloor = 0;
constexpr size_t kSurroundings = 1;

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS;

// The window's device context and a memory device context holding the back
// buffer, for one drawing step.
class BackBufferDc {
 public:
  BackBufferDc(HWND window, HBITMAP backBuffer) : window_(window) {
    if (backBuffer == nullptr) return;
    windowDc_ = GetDC(window);
    if (windowDc_ == nullptr) return;
    dc_ = CreateCompatibleDC(windowDc_);
    if (dc_ != nullptr) old_ = SelectObject(dc_, backBuffer);
  }
  ~BackBufferDc() {
    if (dc_ != nullptr) {
      SelectObject(dc_, old_);
      DeleteDC(dc_);
    }
    if (windowDc_ != nullptr) ReleaseDC(window_, windowDc_);
  }
  BackBufferDc(const BackBufferDc&) = delete;
  BackBufferDc& operator=(const BackBufferDc&) = delete;

  bool Ok() const { return dc_ != nullptr; }
  HDC Window() const { return windowDc_; }
  HDC Buffer() const { return dc_; }

 private:
  HWND window_;
  HDC windowDc_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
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

// Every byte of the device rectangle (0, 0, W, H) inside `region` AND 0xAA.
void Darken(HDC dc, HRGN region, int32_t width, int32_t height) {
  HBRUSH brush = CreateSolidBrush(kDarkening);
  HDC memory = brush ? CreateCompatibleDC(dc) : nullptr;
  HBITMAP grey = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  if (grey != nullptr) {
    HGDIOBJ old = SelectObject(memory, grey);
    RECT r{0, 0, width, height};
    FillRect(memory, &r, brush);
    const int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, region, RGN_AND);
    BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCAND);
    RestoreDC(dc, saved);
    SelectObject(memory, old);
    DeleteObject(grey);
  }
  if (memory) DeleteDC(memory);
  if (brush) DeleteObject(brush);
}

void DrawLineOfFire(HDC dc, const LineOfFire& line) {
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  if (pen == nullptr) return;
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, line.from.x, line.from.y, nullptr);
  LineTo(dc, line.to.x, line.to.y);
  SelectObject(dc, old);
  DeleteObject(pen);
}

HRGN PolygonRegion(const std::array<Point, 5>& points) {
  POINT p[5];
  for (size_t i = 0; i < points.size(); ++i) p[i] = {points[i].x, points[i].y};
  return CreatePolygonRgn(p, 5, WINDING);
}

// The layers of one frame over `area`; `visible` (normal view only) limits
// tanks and shells to the vision cone.
void DrawLayers(HDC dc, const Rect& area, HRGN visible, GraphicsState& g, const World& world) {
  const PictureList& pictures = g.objectPictures;
  if (pictures.size() >= 2) {
    DrawBackground(dc, area, world.map.width, world.map.height, pictures[kFloor].picture,
                   pictures[kSurroundings].picture);
  }
  DrawMapObjects(dc, area, world.map, pictures, false, false);
  const int saved = SaveDC(dc);
  if (visible != nullptr) ExtSelectClipRgn(dc, visible, RGN_AND);
  DrawTanks(dc, area, world.players, g.tanks);
  DrawShots(dc, area, world.shots, pictures);
  RestoreDC(dc, saved);
  DrawMapObjects(dc, area, world.map, pictures, true, false);
}

void DrawNormalView(HDC dc, GraphicsState& g, const World& world, const Player& camera, int32_t w, int32_t h) {
  const Rect area = NormalViewArea(camera.x, camera.y, w, h);
  const VisionCone cone = MakeVisionCone(AimAngle(camera), w, h);
  HRGN visible = PolygonRegion(cone.visible);
  if (visible == nullptr) return;
  HRGN hidden = PolygonRegion(cone.hidden);
  if (hidden == nullptr) {
    DeleteObject(visible);
    return;
  }
  // Tiles and pictures at the view's edge stay out of the panel beside it.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, w, h);
  DrawLayers(dc, area, visible, g, world);
  Darken(dc, hidden, w, h);
  RestoreDC(dc, saved);
  DeleteObject(hidden);
  DeleteObject(visible);
}

void DrawSniperView(HDC dc, GraphicsState& g, const World& world, const Player& camera, int32_t w, int32_t h) {
  const int32_t aim = AimAngle(camera);
  const SniperView view = MakeSniperView(camera.x, camera.y, aim, camera.scopeDistance, w, h);
  HRGN clip = CreateRectRgn(view.clip.left, view.clip.top, view.clip.right, view.clip.bottom);
  if (clip == nullptr) return;
  const int saved = SaveDC(dc);
  SelectClipRgn(dc, clip);
  SetViewportOrgEx(dc, view.clip.left, view.clip.top, nullptr);
  DrawLayers(dc, view.area, nullptr, g, world);
  DrawLineOfFire(dc, MakeLineOfFire(view, aim, w, h));
  RestoreDC(dc, saved);
  DeleteObject(clip);
}

}  // namespace

GraphicsState::~GraphicsState() { ReleaseGraphics(*this); }

void ReleaseGraphics(GraphicsState& g) {
  for (size_t i = 0; i < g.tanks.bodies.size(); ++i) {
    g.tanks.bodies[i].Clear();
    g.tanks.barrels[i].Clear();
    g.tanks.builtFrom[i].reset();
  }
  g.ownTankPreview.body.Clear();
  g.ownTankPreview.barrel.Clear();
  FreePictures(g.objectPictures);
  FreePictures(g.bodyPictures);
  FreePictures(g.barrelPictures);
  if (g.backBuffer != nullptr) DeleteObject(g.backBuffer);
  g.backBuffer = nullptr;
  g.backBufferSize = {0, 0};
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
  if (g.backBuffer != nullptr) DeleteObject(g.backBuffer);
  g.backBuffer = nullptr;
  g.backBufferSize = {client.right, client.bottom};

  const char* failure = nullptr;
  HDC windowDc = GetDC(view.window);
  HDC bufferDc = nullptr, titleDc = nullptr;
  HBITMAP title = nullptr;
  HFONT font = nullptr;
  if (windowDc == nullptr) failure = "ウィンドウのＤＣを取得";
  else if (!(g.backBuffer = CreateCompatibleBitmap(windowDc, client.right, client.bottom))) failure = "バックバッファ作成";
  else if (!(bufferDc = CreateCompatibleDC(windowDc))) failure = "バックバッファＤＣ作成";
  else if (!(titleDc = CreateCompatibleDC(windowDc))) failure = "タイトルＤＣ作成";
  else if (!(title = LoadBitmapW(view.instance, MAKEINTRESOURCEW(IDB_TITLE)))) failure = "タイトルビットマップロード";
  else if (!(font = CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, nullptr)))
    failure = "フォント作成";

  if (failure != nullptr) {
    OutputDebugStringA(failure);
    if (g.backBuffer != nullptr) DeleteObject(g.backBuffer);
    g.backBuffer = nullptr;
  } else {
    HGDIOBJ oldBuffer = SelectObject(bufferDc, g.backBuffer);
    HGDIOBJ oldTitle = SelectObject(titleDc, title);
    const int32_t viewPartWidth = client.right - kPanelWidth;
    BitBlt(bufferDc, 0, 0, viewPartWidth, client.bottom, titleDc, 0, 0, SRCCOPY);
    const int oldMode = SetBkMode(bufferDc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(bufferDc, font);
    const RECT text{0, 0, viewPartWidth, client.bottom};
    DrawText932(bufferDc, view.versionText ? view.versionText : "", text, DT_SINGLELINE | DT_BOTTOM | DT_LEFT);
    DrawText932(bufferDc, view.legalNotice ? view.legalNotice : "", text, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    SelectObject(bufferDc, oldFont);
    SetBkMode(bufferDc, oldMode);
    SelectObject(titleDc, oldTitle);
    SelectObject(bufferDc, oldBuffer);
  }
  if (font) DeleteObject(font);
  if (title) DeleteObject(title);
  if (titleDc) DeleteDC(titleDc);
  if (bufferDc) DeleteDC(bufferDc);
  if (windowDc) ReleaseDC(view.window, windowDc);
}

void RedrawScene(GraphicsState& g, HWND window, const World& world, const Session& session, SceneHost& host) {
  {
    BackBufferDc dc(window, g.backBuffer);
    if (!dc.Ok()) return;
    FillBlack(dc.Buffer(), g.backBufferSize.cx, g.backBufferSize.cy);
    DrawScene(dc.Buffer(), g, world, session, host);
  }
  PresentFrame(g, window, host);
  host.InvalidateMiniMap();
}

void PresentFrame(GraphicsState& g, HWND window, SceneHost& host) {
  BackBufferDc dc(window, g.backBuffer);
  if (!dc.Ok()) return;
  host.DrawHud(dc.Buffer());
  BitBlt(dc.Window(), 0, 0, g.backBufferSize.cx, g.backBufferSize.cy, dc.Buffer(), 0, 0, SRCCOPY);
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
