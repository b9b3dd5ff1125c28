// Everything bkm-lobby can be told, with the values it uses when it is told
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bkm::lobby {

struct LobbyConfig {
  std::string bindAddress = "0.0.0.0";
  uint16_t port = 2236;      // the game's lobby port; 0: any free port
  uint16_t httpPort = 8236;  // the room list as a web page and as JSON; 0: any free port
  std::string database = "lobby.sqlite";  // or postgresql://USER@HOST:PORT/DB, shared by several lobbies

  // Over PostgreSQL: how long this lobby's rooms outlive its last renewal,
  // and how often it renews.
  uint32_t clusterLeaseMs = 15000;
  uint32_t clusterRenewMs = 5000;

  // The port a registering host must be reachable on, and how long the
  // connect back may take.
  uint16_t roomPort = 4913;
  uint32_t probeTimeoutMs = 3000;
  size_t maxConcurrentProbes = 64;

  // Bad and idle peers.
  size_t maxConnections = 5000;
  size_t maxConnectionsPerAddress = 16;
  size_t maxRooms = 1000;
  uint32_t handshakeTimeoutMs = 10000;  // the name must come within this
  uint32_t frameTimeoutMs = 10000;      // a begun frame must be whole within this
  uint32_t idleTimeoutMs = 30 * 60 * 1000;  // a player without a room who sends nothing
  uint32_t sendStallTimeoutMs = 30000;  // a peer that takes none of what is queued for it
  size_t maxQueuedBytes = 4 << 20;      // what may wait for a peer that reads slowly
  uint32_t framesPerSecond = 10;        // sustained, with a burst of framesBurst
  uint32_t framesBurst = 40;
  uint32_t listIntervalMs = 1000;       // list requests closer together are not answered
};

}  // namespace bkm::lobby
