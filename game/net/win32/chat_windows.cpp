#include "game/net/win32/chat_windows.h"

#include <imm.h>

#include <string>
#include <vector>

#include "common/win32/gdi_owners.h"
#include "common/win32/wide_text.h"
#include "game/base/window_messages.h"

namespace bkm {

namespace {

constexpr UINT kChatLineHeight = 16;
// The edit takes as many characters as a line may have bytes; the line is
// cut to its bytes when it is sent.
constexpr WPARAM kInputCharacters = kMaxChatBytes;

template <typename State>
State* StateOf(HWND dialog) {
  return reinterpret_cast<State*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// --- The chat input ----------------------------------------------------------

bool IsEnterOrEsc(const MSG* msg) {
  return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) &&
         (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// The edit keeps Enter and Esc for itself, so that the dialog manager does
// not act on them, and turns them into the dialog's OK and Cancel.
LRESULT CALLBACK ChatEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  switch (message) {
    case WM_GETDLGCODE:
      if (IsEnterOrEsc(reinterpret_cast<const MSG*>(lParam))) {
        return CallWindowProcW(previous, edit, message, wParam, lParam) | DLGC_WANTMESSAGE;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        SendMessageW(GetParent(edit), WM_COMMAND, wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 0x1B) return 0;  // no beep for the keys taken above
      break;
    default:
      break;
  }
  return CallWindowProcW(previous, edit, message, wParam, lParam);
}

void SubclassEdit(HWND edit) {
  const LONG_PTR previous = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ChatEditProc));
  SetWindowLongPtrW(edit, GWLP_USERDATA, previous);
}

void OpenInputMethod(HWND edit) {
  HIMC context = ImmGetContext(edit);
  if (context == nullptr) return;
  ImmSetOpenStatus(context, TRUE);
  ImmReleaseContext(edit, context);
}

void ShowMode(HWND dialog, ChatInput& input, ChatMode mode) {
  input.mode = mode;
  SetDlgItemTextCp932(dialog, IDC_CHAT_MODE, ChatModeButtonText(mode));
}

std::string TypedText(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_CHAT_TEXT);
  std::vector<wchar_t> wide(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
  GetWindowTextW(edit, wide.data(), static_cast<int>(wide.size()));
  return Cp932FromWide(wide.data());
}

void ClearAndHide(HWND dialog) {
  SetDlgItemTextW(dialog, IDC_CHAT_TEXT, L"");
  ShowWindow(dialog, SW_HIDE);
}

INT_PTR OnChatInputCommand(HWND dialog, ChatInput& input, WORD id, WORD code) {
  switch (id) {
    case IDOK:
      input.host.SubmitChatLine(TypedText(dialog), input.mode);
      ClearAndHide(dialog);
      return TRUE;
    case IDCANCEL:
      ClearAndHide(dialog);
      return TRUE;
    case IDC_CHAT_MODE:
      if (code != BN_CLICKED) return FALSE;
      ShowMode(dialog, input, NextChatMode(input.mode));
      SetFocus(GetDlgItem(dialog, IDC_CHAT_TEXT));  // typing goes on in the edit
      return TRUE;
    case IDC_CHAT_TEXT:
      if (code == EN_SETFOCUS) OpenInputMethod(GetDlgItem(dialog, IDC_CHAT_TEXT));
      return FALSE;
    default:
      return FALSE;
  }
}

// --- The chat list -----------------------------------------------------------

// The list box as the chat's rules use it: the lines are its strings, each
// line's colour its item data.
class ListBoxView : public ChatListView {
 public:
  explicit ListBoxView(HWND list) : list_(list) {}
  int AddLine(const std::string& text, uint32_t colour) override {
    const std::wstring wide = WideFromCp932(text.c_str());
    const LRESULT position = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (position < 0) return -1;  // LB_ERR or LB_ERRSPACE
    SendMessageW(list_, LB_SETITEMDATA, static_cast<WPARAM>(position), colour);
    SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(position), 0);
    return static_cast<int>(position);
  }
  void DeleteFirstLine() override { SendMessageW(list_, LB_DELETESTRING, 0, 0); }
  void Repaint() override { InvalidateRect(list_, nullptr, TRUE); }

 private:
  HWND list_;
};

void FitList(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  MoveWindow(GetDlgItem(dialog, IDC_CHAT_LIST), 0, 0, client.right, client.bottom, TRUE);
}

// One line in its colour on the window's background, selected or not.
void DrawLine(const DRAWITEMSTRUCT& item) {
  if (item.itemID == static_cast<UINT>(-1)) return;
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_WINDOW));
  const LRESULT length = SendMessageW(item.hwndItem, LB_GETTEXTLEN, item.itemID, 0);
  if (length <= 0) return;
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(item.hwndItem, LB_GETTEXT, item.itemID, reinterpret_cast<LPARAM>(text.data()));
  const auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  const Selection selectedFont(item.hDC, font);
  const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(item.hDC, static_cast<COLORREF>(item.itemData));
  DrawTextW(item.hDC, text.data(), static_cast<int>(length), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetTextColor(item.hDC, oldColour);
  SetBkMode(item.hDC, oldMode);
}

}  // namespace

INT_PTR CALLBACK ChatInputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    HWND edit = GetDlgItem(dialog, IDC_CHAT_TEXT);
    SendMessageW(edit, EM_LIMITTEXT, kInputCharacters, 0);
    SubclassEdit(edit);
    ShowMode(dialog, *reinterpret_cast<ChatInput*>(lParam), ChatMode::kEverybody);
    return TRUE;
  }
  ChatInput* input = StateOf<ChatInput>(dialog);
  if (input == nullptr) return FALSE;
  switch (message) {
    case kMsgChatMode:
      ShowMode(dialog, *input, ChatModeFrom(wParam));
      return TRUE;
    case WM_COMMAND:
      return OnChatInputCommand(dialog, *input, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE:
      ClearAndHide(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ChatListProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      FitList(dialog);
      return TRUE;
    case WM_MEASUREITEM:  // before WM_INITDIALOG, for the fixed-height lines
      reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kChatLineHeight;
      return TRUE;
    case WM_DRAWITEM:
      DrawLine(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SIZE:
      FitList(dialog);
      return TRUE;
    case WM_CLOSE:
      ShowWindow(dialog, SW_HIDE);
      return TRUE;
    case kMsgChatLine: {
      const ChatListParts* parts = StateOf<ChatListParts>(dialog);
      if (parts == nullptr || lParam == 0) return TRUE;
      ListBoxView view(GetDlgItem(dialog, IDC_CHAT_LIST));
      ShowChatLine(*reinterpret_cast<const ChatRecord*>(lParam), parts->world, parts->session.state, view);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

void SendChatLine(HWND chatList, const ChatRecord& record) {
  if (chatList != nullptr) SendMessageW(chatList, kMsgChatLine, 0, reinterpret_cast<LPARAM>(&record));
}

}  // namespace bkm
