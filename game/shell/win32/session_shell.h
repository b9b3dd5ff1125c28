// The battle states' shell port on Win32: the main window's menu items, its
// title, Yes/No questions, timers and redraws, the game result window, the
// local controls and the settings dialogs that record themselves.
#pragma once

#include <windows.h>

#include "game/shell/game_context.h"
#include "game/session/session_ports.h"

namespace bkm {

class Win32SessionShell : public SessionShell {
 public:
  explicit Win32SessionShell(GameContext& ctx) : ctx_(ctx) {}

  void ApplyMenu(const RoomMenuStates& items) override;
  void SetTitle(const std::string& title) override;
  bool AskYesNo(const char* caption, const char* text) override;
  void StartTimer(MainTimer timer, uint32_t periodMs) override;
  void StopTimer(MainTimer timer) override;
  void PostRedraw() override;
  void Repaint() override;
  void HideResultWindow() override;
  void PostShowResult() override;
  void ResetLocalControls() override;
  void CloseSettingsDialogs() override;

 private:
  HWND Main() const { return static_cast<HWND>(ctx_.plain.mainWindow); }

  GameContext& ctx_;
};

}  // namespace bkm
