// The battle states of a room: the one state setter, the host's start command
// with its confirmations, the count down, the end of a battle, and what a
// client does when the host's count and end messages arrive.
#pragma once

#include <cstdint>

#include "game/session/session_ports.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// Everything the battle states read and change, for one call.
struct SessionParts {
  Session& session;
  World& world;
  RoomRole role;
  uint16_t drawInterval;  // Interval, the period of the redraw timer
  SessionShell& shell;
  SoundPort& sound;
  LobbyReport& lobby;
  BattleSenders& senders;
};

// The one way to change the state: stores it, sets the room commands of the
// menu and the window title, plays the result sound on entering the game
// result, and tells the lobby.
void EnterState(SessionParts& parts, SessionState state);

// The host's start command ("現在のメンバーで開始"): true when the count down
// began, false when it is refused (by a confirmation answered No, or because
// this program is not a host in a room or on the result screen).
bool StartBattle(SessionParts& parts);

// Timer 2: the count goes 2, 1, 0; at 0 the battle runs.
void CountDownStep(SessionParts& parts);

// The end of a battle on the host, by the end command or by the simulation.
void EndBattle(SessionParts& parts, bool byCommand);

// Timer 5 while a battle runs: a redraw; once the state is no longer
// running, it stops itself and repaints once.
void RedrawTimerStep(SessionParts& parts);

// What belongs to one room or one battle goes when a room opens and when
// the role in one ends: the count, the battle counters and the shells in
// flight. A former client that hosts starts from nothing of its last host's.
void ForgetRoom(Session& session, World& world);

// A client's CK_COUNTDOWN: 3 enters the count down, 3, 2 and 1 sound and
// show the count, 0 starts the battle; -1 (a player who rejoins a running
// battle) enters it silently. Any other value is not a count and is ignored.
void OnCountDownMessage(SessionParts& parts, int32_t count);
// A client's game state: before a battle (in the room, on the result
// screen) it is the first of the next one, and the count-down screen shows 3
// from then on.
void OnGameStateMessage(Session& session);
// A client's CK_GAME_END.
void OnGameEndMessage(SessionParts& parts);
// A client's CK_GAME_RESET: the same preparation for a new battle that the
// host makes for itself at its start.
void OnGameResetMessage(SessionParts& parts);

}  // namespace bkm
