// bkm-bot: practice bots for a room. They join the room at ADDRESS as N
// clients that play, one line per bot as it enters, fights and leaves, and
// stop on Ctrl+C or when the host closes the room.
//
//   bkm-bot --host ADDRESS --count N [--name PREFIX] [--password P]
//           [--port PORT] [--team T] [--teams K] [--report FILE] [--trace FILE]
//
// --team T puts every bot on team T (0-19; the host's own player is on team
// 0); --teams K spreads the bots over teams 0 to K-1, bot 1 on team T (1
// unless given) and each next bot on the next team, so that with the host
// every team has its share: --count 3 --teams 2 plays two against two.
// --report writes what each bot measured (traffic, game state intervals,
// control latencies, frames by kind) as one JSON object per line when the
// bots stop; --trace writes a line as each thing happens (game states, player
// lists, what the bots say), with the steady clock's milliseconds.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "game/world/records.h"
#include "tools/bot/swarm.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnInterrupt(int) { stopRequested = true; }

int Usage() {
  std::fprintf(stderr,
               "usage: bkm-bot --host ADDRESS --count N [--name PREFIX] [--password P] [--port PORT] "
               "[--team T] [--teams K] [--report FILE] [--trace FILE]\n");
  return 2;
}

bool WholeNumber(const char* text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  bkm::bot::SwarmOptions options;
  std::string report;
  long number = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--host") {
      options.host = value;
    } else if (arg == "--count" && WholeNumber(value, 1, 19, number)) {
      options.count = static_cast<int>(number);
    } else if (arg == "--name") {
      options.name = value;
    } else if (arg == "--password") {
      options.password = value;
    } else if (arg == "--port" && WholeNumber(value, 1, 65535, number)) {
      options.port = static_cast<uint16_t>(number);
    } else if (arg == "--team" && WholeNumber(value, 0, bkm::kTeamCount - 1, number)) {
      options.team = static_cast<int>(number);
    } else if (arg == "--teams" && WholeNumber(value, 1, bkm::kTeamCount, number)) {
      options.teams = static_cast<int>(number);
    } else if (arg == "--report") {
      report = value;
    } else if (arg == "--trace") {
      options.trace = value;
    } else {
      return Usage();
    }
  }
  if (options.host.empty() || (options.teams > 0 && options.team >= options.teams)) return Usage();

  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  bkm::bot::Swarm swarm(options);
  const int result = swarm.Run(stopRequested);
  if (!report.empty()) {
    std::ofstream out(report, std::ios::binary);
    out << bkm::bot::FiguresAsJsonLines(swarm.Figures());
  }
  return result;
}
