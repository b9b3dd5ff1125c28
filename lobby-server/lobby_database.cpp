/*
 * Opens the store for visits and the room directory that belong together: both on one shared
 * cluster for a PostgreSQL URI, otherwise a SQLite file with a directory local to this process.
 */
#include "lobby-server/lobby_database.h"

#include "lobby-server/sqlite_visitor_store.h"

namespace bkm::lobby {

bool OpenLobbyDatabase(const LobbyConfig& config, EventLog& log, LobbyDatabase& database, std::string& error) {
  if (IsPostgresUri(config.database)) {
    auto cluster = std::make_unique<PostgresCluster>(config.database, log,
                                                     ClusterTiming{config.clusterLeaseMs, config.clusterRenewMs});
    if (!cluster->Start()) {
      error = RedactedUri(config.database) + ": " + cluster->Error();
      return false;
    }
    // Built from the cluster before the pointer is moved; the move changes the owner, not the
    // object's address.
    database.visitors = std::make_unique<PostgresVisitorStore>(*cluster);
    database.cluster = std::move(cluster);
    return true;
  }
  auto sqlite = std::make_unique<SqliteVisitorStore>(config.database);
  if (!sqlite->Ok()) {
    error = config.database + ": " + sqlite->Error();
    return false;
  }
  database.visitors = std::move(sqlite);
  database.local = std::make_unique<LocalRoomDirectory>();
  return true;
}

}  // namespace bkm::lobby
