// What the lobby counts of itself for /metrics and /healthz: plain counters,
// written by the server's one thread and read by the web side on the same
// thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace bkm::lobby {

struct LobbyMetrics {
  // Outcomes by reason, e.g. registrations{"accepted"}, {"unreachable"}.
  std::map<std::string, uint64_t> registrations;
  std::map<std::string, uint64_t> entries;
  std::map<std::string, uint64_t> probes;
  std::map<std::string, uint64_t> connectionsRefused;
  uint64_t connectionsAccepted = 0;
  uint64_t framesReceived = 0;
  uint64_t listsServed = 0;
  uint64_t listsEncoded = 0;
  uint64_t listsTooSoon = 0;  // asked again within the list interval: not answered
  uint64_t databaseErrors = 0;
  uint64_t acceptFailures = 0;
  uint64_t httpRequests = 0;
};

}  // namespace bkm::lobby
