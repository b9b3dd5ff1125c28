#include "game/graphics/win32/mini_map.h"

#include <string>

#include "common/win32/map_image.h"
#include "game/base/window_messages.h"
#include "game/graphics/mini_map.h"
#include "game/graphics/win32/frame_bitmap.h"

namespace bkm {

namespace {

constexpr COLORREF kScopeFrameColour = RGB(255, 0, 0);

void Frame(HDC dc, const Rect& r, HBRUSH brush) {
  const RECT frame{r.left, r.top, r.right, r.bottom};
  FrameRect(dc, &frame, brush);
}

void DrawOverlay(HDC dc, const MiniMapOverlay& overlay) {
  if (overlay.viewFrame) Frame(dc, *overlay.viewFrame, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  if (overlay.scopeFrame) {
    const OwnedBrush red(CreateSolidBrush(kScopeFrameColour));
    if (red) Frame(dc, *overlay.scopeFrame, red.Get());
  }
  if (overlay.labels.empty()) return;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = SetTextAlign(dc, TA_CENTER | TA_TOP);
  for (const MiniMapLabel& label : overlay.labels) {
    TextOutA(dc, label.x, label.top, label.text.c_str(), static_cast<int>(label.text.size()));
  }
  SetTextAlign(dc, oldAlign);
  SetBkMode(dc, oldMode);
}

void CreateBuffer(HWND window, MiniMapState& state) {
  RECT client;
  GetClientRect(window, &client);
  const WindowDc dc(window);
  if (!dc) return;
  state.buffer = CreateFrameBitmap(dc.Get(), client.right, client.bottom);
  state.bufferSize = state.buffer ? SIZE{client.right, client.bottom} : SIZE{0, 0};
}

void Paint(HWND window, const MiniMapParts& parts) {
  PAINTSTRUCT ps;
  const HDC target = BeginPaint(window, &ps);
  const SelectedBitmap buffer(target, parts.state.buffer.Get());
  if (target != nullptr && buffer) {
    ComposeMiniMap(buffer.Dc(), parts.state, parts.world, parts.session.state);
    BitBlt(target, 0, 0, parts.state.bufferSize.cx, parts.state.bufferSize.cy, buffer.Dc(), 0, 0, SRCCOPY);
  }
  EndPaint(window, &ps);
}

}  // namespace

void RebuildMiniMapImage(HWND window, MiniMapState& state, const MapData& map, const PictureList& objectPictures) {
  state.image.Reset();
  RECT client;
  GetClientRect(window, &client);
  state.fit = FitMapImage(client.right, client.bottom, map.width, map.height);
  const Rect& r = state.fit.rect;
  if (r.Width() > 0 && r.Height() > 0) {
    const WindowDc dc(window);
    if (dc) state.image = CreateFrameBitmap(dc.Get(), r.Width(), r.Height());
    const SelectedBitmap image(dc.Get(), state.image.Get());
    if (image) RenderMapImage(image.Dc(), 0, 0, r.Width(), r.Height(), map, objectPictures);
  }
  InvalidateRect(window, nullptr, FALSE);
}

void ComposeMiniMap(HDC dc, const MiniMapState& state, const World& world, SessionState session) {
  const RECT all{0, 0, state.bufferSize.cx, state.bufferSize.cy};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const SelectedBitmap image(dc, state.image.Get());
  if (image) {
    const Rect& r = state.fit.rect;
    BitBlt(dc, r.left, r.top, r.Width(), r.Height(), image.Dc(), 0, 0, SRCCOPY);
  }
  DrawOverlay(dc, MakeMiniMapOverlay(world, session, state.fit));
}

INT_PTR CALLBACK MiniMapProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    CreateBuffer(dialog, reinterpret_cast<MiniMapParts*>(lParam)->state);
    return TRUE;
  }
  auto* parts = reinterpret_cast<MiniMapParts*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (parts == nullptr) return FALSE;
  switch (message) {
    case kMsgMiniMapInit:
      if (parts->refreshTitle) parts->refreshTitle();
      RebuildMiniMapImage(dialog, parts->state, parts->world.map, parts->objectPictures);
      return TRUE;
    case WM_PAINT:
      Paint(dialog, *parts);
      return TRUE;
    case WM_ERASEBKGND:  // the repaint covers the whole client area
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 1);
      return TRUE;
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      return TRUE;
    case WM_DESTROY:
      parts->state.image.Reset();
      parts->state.buffer.Reset();
      parts->state.bufferSize = {0, 0};
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace bkm
