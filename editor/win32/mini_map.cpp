#include "editor/win32/mini_map.h"

#include <windowsx.h>

#include "common/map_image.h"
#include "common/win32/gdi_owners.h"
#include "common/win32/map_image.h"
#include "editor/resources/resource.h"
#include "editor/viewport.h"
#include "editor/win32/editor_messages.h"

namespace bkm::editor {

namespace {

// The one window's values, kept in its dialog data from its creation to its
// destruction.
struct MiniMapState {
  const MiniMapSource* source;
  OwnedBitmap backBuffer;  // of the client size
  OwnedBitmap mapImage;    // the scaled map, or none
  RECT imageRect{0, 0, 0, 0};
};

MiniMapState* StateOf(HWND window) { return reinterpret_cast<MiniMapState*>(GetWindowLongPtrW(window, DWLP_USER)); }

SIZE ClientSize(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

void Rebuild(HWND window, MiniMapState& state) {
  state.mapImage.Reset();
  const MapData& map = *state.source->map;
  const SIZE client = ClientSize(window);
  const MapImageFit fit = FitMapImage(client.cx, client.cy, map.width, map.height);
  state.imageRect = {fit.rect.left, fit.rect.top, fit.rect.right, fit.rect.bottom};
  const int32_t width = fit.rect.Width(), height = fit.rect.Height();
  if (width > 0 && height > 0) {
    const WindowDc screen(window);
    if (!screen) return;
    OwnedBitmap image(CreateCompatibleBitmap(screen.Get(), width, height));
    const SelectedBitmap target(screen.Get(), image.Get());
    if (!target) return;
    RenderMapImage(target.Dc(), 0, 0, width, height, map, *state.source->pictures);
    state.mapImage = std::move(image);
  }
  InvalidateRect(window, nullptr, FALSE);
}

void Paint(HWND window, MiniMapState& state) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  const SIZE client = ClientSize(window);
  const SelectedBitmap buffer(dc, state.backBuffer.Get());
  if (dc != nullptr && buffer) {
    const RECT all{0, 0, client.cx, client.cy};
    FillRect(buffer.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const SelectedBitmap image(dc, state.mapImage.Get());
    if (image) {
      const RECT& r = state.imageRect;
      BitBlt(buffer.Dc(), r.left, r.top, r.right - r.left, r.bottom - r.top, image.Dc(), 0, 0, SRCCOPY);
      const MapData& map = *state.source->map;
      const Rect framed = MapAreaToMiniMap(state.source->viewArea, {r.left, r.top, r.right, r.bottom}, map.width,
                                           map.height);
      const RECT frame{framed.left, framed.top, framed.right, framed.bottom};
      if (frame.left < frame.right && frame.top < frame.bottom) {
        FrameRect(buffer.Dc(), &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
    }
    BitBlt(dc, 0, 0, client.cx, client.cy, buffer.Dc(), 0, 0, SRCCOPY);
  }
  EndPaint(window, &ps);
}

void ShowMapPointAt(HWND window, const MiniMapState& state, LPARAM lParam) {
  const MapData& map = *state.source->map;
  const RECT& r = state.imageRect;
  const Point at = MiniMapToMap({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, {r.left, r.top, r.right, r.bottom},
                                map.width, map.height);
  SendMessageW(GetWindow(window, GW_OWNER), kMsgShowMapPoint, static_cast<WPARAM>(static_cast<uint32_t>(at.x)),
               static_cast<LPARAM>(at.y));
}

INT_PTR CALLBACK MiniMapProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state = new MiniMapState{reinterpret_cast<const MiniMapSource*>(lParam), {}, {}, {}};
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    const SIZE client = ClientSize(window);
    const WindowDc screen(window);
    if (screen) state->backBuffer.Reset(CreateCompatibleBitmap(screen.Get(), client.cx, client.cy));
    return TRUE;
  }
  MiniMapState* state = StateOf(window);
  if (state == nullptr) return FALSE;
  switch (message) {
    case kMsgRebuildMiniMap:
      Rebuild(window, *state);
      return TRUE;
    case WM_PAINT:
      Paint(window, *state);
      return TRUE;
    case WM_ERASEBKGND:
      SetWindowLongPtrW(window, DWLP_MSGRESULT, 1);  // the paint covers everything
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
      // A click, or a drag with the button held, shows that part of the map
      // in the view.
      if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) == 0) return FALSE;
      ShowMapPointAt(window, *state, lParam);
      return TRUE;
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      return TRUE;
    case WM_NCDESTROY:
      SetWindowLongPtrW(window, DWLP_USER, 0);
      delete state;
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

HWND CreateMiniMap(HINSTANCE instance, HWND owner, const MiniMapSource* source) {
  return CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MINI_MAP), owner, MiniMapProc,
                            reinterpret_cast<LPARAM>(source));
}

}  // namespace bkm::editor
