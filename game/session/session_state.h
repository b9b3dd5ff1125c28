// The state of the room this program is in, and the battle counters that go
// with it. Changed only through EnterState (session.h).
#pragma once

#include <cstdint>

namespace bkm {

enum class SessionState : uint8_t {
  kIdle = 0,        // in no room
  kInRoom = 1,      // in a room, before the first battle
  kCountDown = 2,   // the count runs 3, 2, 1
  kRunning = 3,     // the host simulates
  kGameResult = 4,  // the battle has ended; the result is shown
};

struct Session {
  SessionState state;
  int32_t count;  // the count down, 3 to 0; what it shows, never what state the room is in
};

// From the count down to the battle's end: nobody enters and no team changes.
inline bool BattleUnderWay(const Session& s) {
  return s.state == SessionState::kCountDown || s.state == SessionState::kRunning;
}

// Which side of the room this program is on, as the menu table needs it.
struct RoomRole {
  bool host;        // the client flag is 0
  bool registered;  // the room is registered in the lobby
};

}  // namespace bkm
