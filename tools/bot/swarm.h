// Practice bots: each a real client of a room, a whole room session of its
// own that speaks only the wire, steered by the pilot from the game states
// it mirrors. A swarm joins its bots one after another, runs their sockets
// and timers in one loop and says in one line per bot when it enters, fights
// and leaves.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/net/socket_port.h"
#include "tools/bot/polled_sockets.h"

namespace bkm::bot {

struct SwarmOptions {
  std::string host;          // a dotted address or a host name
  uint16_t port = kRoomPort;
  int count = 1;
  std::string name = "bot";  // bot i plays as NAME i (1-based)
  std::string password;      // the room's entry password
  // A file where every bot writes, a line each as it happens, the game states
  // it applied (a digest of the tanks, to find the same state at another
  // client), the player lists (id:connected) and what it said; none when empty.
  std::string trace;
  int team = -1;             // the team bot 1 asks for; -1: the one the host gives
  int teams = 0;             // more than 0: bot i asks for team (team + i - 1) mod teams
};

// The team that bot `number` (1-based) asks for, or -1 for the host's choice.
int WantedTeam(const SwarmOptions& options, int number);

// What one bot saw, for the load scenario.
struct BotFigures {
  int bot = 0;
  uint16_t playerId = 0;
  bool entered = false;
  uint64_t bytesWhileRunning = 0;
  double secondsRunning = 0;
  long gameStates = 0;
  long lateStates = 0;       // later than two intervals after the one before
  double longestGapMs = 0;
  uint16_t comm = 0;
  size_t lastTanks = 0, lastShots = 0;  // n and s of the last game state
  long protocolErrors = 0;   // divided messages whose pieces did not fit
  std::vector<double> controlLatenciesMs;  // control change sent to the first game state showing it
  long shots = 0;
  std::map<uint16_t, long> framesReceived, framesSent;  // by kind, the whole connection
};

class Bot;

class Swarm {
 public:
  explicit Swarm(SwarmOptions options);
  ~Swarm();

  // Runs until `stop` is set or every bot has left; 0 for a clean end, 1
  // when no bot could enter.
  int Run(const std::atomic<bool>& stop);
  std::vector<BotFigures> Figures() const;

 private:
  void OnSocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  Bot* Owner(SocketHandle s);

  SwarmOptions options_;
  std::FILE* trace_ = nullptr;
  PolledSockets sockets_;
  std::vector<std::unique_ptr<Bot>> bots_;
};

// The figures as one JSON object per line.
std::string FiguresAsJsonLines(const std::vector<BotFigures>& figures);

}  // namespace bkm::bot
