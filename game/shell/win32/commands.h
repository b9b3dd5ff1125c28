// The commands of menu 101 and accelerator table 105, the battle timers, and
// the companion windows placed around the main window.
#pragma once

#include <windows.h>

#include "game/session/session.h"
#include "game/shell/win32/session_shell.h"

namespace bkm {

struct App;

// Carries out one command of the menu (the caller has checked that menu 101
// holds it); the About box is the window procedure's own.
void RunCommand(App& app, UINT id);

// Timers 1, 2, 4 and 5 of the main window.
void OnMainTimer(App& app, UINT_PTR id);

// The one state setter over the shell's ports.
void EnterSessionState(App& app, SessionState state);

// A visible chat list follows to its place below the main window, a visible
// mini map to its place at the right.
void FollowMainWindow(App& app);

// Sizes the main window for the battlefield view (centred when `centre`),
// remakes the back buffer and brings the title screen back.
void ResetMainView(App& app, bool centre);

// The sound port while no sound engine is wired: the effect numbers of the
// battle states arrive here.
class SoundCallPoint : public SoundPort {
 public:
  void Play(int effect) override;
};

// The lobby's side of the battle states: the room's new state for its entry.
class LobbyCallPoint : public LobbyReport {
 public:
  void RoomStateChanged(SessionState state) override;
};

// The host's senders to every client of the room (the room protocol's
// senders): every connection of the room host gets its message.
class RoomSenders : public BattleSenders {
 public:
  explicit RoomSenders(App& app) : app_(app) {}
  void BroadcastPlayerList() override;
  void BroadcastGameReset() override;
  void BroadcastGameState() override;
  void BroadcastCountdown(int32_t count) override;
  void BroadcastDamageLog() override;
  void BroadcastGameEnd() override;
  void ForgetDividedInTransit() override;

 private:
  App& app_;
};

// The battle states' parts for one call.
struct SessionCall {
  explicit SessionCall(App& app);

  Win32SessionShell shell;
  SoundCallPoint sound;
  LobbyCallPoint lobby;
  RoomSenders senders;
  SessionParts parts;
};

}  // namespace bkm
