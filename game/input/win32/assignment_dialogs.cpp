// The gamepad dialog (122), which captures the pressed button into the
// focused field, and the keyboard dialog (123), where codes are typed.
#include "game/input/win32/assignment_dialogs.h"

#include <windows.h>

#include <string>

#include "game/input/assignment_fields.h"
#include "game/input/win32/input_shell.h"
#include "game/input/win32/winmm_joystick.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"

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
  App& app;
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
  if (!d.joystick.ReadPosition(d.app.ctx.plain.joystickId, position) || position.buttons == 0) return;
  SetDlgItemInt(dialog, field, static_cast<UINT>(HighestBitNumber(position.buttons)), FALSE);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, NextPadField(field))), TRUE);
  Sleep(kAfterCaptureMs);
}

INT_PTR CALLBACK GamepadDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  GamepadDialog* d = Kept<GamepadDialog>(dialog);
  if (message != WM_INITDIALOG && d == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      Keep(dialog, lParam);
      GamePlain& p = Kept<GamepadDialog>(dialog)->app.ctx.plain;
      for (const PadField& f : kPadFields) {
        SetDlgItemInt(dialog, f.id, static_cast<UINT>(HighestBitNumber(p.settings.pad.*f.mask)), FALSE);
      }
      p.input.gamepadDialog = dialog;
      SetTimer(dialog, kCaptureTimer, kCaptureMs, nullptr);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kCaptureTimer && d->app.ctx.plain.joystickId != kNoJoystick) CaptureButton(dialog, *d);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        PadButtons& pad = d->app.ctx.plain.settings.pad;
        for (const PadField& f : kPadFields) pad.*f.mask = PadMaskFromField(FieldText(dialog, f.id));
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_DESTROY:
      KillTimer(dialog, kCaptureTimer);
      d->app.ctx.plain.input.gamepadDialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK KeyboardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  App* app = Kept<App>(dialog);
  if (message != WM_INITDIALOG && app == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG: {
      Keep(dialog, lParam);
      GamePlain& p = Kept<App>(dialog)->ctx.plain;
      for (const KeyField& f : kKeyFields) {
        SetDlgItemInt(dialog, f.id, static_cast<UINT>(p.settings.keys.*f.key), FALSE);
      }
      p.input.keyboardDialog = dialog;
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        KeyAssignments& keys = app->ctx.plain.settings.keys;
        for (const KeyField& f : kKeyFields) keys.*f.key = KeyCodeFromField(FieldText(dialog, f.id));
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_DESTROY:
      app->ctx.plain.input.keyboardDialog = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void ShowGamepadDialog(App& app, JoystickPort& joystick) {
  GamepadDialog d{app, joystick};
  DialogBoxParamW(app.Instance(), MAKEINTRESOURCEW(IDD_GAMEPAD), app.MainWindow(), GamepadDialogProc,
                  reinterpret_cast<LPARAM>(&d));
}

void ShowGamepadDialog(App& app) {
  WinmmJoystick joystick;
  ShowGamepadDialog(app, joystick);
}

void ShowKeyboardDialog(App& app) {
  DialogBoxParamW(app.Instance(), MAKEINTRESOURCEW(IDD_KEYBOARD), app.MainWindow(), KeyboardDialogProc,
                  reinterpret_cast<LPARAM>(&app));
}

}  // namespace bkm
