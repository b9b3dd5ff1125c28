// The gamepad dialog (122), which captures the pressed button into the
// focused field, and the keyboard dialog (123), where codes are typed.
#include "game/input/win32/assignment_dialogs.h"

#include <windows.h>

#include <string>

#include "game/input/assignment_fields.h"
#include "game/input/input_dialog_ids.h"
#include "game/input/win32/winmm_joystick.h"

namespace bkm {

namespace {

constexpr UINT_PTR kCaptureTimer = 1;
constexpr UINT kCaptureMs = 50;
// After a capture, so that one press does not fill the next field too.
constexpr DWORD kAfterCaptureMs = 100;

// What a dialog works on, kept with it from WM_INITDIALOG on (null before).
template <typename T>
T* Kept(HWND dialog) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
}
void Keep(HWND dialog, LPARAM what) { SetWindowLongPtrW(dialog, DWLP_USER, what); }

struct GamepadDialog {
  const AssignmentDialogParts& parts;
  JoystickPort& joystick;
};

std::string FieldText(HWND dialog, int id) {
  char text[64] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The focused control's id when it is one of the gamepad fields, else 0.
int FocusedPadField(HWND dialog) {
  HWND focus = GetFocus();
  if (focus == nullptr || GetParent(focus) != dialog) return 0;
  const int id = GetDlgCtrlID(focus);
  return NextPadField(id) != 0 ? id : 0;
}

void CaptureButton(HWND dialog, GamepadDialog& d) {
  const int field = FocusedPadField(dialog);
  if (field == 0) return;
  JoystickPosition position;
  if (!d.joystick.ReadPosition(d.parts.joystickId, position) || position.buttons == 0) return;
  SetDlgItemInt(dialog, field, static_cast<UINT>(HighestBitNumber(position.buttons)), FALSE);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, NextPadField(field))), TRUE);
  Sleep(kAfterCaptureMs);
}

// OK stores the fields and closes; Cancel and the close box (which the
// dialog manager turns into Cancel) close without a change.
template <typename Store>
void OnDialogCommand(HWND dialog, WPARAM wParam, Store store) {
  const int command = LOWORD(wParam);
  if (command == IDOK) store();
  if (command == IDOK || command == IDCANCEL) EndDialog(dialog, command);
}

void InitGamepadDialog(HWND dialog, const AssignmentDialogParts& p) {
  for (const PadField& f : kPadFields) {
    SetDlgItemInt(dialog, f.id, static_cast<UINT>(HighestBitNumber(p.pad.*f.mask)), FALSE);
  }
  p.input.gamepadDialog = dialog;
  SetTimer(dialog, kCaptureTimer, kCaptureMs, nullptr);
}

void InitKeyboardDialog(HWND dialog, const AssignmentDialogParts& p) {
  for (const KeyField& f : kKeyFields) SetDlgItemInt(dialog, f.id, static_cast<UINT>(p.keys.*f.key), FALSE);
  p.input.keyboardDialog = dialog;
}

INT_PTR CALLBACK GamepadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Keep(dialog, lParam);
    InitGamepadDialog(dialog, Kept<GamepadDialog>(dialog)->parts);
    return TRUE;
  }
  GamepadDialog* d = Kept<GamepadDialog>(dialog);
  if (d == nullptr) return FALSE;
  const AssignmentDialogParts& p = d->parts;
  switch (message) {
    case WM_TIMER:
      if (wParam == kCaptureTimer && p.joystickId != kNoJoystick) CaptureButton(dialog, *d);
      return TRUE;
    case WM_COMMAND:
      OnDialogCommand(dialog, wParam, [&] {
        for (const PadField& f : kPadFields) p.pad.*f.mask = PadMaskFromField(FieldText(dialog, f.id));
      });
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kCaptureTimer);
      p.input.gamepadDialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK KeyboardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    Keep(dialog, lParam);
    InitKeyboardDialog(dialog, *Kept<const AssignmentDialogParts>(dialog));
    return TRUE;
  }
  const AssignmentDialogParts* parts = Kept<const AssignmentDialogParts>(dialog);
  if (parts == nullptr) return FALSE;
  const AssignmentDialogParts& p = *parts;
  switch (message) {
    case WM_COMMAND:
      OnDialogCommand(dialog, wParam, [&] {
        for (const KeyField& f : kKeyFields) p.keys.*f.key = KeyCodeFromField(FieldText(dialog, f.id));
      });
      return TRUE;
    case WM_DESTROY:
      p.input.keyboardDialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowGamepadDialog(const AssignmentDialogParts& parts, JoystickPort& joystick) {
  GamepadDialog d{parts, joystick};
  DialogBoxParamW(parts.instance, MAKEINTRESOURCEW(IDD_GAMEPAD), parts.owner, GamepadDialogProc,
                  reinterpret_cast<LPARAM>(&d));
}

void ShowGamepadDialog(const AssignmentDialogParts& parts) {
  WinmmJoystick joystick;
  ShowGamepadDialog(parts, joystick);
}

void ShowKeyboardDialog(const AssignmentDialogParts& parts) {
  DialogBoxParamW(parts.instance, MAKEINTRESOURCEW(IDD_KEYBOARD), parts.owner, KeyboardDialogProc,
                  reinterpret_cast<LPARAM>(&parts));
}

}  // namespace bkm
