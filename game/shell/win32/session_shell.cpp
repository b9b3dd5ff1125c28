#include "game/shell/win32/session_shell.h"

#include "game/input/controls.h"
#include "game/session/win32/menu_states.h"
#include "game/shell/win32/app.h"
#include "common/win32/wide_text.h"

namespace bkm {

void Win32SessionShell::ApplyMenu(const RoomMenuStates& items) { ApplyMenuStates(GetMenu(Main()), items); }

void Win32SessionShell::SetTitle(const std::string& title) { SetWindowTextCp932(Main(), title.c_str()); }

bool Win32SessionShell::AskYesNo(const char* caption, const char* text) {
  return MessageBoxW(Main(), WideFromCp932(text).c_str(), WideFromCp932(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Win32SessionShell::StartTimer(MainTimer timer, uint32_t periodMs) {
  SetTimer(Main(), static_cast<UINT_PTR>(timer), periodMs, nullptr);
}

void Win32SessionShell::StopTimer(MainTimer timer) { KillTimer(Main(), static_cast<UINT_PTR>(timer)); }

void Win32SessionShell::PostRedraw() { PostMessageW(Main(), kMsgRedraw, 0, 0); }

void Win32SessionShell::Repaint() {
  InvalidateRect(Main(), nullptr, FALSE);
  UpdateWindow(Main());
}

void Win32SessionShell::HideResultWindow() {
  if (ctx_.plain.resultWindow) ShowWindow(static_cast<HWND>(ctx_.plain.resultWindow), SW_HIDE);
}

void Win32SessionShell::PostShowResult() {
  if (ctx_.plain.resultWindow) PostMessageW(static_cast<HWND>(ctx_.plain.resultWindow), kMsgShowResult, 0, 0);
}

void Win32SessionShell::ResetLocalControls() { ResetControlsForBattle(ctx_.plain.input); }

void Win32SessionShell::CloseSettingsDialogs() {
  for (WindowHandle dialog : {ctx_.plain.gameSettingsDialog, ctx_.plain.userSettingsDialog}) {
    if (dialog) SendMessageW(static_cast<HWND>(dialog), WM_COMMAND, IDCANCEL, 0);
  }
}

}  // namespace bkm
