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
  std::string database = "lobby.sqlite";

  // The port a registering host must be reachable on, and how long the
  // connect back may take. One connect back per address runs at a time.
  uint16_t roomPort = 4913;
  uint32_t probeTimeoutMs = 3000;
  size_t maxConcurrentProbes = 64;

  // Bad and idle peers.
  size_t maxConnections = 5000;
  size_t maxConnectionsPerAddress = 16;
  uint32_t connectsPerSecond = 10;      // new connections of one address, sustained,
  uint32_t connectsBurst = 20;          // with a burst of this many
  size_t maxRooms = 1000;
  size_t maxRoomsPerAddress = 1;        // the connect back checks that address's one room port
  uint32_t handshakeTimeoutMs = 10000;  // the name must come within this
  uint32_t frameTimeoutMs = 10000;      // a begun frame must be whole within this
  uint32_t idleTimeoutMs = 30 * 60 * 1000;  // a player without a room who sends nothing
  uint32_t sendStallTimeoutMs = 30000;  // a peer that takes none of what is queued for it
  size_t maxQueuedBytes = 4 << 20;      // what may wait for a peer that reads slowly
  size_t maxQueuedBytesTotal = 256u << 20;  // what may wait for all peers together
  uint32_t framesPerSecond = 10;        // sustained, with a burst of framesBurst
  uint32_t framesBurst = 40;
  uint32_t listIntervalMs = 1000;       // list requests closer together are not answered
  uint32_t listRebuildMs = 250;         // the shared list is encoded at most this often
  // Wrong entry passwords from one address for one room: after this many in
  // the window, its entries to that room are refused unchecked until the
  // window ends.
  uint32_t wrongEntriesPerWindow = 5;
  uint32_t wrongEntryWindowMs = 60000;
  uint32_t acceptPauseMs = 500;         // accepting rests this long when it fails (no descriptors)

  // The web side.
  uint32_t httpRequestTimeoutMs = 5000;  // a whole request, from connect to the answer sent
  size_t maxHttpConnections = 256;
  size_t maxHttpConnectionsPerAddress = 8;

  bool operator==(const LobbyConfig&) const = default;
};

}  // namespace bkm::lobby
