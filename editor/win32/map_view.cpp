#include "editor/win32/map_view.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "editor/resources/resource.h"
#include "editor/win32/editor_messages.h"

namespace bkm::editor {

namespace {

constexpr const wchar_t* kViewClass = L"BkmMapView";
// Pixels scrolled by one notch of the mouse wheel.
constexpr int32_t kWheelStep = 40;
// Device coordinates are kept within what every GDI call takes.
constexpr int64_t kDeviceLimit = int64_t{1} << 27;

int32_t DeviceCoordinate(int64_t v) { return static_cast<int32_t>(std::clamp(v, -kDeviceLimit, kDeviceLimit)); }

RECT Grown(const Rect& r, int32_t by) {
  return {DeviceCoordinate(int64_t{r.left} - by), DeviceCoordinate(int64_t{r.top} - by),
          DeviceCoordinate(int64_t{r.right} + by), DeviceCoordinate(int64_t{r.bottom} + by)};
}

bool HasArea(const RECT& r) { return r.left < r.right && r.top < r.bottom; }

void Invert(HDC dc, const RECT& r) {
  if (HasArea(r)) InvertRect(dc, &r);
}

void Frame(HDC dc, const RECT& r, HBRUSH brush) {
  if (HasArea(r)) FrameRect(dc, &r, brush);
}

bool RegisterViewClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kViewClass, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  wc.hbrBackground = nullptr;  // the view paints every pixel
  wc.lpszClassName = kViewClass;
  return RegisterClassExW(&wc) != 0;
}

Point PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool KeyHeld(int key) { return GetKeyState(key) < 0; }

}  // namespace

MapView::MapView(MapEditor& editor, const PictureList& pictures) : editor_(editor), pictures_(pictures) {
  for (const PicturePair& pair : pictures_) {
    const SIZE size = BitmapSize(pair.picture.Get());
    pictureSizes_.push_back({size.cx, size.cy});
  }
}

MapView::~MapView() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (popup_ != nullptr) DestroyMenu(popup_);
}

bool MapView::Create(HINSTANCE instance, HWND parent, const RECT& rect, int id) {
  if (!RegisterViewClass(instance, WindowProc)) return false;
  popup_ = LoadMenuW(instance, MAKEINTRESOURCEW(IDM_VIEW_POPUP));
  CreateWindowExW(WS_EX_CLIENTEDGE, kViewClass, L"",
                  WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP, rect.left,
                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
  if (window_ == nullptr) return false;
  UpdateScrollRanges();
  return true;
}

LRESULT CALLBACK MapView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<MapView*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    created->window_ = window;
  }
  auto* view = reinterpret_cast<MapView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return view->Handle(message, wParam, lParam);
}

LRESULT MapView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      if (dc != nullptr) Paint(dc);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole view
    case WM_SIZE:
      UpdateScrollRanges();
      Redraw();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), (GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftDown(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      Apply(editor_.DragTo(PointOf(lParam), scroll_));
      return 0;
    case WM_LBUTTONUP:
      Apply(editor_.ReleaseLeft(scroll_));
      FollowCapture();
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the mouse in the middle of a drag (a menu, a
      // dialog): the drag ends where it is, as a release would end it.
      if (reinterpret_cast<HWND>(lParam) != window_ && editor_.Editing().buttonDown) {
        Apply(editor_.ReleaseLeft(scroll_));
      }
      return 0;
    case WM_RBUTTONDOWN:
      OnRightDown(lParam);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick();
      return 0;
    case WM_NCDESTROY: {
      HWND window = std::exchange(window_, nullptr);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

bool MapView::PreTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || msg.hwnd != window_ || window_ == nullptr) return false;
  ViewKey key;
  switch (msg.wParam) {
    case VK_LEFT: key = ViewKey::kLeft; break;
    case VK_RIGHT: key = ViewKey::kRight; break;
    case VK_UP: key = ViewKey::kUp; break;
    case VK_DOWN: key = ViewKey::kDown; break;
    case VK_DELETE: key = ViewKey::kDelete; break;
    default: return false;
  }
  Apply(editor_.Key(key, KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL)));
  FollowCapture();
  return true;
}

void MapView::Run(ObjectCommand command) {
  Apply(editor_.Run(command, scroll_, pictureSizes_));
  FollowCapture();
}

bool MapView::Undo() {
  const Outcome outcome = editor_.Undo();
  FollowCapture();
  Apply(outcome);
  return outcome == Outcome::kChanged;
}

bool MapView::Redo() {
  const Outcome outcome = editor_.Redo();
  FollowCapture();
  Apply(outcome);
  return outcome == Outcome::kChanged;
}

void MapView::Refresh() {
  FollowCapture();
  UpdateScrollRanges();
  Redraw();
}

void MapView::Redraw() {
  if (window_ != nullptr) InvalidateRect(window_, nullptr, TRUE);
}

bool MapView::ToggleSelectionMarks() {
  const bool was = showSelection_;
  showSelection_ = !showSelection_;
  Redraw();
  return was;
}

void MapView::Apply(Outcome outcome) {
  if (outcome == Outcome::kNothing) return;
  Redraw();
  if (outcome == Outcome::kChanged) SendMessageW(GetParent(window_), kMsgObjectsChanged, 0, 0);
}

void MapView::FollowCapture() {
  if (window_ == nullptr) return;
  const bool held = GetCapture() == window_;
  if (editor_.Editing().buttonDown && !held) SetCapture(window_);
  if (!editor_.Editing().buttonDown && held) ReleaseCapture();
}

void MapView::OnLeftDown(WPARAM wParam, LPARAM lParam) {
  SetFocus(window_);
  // Alt has no flag of its own in the message: it is read from the keyboard.
  const Modifiers keys{(wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, KeyHeld(VK_MENU)};
  Apply(editor_.PressLeft(PointOf(lParam), scroll_, keys));
  FollowCapture();
}

void MapView::OnRightDown(LPARAM lParam) {
  SetFocus(window_);
  const Point at = PointOf(lParam);
  if (editor_.PressRight(at)) {
    FollowCapture();
    Apply(Outcome::kRedraw);
    return;
  }
  if (popup_ == nullptr) return;
  POINT screen{at.x, at.y};
  ClientToScreen(window_, &screen);
  // The popup's commands go to the main dialog, which routes them back.
  TrackPopupMenu(GetSubMenu(popup_, 0), TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, 0,
                 GetParent(window_), nullptr);
}

void MapView::OnDoubleClick() {
  const size_t index = editor_.DoubleClickTarget();
  if (index == kNoObject) return;
  const MapObject& object = editor_.Map().objects[index];
  SendMessageW(GetParent(window_), kMsgEditObject, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&object));
}

void MapView::OnScroll(int bar, int request) {
  SetFocus(window_);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  int64_t position = info.nPos;
  switch (request) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= info.nPage; break;
    case SB_PAGEDOWN: position += info.nPage; break;
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: break;  // the thumb released, the end of scrolling: the position stays
  }
  ScrollTo(bar, position);
}

void MapView::ScrollTo(int bar, int64_t position) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  info.nPos = ClampToInt32(position);
  SetScrollInfo(window_, bar, &info, TRUE);  // clamps the position to the range
  GetScrollInfo(window_, bar, &info);
  (bar == SB_HORZ ? scroll_.x : scroll_.y) = info.nPos;
  Redraw();
}

void MapView::OnWheel(int delta, bool sideways) {
  // Turning the wheel towards the user scrolls down (with Shift, right).
  const int bar = sideways ? SB_HORZ : SB_VERT;
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  if (notches == 0) return;
  const int32_t now = bar == SB_HORZ ? scroll_.x : scroll_.y;
  ScrollTo(bar, int64_t{now} - int64_t{notches} * kWheelStep);
}

void MapView::UpdateScrollRanges() {
  if (window_ == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  const MapData& map = editor_.Map();
  const auto set = [&](int bar, int32_t mapSize, LONG page, int32_t& position) {
    const ScrollRange range = ScrollRangeFor(mapSize);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = range.min;
    info.nMax = range.max;
    info.nPage = static_cast<UINT>(std::max<LONG>(page, 0));
    info.nPos = position;
    SetScrollInfo(window_, bar, &info, TRUE);
    info.fMask = SIF_POS;
    GetScrollInfo(window_, bar, &info);
    position = info.nPos;
  };
  set(SB_HORZ, map.width, client.right, scroll_.x);
  set(SB_VERT, map.height, client.bottom, scroll_.y);
}

void MapView::Paint(HDC target) {
  RECT client;
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  if (!backBuffer_ || bufferSize_.cx != client.right || bufferSize_.cy != client.bottom) {
    backBuffer_.Reset(CreateCompatibleBitmap(target, client.right, client.bottom));
    bufferSize_ = {client.right, client.bottom};
  }
  const SelectedBitmap buffer(target, backBuffer_.Get());
  if (!buffer) return;
  HDC dc = buffer.Dc();
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const MapData& map = editor_.Map();
  const Rect area{scroll_.x, scroll_.y, ClampToInt32(int64_t{scroll_.x} + client.right),
                  ClampToInt32(int64_t{scroll_.y} + client.bottom)};
  if (pictures_.size() >= 2) {
    DrawBackground(dc, area, map.width, map.height, pictures_[kFloorPicture].picture.Get(),
                   pictures_[kSurroundingsPicture].picture.Get());
  }
  DrawMapObjects(dc, area, map, pictures_, false, true);
  DrawMapObjects(dc, area, map, pictures_, true, true);
  if (showSelection_) DrawSelectionMarks(dc, area);
  if (editor_.Editing().Banding()) {
    const Rect band = BandRect(editor_.Editing());
    Frame(dc, Grown(band, 0), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void MapView::DrawSelectionMarks(HDC dc, const Rect& area) const {
  const EditorDocument& doc = editor_.Document();
  HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  for (size_t i : doc.selection) {
    if (i >= doc.map.objects.size()) continue;
    const Rect r = ToDevice(ObjectRect(doc.map.objects[i]), area);
    // A band from 2 pixels outside to 1 pixel inside the edge, inverted,
    // then the edge and the pixel inside it framed.
    Invert(dc, Grown(r, 2));
    Invert(dc, Grown(r, -1));
    HBRUSH brush = i == doc.primary ? white : highlight;
    Frame(dc, Grown(r, 0), brush);
    Frame(dc, Grown(r, -1), brush);
  }
}

}  // namespace bkm::editor
