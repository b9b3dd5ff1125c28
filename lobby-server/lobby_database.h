// The lobby's database as --db names it: a SQLite file for one lobby alone
// (nothing else to install), or a PostgreSQL database that several lobbies
// share (postgresql://USER@HOST:PORT/DB).
#pragma once

#include <memory>
#include <string>

#include "lobby-server/event_log.h"
#include "lobby-server/lobby_config.h"
#include "lobby-server/postgres_cluster.h"
#include "lobby-server/room_directory.h"
#include "lobby-server/visitor_store.h"

namespace bkm::lobby {

struct LobbyDatabase {
  std::unique_ptr<PostgresCluster> cluster;  // several lobbies, or none
  std::unique_ptr<RoomDirectory> local;      // one lobby alone
  std::unique_ptr<VisitorStore> visitors;

  RoomDirectory& Directory() { return cluster ? static_cast<RoomDirectory&>(*cluster) : *local; }
};

// Opens the database and creates its tables when they are missing: false,
// with the reason in `error`, when it cannot be used.
bool OpenLobbyDatabase(const LobbyConfig& config, EventLog& log, LobbyDatabase& database, std::string& error);

}  // namespace bkm::lobby
