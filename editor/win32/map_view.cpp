#include "editor/win32/map_view.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "common/win32/wide_text.h"
#include "editor/resources/resource.h"
#include "editor/status_line.h"
#include "editor/win32/editor_messages.h"

namespace bkm::editor {

namespace {

constexpr const wchar_t* kViewClass = L"BkmMapView";
// View pixels scrolled by one notch of the mouse wheel.
constexpr int32_t kWheelStep = 40;
// Pixels a duplicate lies from its original while the grid is off.
constexpr int32_t kDuplicateOffset = 10;
// Grid lines closer than this on the screen are thinned out.
constexpr int64_t kMinGridSpacing = 4;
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
      TellMoved();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(wParam, lParam);
      return 0;
    case WM_LBUTTONDOWN:
      OnLeftDown(wParam, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(wParam, lParam);
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      cursor_.reset();
      UpdateStatusLine();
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
  // Bit 30: the key was down before this message, a repeat of a held key.
  const bool repeat = (msg.lParam & (LPARAM{1} << 30)) != 0;
  Apply(editor_.Key(key, KeyHeld(VK_SHIFT), KeyHeld(VK_CONTROL), repeat));
  FollowCapture();
  return true;
}

void MapView::Run(ObjectCommand command) {
  Apply(editor_.Run(command, scroll_, pictureSizes_));
  FollowCapture();
}

void MapView::Cut() {
  Apply(editor_.Cut());
  FollowCapture();
}

void MapView::Duplicate() {
  Apply(editor_.Duplicate(grid_.on ? grid_.size : kDuplicateOffset));
  FollowCapture();
}

void MapView::SelectAll() {
  Apply(editor_.SelectAll());
  FollowCapture();
}

void MapView::SetStatusLine(HWND status) {
  status_ = status;
  statusText_.clear();
  UpdateStatusLine();
}

void MapView::ZoomTo(int32_t zoom) {
  if (window_ == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  MoveViewport(ZoomAround(scroll_, {client.right / 2, client.bottom / 2}, zoom));
}

void MapView::SetGrid(const Grid& grid) {
  grid_ = grid;
  Redraw();
}

void MapView::CentreOn(Point map) {
  if (window_ == nullptr) return;
  RECT client;
  GetClientRect(window_, &client);
  MoveViewport(CentredOn(scroll_, map, client.right, client.bottom));
}

void MapView::MoveViewport(const Viewport& to) {
  scroll_ = to;
  UpdateScrollRanges();
  Redraw();
  TellMoved();
}

Rect MapView::VisibleArea() const {
  RECT client{0, 0, 0, 0};
  if (window_ != nullptr) GetClientRect(window_, &client);
  return {scroll_.x, scroll_.y, ClampToInt32(int64_t{scroll_.x} + MapLength(client.right, scroll_.zoom)),
          ClampToInt32(int64_t{scroll_.y} + MapLength(client.bottom, scroll_.zoom))};
}

void MapView::TellMoved() {
  if (window_ != nullptr) SendMessageW(GetParent(window_), kMsgViewMoved, 0, 0);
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
  if (window_ == nullptr) return;
  InvalidateRect(window_, nullptr, TRUE);
  UpdateStatusLine();
}

void MapView::UpdateStatusLine() {
  if (status_ == nullptr) return;
  std::string text = StatusText(editor_.Document(), cursor_, scroll_.zoom, grid_);
  if (text == statusText_) return;
  statusText_ = std::move(text);
  SetWindowTextCp932(status_, statusText_.c_str());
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

void MapView::OnMouseMove(WPARAM wParam, LPARAM lParam) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != 0;
  }
  const Point at = PointOf(lParam);
  cursor_ = ViewToMap(at, scroll_);
  // Shift is read at the press only (it draws a band): held during a drag,
  // it lets go of the grid.
  const int32_t snap = (wParam & MK_SHIFT) != 0 ? 0 : grid_.Snap();
  Apply(editor_.DragTo(at, scroll_, snap));
  UpdateStatusLine();
}

void MapView::OnScroll(int bar, int request) {
  SetFocus(window_);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  int64_t position = info.nPos;
  switch (request) {
    case SB_LINEUP: position -= MapLength(1, scroll_.zoom); break;
    case SB_LINEDOWN: position += MapLength(1, scroll_.zoom); break;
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
  TellMoved();
}

void MapView::OnWheel(WPARAM wParam, LPARAM lParam) {
  const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
  const WPARAM keys = GET_KEYSTATE_WPARAM(wParam);
  const auto notchesOf = [delta](int& rest) {
    rest += delta;
    const int notches = rest / WHEEL_DELTA;
    rest -= notches * WHEEL_DELTA;
    return notches;
  };
  if ((keys & MK_CONTROL) != 0) {
    // Turning the wheel away from the user zooms in, around the pointer.
    const int notches = notchesOf(zoomWheelRest_);
    if (notches == 0) return;
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // on the screen
    ScreenToClient(window_, &at);
    RECT client;
    GetClientRect(window_, &client);
    // A wheel turned with the pointer elsewhere zooms around the view's centre.
    if (!PtInRect(&client, at)) at = {client.right / 2, client.bottom / 2};
    MoveViewport(ZoomAround(scroll_, {at.x, at.y}, SteppedZoom(scroll_.zoom, notches)));
    return;
  }
  // Turning the wheel towards the user scrolls down (with Shift, right).
  const int bar = (keys & MK_SHIFT) != 0 ? SB_HORZ : SB_VERT;
  const int notches = notchesOf(wheelRest_);
  if (notches == 0) return;
  const int32_t now = bar == SB_HORZ ? scroll_.x : scroll_.y;
  const int64_t length = MapLength(int64_t{notches < 0 ? -notches : notches} * kWheelStep, scroll_.zoom);
  ScrollTo(bar, int64_t{now} - (notches < 0 ? -length : length));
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
  // The page is what the view shows of the map, in map pixels.
  set(SB_HORZ, map.width, MapLength(client.right, scroll_.zoom), scroll_.x);
  set(SB_VERT, map.height, MapLength(client.bottom, scroll_.zoom), scroll_.y);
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
  const SIZE size{client.right, client.bottom};
  if (scroll_.zoom == kFullSize) {
    DrawMap(dc, {scroll_.x, scroll_.y, ClampToInt32(int64_t{scroll_.x} + client.right),
                 ClampToInt32(int64_t{scroll_.y} + client.bottom)});
  } else {
    DrawZoomedMap(dc, target, size);
  }
  if (grid_.on) DrawGrid(dc, size);
  if (showSelection_) DrawSelectionMarks(dc);
  if (editor_.Editing().Banding()) {
    const Rect band = BandRect(editor_.Editing());
    Frame(dc, Grown(band, 0), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void MapView::DrawMap(HDC dc, const Rect& area) const {
  const MapData& map = editor_.Map();
  if (pictures_.size() >= 2) {
    DrawBackground(dc, area, map.width, map.height, pictures_[kFloorPicture].picture.Get(),
                   pictures_[kSurroundingsPicture].picture.Get());
  }
  DrawMapObjects(dc, area, map, pictures_, false, true);
  DrawMapObjects(dc, area, map, pictures_, true, true);
}

void MapView::DrawZoomedMap(HDC dc, HDC target, SIZE client) {
  // Whole multiples of 4 map pixels: every zoom level shows them as whole
  // view pixels, so the stretch scales by exactly the zoom.
  const auto span = [&](LONG viewPixels) { return (MapLength(viewPixels, scroll_.zoom) / 4 + 2) * 4; };
  const SIZE area{span(client.cx), span(client.cy)};
  if (!mapBuffer_ || mapBufferSize_.cx != area.cx || mapBufferSize_.cy != area.cy) {
    mapBuffer_.Reset(CreateCompatibleBitmap(target, area.cx, area.cy));
    mapBufferSize_ = area;
  }
  const SelectedBitmap map(target, mapBuffer_.Get());
  if (!map) return;
  const RECT all{0, 0, area.cx, area.cy};
  FillRect(map.Dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawMap(map.Dc(), {scroll_.x, scroll_.y, ClampToInt32(int64_t{scroll_.x} + area.cx),
                     ClampToInt32(int64_t{scroll_.y} + area.cy)});
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 0, 0, area.cx * scroll_.zoom / kFullSize, area.cy * scroll_.zoom / kFullSize, map.Dc(), 0, 0,
             area.cx, area.cy, SRCCOPY);
}

void MapView::DrawGrid(HDC dc, SIZE client) const {
  if (grid_.size <= 0) return;  // no lines to step through
  // Lines of a grey that XOR leaves visible on every picture.
  const OwnedBrush grey(CreateSolidBrush(RGB(128, 128, 128)));
  const bkm::Selection brush(dc, grey.Get());
  int64_t step = grid_.size;
  while (step * scroll_.zoom / kFullSize < kMinGridSpacing) step += grid_.size;
  const auto lines = [&](int32_t corner, LONG length, bool vertical) {
    const Point first = ViewToMap({0, 0}, scroll_);
    const int64_t start = (vertical ? first.x : first.y) / step * step - step;
    for (int64_t m = start;; m += step) {
      const int64_t v = MapToView(m, corner, scroll_.zoom);
      if (v >= length) break;
      if (v < 0) continue;
      if (vertical) {
        PatBlt(dc, static_cast<int>(v), 0, 1, client.cy, PATINVERT);
      } else {
        PatBlt(dc, 0, static_cast<int>(v), client.cx, 1, PATINVERT);
      }
    }
  };
  lines(scroll_.x, client.cx, true);
  lines(scroll_.y, client.cy, false);
}

void MapView::DrawSelectionMarks(HDC dc) const {
  const EditorDocument& doc = editor_.Document();
  HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  for (size_t i : doc.selection) {
    if (i >= doc.map.objects.size()) continue;
    const Rect r = MapRectToView(ObjectRect(doc.map.objects[i]), scroll_);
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
