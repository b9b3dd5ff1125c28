// What the battle states ask of the rest of the game: the main window and its
// timers, the sound engine, the lobby and the senders to the room's clients.
// The Win32 shell implements them; tests record what comes out.
#pragma once

#include <cstdint>
#include <string>

#include "game/base/window_messages.h"
#include "game/session/menu_table.h"
#include "game/session/session_state.h"

namespace bkm {

class SessionShell {
 public:
  virtual ~SessionShell() = default;
  virtual void ApplyMenu(const RoomMenuStates& items) = 0;
  // Shift-JIS text.
  virtual void SetTitle(const std::string& title) = 0;
  // A Yes/No question with the question icon; true for Yes.
  virtual bool AskYesNo(const char* caption, const char* text) = 0;
  virtual void StartTimer(MainTimer timer, uint32_t periodMs) = 0;
  virtual void StopTimer(MainTimer timer) = 0;
  // Posts the redraw message (one battlefield frame).
  virtual void PostRedraw() = 0;
  // Repaints the main view now.
  virtual void Repaint() = 0;
  virtual void HideResultWindow() = 0;
  // Posts the result message to the game result window, which fills and shows it.
  virtual void PostShowResult() = 0;
  // No key held and every gamepad button may fire again (the host's own
  // keyboard control word cleared, the joystick's one-shot latch reset).
  virtual void ResetLocalControls() = 0;
  // On a client at the end of the count down: an open game settings or user
  // settings dialog closes as cancelled.
  virtual void CloseSettingsDialogs() = 0;
};

class SoundPort {
 public:
  virtual ~SoundPort() = default;
  virtual void Play(int effect) = 0;
};

class LobbyReport {
 public:
  virtual ~LobbyReport() = default;
  // The room's new state, for the room's entry in the lobby.
  virtual void RoomStateChanged(SessionState state) = 0;
};

// The host's messages to every client of the room.
class BattleSenders {
 public:
  virtual ~BattleSenders() = default;
  virtual void BroadcastPlayerList() = 0;
  virtual void BroadcastGameReset() = 0;
  virtual void BroadcastGameState() = 0;
  virtual void BroadcastCountdown(int32_t count) = 0;
  virtual void BroadcastDamageLog() = 0;
  virtual void BroadcastGameEnd() = 0;
  // Forgets, for every connection, a divided message still in transit, so
  // that the next tanks-and-shells message goes to every client.
  virtual void ForgetDividedInTransit() = 0;
};

// Sound effects of the battle states.
namespace effect {
constexpr int kCount = 0;    // each count of the count down
constexpr int kStart = 1;    // the battle starts
constexpr int kLost = 19;    // the result, own rank other than 1
constexpr int kWon = 20;     // the result, own rank 1
}  // namespace effect

}  // namespace bkm
