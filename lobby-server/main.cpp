// bkm-lobby: the lobby server of the game, e.g.
//   bkm-lobby --port 2236 --db lobby.sqlite --http 8236
#include <iostream>
#include <string>
#include <vector>

#include "lobby-server/event_log.h"
#include "lobby-server/options.h"
#include "lobby-server/server.h"
#include "lobby-server/sqlite_visitor_store.h"

int main(int argc, char** argv) {
  using namespace bkm::lobby;
  const ParsedOptions options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options.error.empty()) {
    std::cerr << "bkm-lobby: " << options.error << "\n";
    return 2;
  }
  EventLog log(&std::cerr);
  SqliteVisitorStore visitors(options.config.database);
  if (!visitors.Ok()) {
    std::cerr << "bkm-lobby: " << options.config.database << ": " << visitors.Error() << "\n";
    return 1;
  }
  LobbyServer server(options.config, visitors, log);
  if (!server.Bind()) {
    std::cerr << "bkm-lobby: " << server.Error() << "\n";
    return 1;
  }
  server.Run();
  return 0;
}
