// The ports the application implements for the battle states, and the calls
// through them that several commands and messages share.
#pragma once

#include "game/net/clock.h"
#include "game/session/session.h"
#include "game/shell/win32/session_shell.h"
#include "game/sound/sound_engine.h"

namespace bkm {

struct App;

// The sound port: every effect the game makes plays once on the engine.
class SoundCallPoint : public SoundPort {
 public:
  explicit SoundCallPoint(SoundEngine& engine) : engine_(engine) {}
  void Play(int effect) override;

 private:
  SoundEngine& engine_;
};

// The lobby's side of the battle states: the room's new state for its entry,
// when the room is registered.
class LobbyCallPoint : public LobbyReport {
 public:
  explicit LobbyCallPoint(App& app) : app_(app) {}
  void RoomStateChanged(SessionState state) override;

 private:
  App& app_;
};

// Milliseconds since the system started, as GetTickCount counts them.
class TickCountClock : public Clock {
 public:
  uint32_t NowMs() const override;
};

// The battle states' parts for one call; the room session is their senders.
struct SessionCall {
  explicit SessionCall(App& app);

  SessionParts parts;
};

// The one state setter over the application's ports.
void EnterSessionState(App& app, SessionState state);

// The main view painted again now.
void RepaintMainView(App& app);

// The title names the map: after a new map it is set again, as the renderer
// does with each frame.
void RefreshTitle(App& app);

// Sizes the main window for the battlefield view (centred when `centre`),
// remakes the back buffer and brings the title screen back.
void ResetMainView(App& app, bool centre);

}  // namespace bkm
