#include "game/lobby/win32/lobby_dialog.h"

#include <commctrl.h>

#include <map>
#include <string>

#include "common/win32/wide_text.h"
#include "game/base/window_messages.h"
#include "game/net/win32/winsock_port.h"

namespace bkm {

namespace {

struct Column {
  const wchar_t* header;
  int width;
  int format;
};
constexpr Column kColumns[kRoomColumns] = {
    {L"部屋名", 100, LVCFMT_LEFT}, {L"作成者", 80, LVCFMT_CENTER}, {L"予約", 40, LVCFMT_CENTER},
    {L"人数", 60, LVCFMT_CENTER},  {L"状態", 60, LVCFMT_CENTER},   {L"鍵", 32, LVCFMT_CENTER},
};

constexpr int kPasswordCharacters = 31;
// The dialog's one timer: the connect deadline of the lobby address tried.
constexpr UINT_PTR kConnectDeadlineTimer = 1;
constexpr size_t kComparedTextBytes = 1025;

std::string ItemText(HWND list, int item, int column) {
  wchar_t text[kComparedTextBytes] = L"";
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = text;
  it.cchTextMax = static_cast<int>(std::size(text));
  SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&it));
  return Cp932FromWide(text);
}

void SetItemText(HWND list, int item, int column, const std::string& text) {
  const std::wstring wide = WideFromCp932(text.c_str());
  LVITEMW it{};
  it.iSubItem = column;
  it.pszText = const_cast<wchar_t*>(wide.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&it));
}

LPARAM ItemData(HWND list, int item) {
  LVITEMW it{};
  it.mask = LVIF_PARAM;
  it.iItem = item;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  return it.lParam;
}

uint16_t RoomIdOf(LPARAM data) { return static_cast<uint16_t>(data & 0xFFFF); }

UINT IconStyle(LobbyBoxIcon icon) {
  switch (icon) {
    case LobbyBoxIcon::kStop: return MB_ICONSTOP;
    case LobbyBoxIcon::kExclamation: return MB_ICONEXCLAMATION;
    case LobbyBoxIcon::kInformation: return MB_ICONINFORMATION;
  }
  return 0;
}

// What the sort's comparison sees: each line's text in the sort column, by
// item data, taken before the sort (the list view is unstable during it).
struct SortTexts {
  std::map<LPARAM, std::string> byLine;
  const RoomListSort* sort;
};

int CALLBACK CompareLines(LPARAM a, LPARAM b, LPARAM context) {
  const auto& texts = *reinterpret_cast<const SortTexts*>(context);
  return texts.sort->Compare(texts.byLine.at(a), texts.byLine.at(b));
}

}  // namespace

HWND LobbyDialog::Create(HINSTANCE instance, LobbyClient& client) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  client_ = &client;
  window_ = CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_LOBBY), nullptr, Procedure,
                               reinterpret_cast<LPARAM>(this));
  return window_;
}

void LobbyDialog::Destroy() {
  if (window_) DestroyWindow(window_);
  window_ = nullptr;
}

INT_PTR CALLBACK LobbyDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<LobbyDialog*>(lParam);
    self->window_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<LobbyDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    self->window_ = nullptr;
    return FALSE;
  }
  return self->OnMessage(message, wParam, lParam);
}

void LobbyDialog::OnInit() {
  HWND list = Rooms();
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int i = 0; i < static_cast<int>(kRoomColumns); ++i) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    c.fmt = kColumns[i].format;
    c.cx = kColumns[i].width;
    c.pszText = const_cast<wchar_t*>(kColumns[i].header);
    c.iSubItem = i;
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&c));
  }
  SendDlgItemMessageW(window_, IDC_LOBBY_PASSWORD, EM_LIMITTEXT, kPasswordCharacters, 0);
  sort_ = RoomListSort{};
}

INT_PTR LobbyDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgLobbySocket: {
      const SocketNotice notice = DecodeSocketNotice(wParam, lParam);
      client_->OnLobbySocketEvent(notice.socket, notice.event, notice.error);
      return TRUE;
    }
    case WM_CLOSE:
      client_->CloseLobbyView();
      return TRUE;
    case WM_TIMER:
      if (wParam != kConnectDeadlineTimer) return FALSE;
      KillTimer(window_, kConnectDeadlineTimer);
      client_->OnConnectDeadline();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL: client_->CloseLobbyView(); return TRUE;
        case IDC_LOBBY_REFRESH: client_->RefreshPressed(); return TRUE;
        case IDC_LOBBY_ENTER: OnEnter(); return TRUE;
        default: return FALSE;
      }
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
      if (header.idFrom == IDC_LOBBY_ROOMS) OnNotify(header, lParam);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void LobbyDialog::OnNotify(const NMHDR& header, LPARAM lParam) {
  const auto& view = *reinterpret_cast<const NMLISTVIEW*>(lParam);
  if (header.code == LVN_COLUMNCLICK) {
    SortBy(view.iSubItem);
  } else if (header.code == LVN_ITEMCHANGED && (view.uChanged & LVIF_STATE) && (view.uNewState & LVIS_SELECTED) &&
             !(view.uOldState & LVIS_SELECTED)) {
    if (auto text = client_->InformationFor(RoomIdOf(view.lParam))) {
      SetDlgItemTextCp932(window_, IDC_LOBBY_INFO, text->c_str());
    }
  }
}

void LobbyDialog::SortBy(int column) {
  if (column < 0 || column >= static_cast<int>(kRoomColumns)) return;
  sort_.Click(column);
  HWND list = Rooms();
  SortTexts texts{{}, &sort_};
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) texts.byLine[ItemData(list, i)] = ItemText(list, i, sort_.column);
  SendMessageW(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&texts), reinterpret_cast<LPARAM>(CompareLines));
}

void LobbyDialog::OnEnter() {
  HWND list = Rooms();
  std::optional<LobbyLine> line;
  const int item = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (item >= 0) line = LobbyLine{RoomIdOf(ItemData(list, item)), !ItemText(list, item, kColumnKey).empty()};
  const std::string typed = GetDlgItemTextCp932(window_, IDC_LOBBY_PASSWORD, 2 * kPasswordCharacters + 1);
  client_->EnterPressed(line, typed);
}

bool LobbyDialog::IsVisible() const { return window_ && IsWindowVisible(window_); }

void LobbyDialog::Show() {
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

void LobbyDialog::Hide() { ShowWindow(window_, SW_HIDE); }

void LobbyDialog::ClearRooms() { SendMessageW(Rooms(), LVM_DELETEALLITEMS, 0, 0); }

void LobbyDialog::InsertRoomAtTop(const LobbyRoomEntry& entry) {
  HWND list = Rooms();
  const RoomLineTexts texts = LineTexts(entry);
  const std::wstring name = WideFromCp932(texts[kColumnName].c_str());
  nextLine_ = (nextLine_ + 1) & 0x7FFF;
  LVITEMW it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = 0;
  it.pszText = const_cast<wchar_t*>(name.c_str());
  it.lParam = (nextLine_ << 16) | entry.roomId;
  const int item = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
  if (item < 0) return;
  for (int column = 1; column < static_cast<int>(kRoomColumns); ++column) SetItemText(list, item, column, texts[column]);
}

void LobbyDialog::SetCounterLine(const std::string& text) { SetDlgItemTextCp932(window_, IDC_LOBBY_COUNTERS, text.c_str()); }

void LobbyDialog::EnableEntryButton(bool enabled) {
  if (window_) EnableWindow(GetDlgItem(window_, IDC_LOBBY_ENTER), enabled ? TRUE : FALSE);
}

void LobbyDialog::ShowBox(const char* text, const char* caption, LobbyBoxIcon icon) {
  MessageBoxW(window_, WideFromCp932(text).c_str(), WideFromCp932(caption).c_str(), MB_OK | IconStyle(icon));
}

void LobbyDialog::StartConnectDeadline(uint32_t ms) {
  // Setting the timer again replaces the running one.
  if (window_) SetTimer(window_, kConnectDeadlineTimer, ms, nullptr);
}

void LobbyDialog::StopConnectDeadline() {
  if (window_) KillTimer(window_, kConnectDeadlineTimer);
}

}  // namespace bkm
