#include "editor/win32/dialog.h"

#include <cstdio>
#include <vector>

#include "common/win32/wide_text.h"

namespace bkm::editor {

namespace {

// Posted to a dialog by FollowFocusLoss.
constexpr UINT kMsgFocusLeft = WM_APP + 1;
constexpr const char* kNotAnInteger = "整数を入力してください。";
constexpr const char* kIntegerRange = "%d から %d までの整数を入力してください。";
constexpr const char* kTextTooLong = "%zu バイト以内で入力してください。全角文字は 1 文字で 2 バイトです。";

}  // namespace

std::wstring ApplicationName() {
  wchar_t path[MAX_PATH + 1] = L"";
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name(path, length < MAX_PATH ? length : MAX_PATH);
  const size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

int ShowMessage(HWND owner, const char* text, const wchar_t* caption, UINT type) {
  return MessageBoxW(owner, WideFromCp932(text).c_str(), caption, type);
}

namespace {

std::wstring ControlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthW(control);
  std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
  GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
  return text.data();
}

}  // namespace

std::string ControlTextCp932(HWND dialog, int id) { return Cp932FromWide(ControlText(dialog, id).c_str()); }

// --- DataExchange ----------------------------------------------------------

void DataExchange::Fail(int id, const char* message) {
  ok_ = false;
  // The field takes the focus before the message opens as well as after
  // it, so that the dialog, made active again when the message closes, gives
  // the focus back to this field and to no other that would be checked.
  HWND field = GetDlgItem(dialog_, id);
  SetFocus(field);
  ShowMessage(dialog_, message, ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
  SetFocus(field);
  SendMessageW(field, EM_SETSEL, 0, -1);
}

bool DataExchange::ReadInteger(int id, IntRange range, int64_t& value) {
  const std::optional<int64_t> number = ParseFieldInteger(ControlTextCp932(dialog_, id));
  if (!number) {
    Fail(id, kNotAnInteger);
    return false;
  }
  if (!range.Holds(*number)) {
    char text[128];
    std::snprintf(text, sizeof text, kIntegerRange, range.min, range.max);
    Fail(id, text);
    return false;
  }
  value = *number;
  return true;
}

void DataExchange::Integer(int id, int32_t& value, IntRange range) {
  if (!ok_) return;
  if (!Reading()) {
    SetDlgItemInt(dialog_, id, static_cast<UINT>(value), TRUE);
    return;
  }
  int64_t number = 0;
  if (ReadInteger(id, range, number)) value = static_cast<int32_t>(number);
}

void DataExchange::Byte(int id, uint8_t& value, IntRange range) {
  if (!ok_) return;
  if (!Reading()) {
    SetDlgItemInt(dialog_, id, value, FALSE);
    return;
  }
  int64_t number = 0;
  if (ReadInteger(id, range, number)) value = static_cast<uint8_t>(number);
}

void DataExchange::Text(int id, std::string& value, size_t maxBytes) {
  if (!ok_) return;
  if (!Reading()) {
    SetDlgItemTextCp932(dialog_, id, value.c_str());
    return;
  }
  // A field that still shows its value keeps the value's bytes: bytes that
  // are not valid Shift-JIS (a name from a file) would not come back from
  // the control as they went in.
  const std::wstring shown = ControlText(dialog_, id);
  std::string text = shown == WideFromCp932(value.c_str()) ? value : Cp932FromWide(shown.c_str());
  if (text.size() > maxBytes) {
    char message[160];
    std::snprintf(message, sizeof message, kTextTooLong, maxBytes);
    Fail(id, message);
    return;
  }
  value = std::move(text);
}

void DataExchange::Check(int id, bool& value) {
  if (!ok_) return;
  if (Reading()) {
    value = IsDlgButtonChecked(dialog_, id) == BST_CHECKED;
  } else {
    CheckDlgButton(dialog_, id, value ? BST_CHECKED : BST_UNCHECKED);
  }
}

void DataExchange::ListChoice(int id, int& index) {
  if (!ok_) return;
  if (Reading()) {
    index = static_cast<int>(SendDlgItemMessageW(dialog_, id, CB_GETCURSEL, 0, 0));
  } else {
    SendDlgItemMessageW(dialog_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

// --- Dialog ----------------------------------------------------------------

Dialog::~Dialog() {
  if (!modal_ && window_ != nullptr) DestroyWindow(window_);
}

INT_PTR Dialog::RunModal(HWND owner) {
  modal_ = true;
  ending_ = false;
  return DialogBoxParamW(instance_, MAKEINTRESOURCEW(resource_), owner, Procedure, reinterpret_cast<LPARAM>(this));
}

HWND Dialog::CreateModeless(HWND owner) {
  modal_ = false;
  ending_ = false;
  return CreateDialogParamW(instance_, MAKEINTRESOURCEW(resource_), owner, Procedure, reinterpret_cast<LPARAM>(this));
}

bool Dialog::UpdateData(bool fromControls) {
  if (exchanging_ || ending_ || window_ == nullptr) return false;
  exchanging_ = true;
  DataExchange exchange(window_, fromControls ? DataExchange::Direction::kFromControls
                                              : DataExchange::Direction::kToControls);
  Exchange(exchange);
  exchanging_ = false;
  return exchange.Ok();
}

void Dialog::FollowFocusLoss(int id) {
  if (exchanging_ || ending_ || focusLossPending_ || window_ == nullptr) return;
  focusLost_ = GetDlgItem(window_, id);
  focusLossPending_ = PostMessageW(window_, kMsgFocusLeft, 0, 0) != 0;
}

void Dialog::OnOk() {
  if (UpdateData(true)) End(IDOK);
}

void Dialog::End(INT_PTR result) {
  ending_ = true;
  if (modal_) {
    EndDialog(window_, result);
  } else {
    DestroyWindow(window_);
  }
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* dialog = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    dialog->window_ = window;
    dialog->OnInit();
    // A field that initialisation gave the focus (a failed check of a map
    // it loaded) keeps it: the dialog manager would otherwise move it on to
    // the first field, and that loss of the focus would check it again.
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(window, focus) ? FALSE : TRUE;
  }
  auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
  if (dialog == nullptr) return FALSE;
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, DWLP_USER, 0);
    dialog->window_ = nullptr;
    return FALSE;
  }
  return dialog->Handle(message, wParam, lParam);
}

INT_PTR Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (OnCommand(id, code)) return TRUE;
    if (id == IDOK) {
      OnOk();
      return TRUE;
    }
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
    return FALSE;
  }
  if (message == kMsgFocusLeft) {
    focusLossPending_ = false;
    // Only a move to another control of the dialog counts: the focus that
    // leaves with the dialog's activation, or comes back to the field,
    // leaves nothing to check.
    HWND now = GetFocus();
    if (!ending_ && now != nullptr && now != focusLost_ && IsChild(window_, now)) OnFocusLeft();
    return TRUE;
  }
  INT_PTR result = 0;
  if (!OnMessage(message, wParam, lParam, result)) return FALSE;
  // Messages whose result is the procedure's return value; the others return
  // theirs through the dialog's result slot.
  switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORMSGBOX:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return result;
    default:
      if (window_ != nullptr) SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
      return TRUE;
  }
}

}  // namespace bkm::editor
