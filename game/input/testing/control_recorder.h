// A room for control tests: three players, the own one first, and a record
// of every control word that reached the host's own record or the wire.
#pragma once

#include <cstring>
#include <vector>

#include "game/input/controls.h"
#include "game/world/records.h"

namespace bkm::testing {

// A client's sender that keeps what it was asked to send; sends listed in
// `failAt` (counted from 0) report failure.
class RecordingSender : public ControlSender {
 public:
  int SendControl(ControlState controls) override {
    const int n = calls++;
    for (int f : failAt) {
      if (f == n) return -1;
    }
    sent.push_back(controls);
    return 0;
  }
  std::vector<ControlState> sent;
  std::vector<int> failAt;
  int calls = 0;
};

// The host never reads its own record's controls, only overwrites them; a
// marker left in the record before each step shows whether a step wrote.
constexpr ControlState kUntouched = 0xDEADBEEF;

struct ControlRoom {
  explicit ControlRoom(bool hosting) {
    for (uint16_t id : {0, 1, 2}) {
      Player p;
      std::memset(&p, 0, sizeof p);
      p.id = id;
      players.push_back(p);
    }
    scene.running = true;
    scene.hosting = hosting;
    scene.players = &players;
    scene.ownPlayerId = 0;
    scene.watchedPlayerId = &watched;
    scene.sender = &sender;
  }

  // Runs one step and notes what the host's record received.
  template <typename Step>
  void Run(Step step) {
    players.front().controls = kUntouched;
    step();
    const ControlState now = players.front().controls;  // a copy: the record is packed
    if (now != kUntouched) written.push_back(now);
  }

  // What reached the host's record (host) or the wire (client).
  const std::vector<ControlState>& Delivered() const { return scene.hosting ? written : sender.sent; }

  PlayerList players;
  uint16_t watched = 0;
  RecordingSender sender;
  std::vector<ControlState> written;
  ControlScene scene;
};

}  // namespace bkm::testing
