// Several bkm-lobby behind one name, sharing one PostgreSQL database: each
// lobby writes its own rooms (those of the hosts connected to it), the
// players of its own that wait for another lobby's room, its connection
// counts and the visits it counts; each reads what the others wrote.
//
// One worker thread owns the database connection, so that the lobby's event
// loop never waits on the database: what the lobby changes is noted (a room
// by its id, so that many changes of one room are written once) and the
// worker is woken; what the others change comes as notifications
// (LISTEN/NOTIFY, from a trigger on the tables) on the same connection,
// which the worker reads and posts to the lobby's thread as a new snapshot.
// Every lobby holds a lease on its rooms, renewed every renewMs; a lobby
// whose lease lapsed is deleted with its rooms by whichever lobby renews
// next, so the rooms of a lobby that died leave every list within
// leaseMs + renewMs. Room ids come from a sequence, a few at a time ahead.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lobby-server/event_log.h"
#include "lobby-server/room_directory.h"
#include "lobby-server/visitor_store.h"

struct pg_conn;

namespace bkm::lobby {

// `--db` names a PostgreSQL database (postgresql://USER@HOST:PORT/DB).
bool IsPostgresUri(const std::string& database);
// The URI without its password, for the log.
std::string RedactedUri(const std::string& uri);

struct ClusterTiming {
  uint32_t leaseMs = 15000;
  uint32_t renewMs = 5000;
};

class PostgresCluster : public RoomDirectory {
 public:
  PostgresCluster(std::string uri, EventLog& log, ClusterTiming timing = {});
  // Withdraws this lobby's rooms and ends its lease.
  ~PostgresCluster() override;
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // Connects, creates the tables when they are missing, takes the lease
  // and the first room ids, reads the others, and starts the worker: false,
  // with the reason in Error(), when the database cannot be used.
  bool Start();
  const std::string& Error() const { return error_; }
  int64_t LobbyId() const { return lobbyId_; }

  void Attach(Post post, std::function<void()> changed) override;
  void Detach() override;
  std::optional<uint16_t> NewRoomId(const std::function<bool(uint16_t)>& taken) override;
  void Publish(const OwnRoom& room) override;
  void Withdraw(uint16_t id) override;
  void SetWaiting(uint16_t id, uint16_t count) override;
  void SetPresence(uint32_t connections, uint32_t inLobby) override;
  const OtherLobbies& Others() const override { return *current_; }

  // The visitor counters of every lobby (PostgresVisitorStore): a visit is
  // written by the worker (once a day per visitor, whichever lobby it came
  // to), and the counts are those last read.
  VisitorCounts AddVisit(const CivilDate& date, uint64_t visitor);
  VisitorCounts VisitCounts(const CivilDate& date);
  StoreHealth Health() const;

 private:
  struct Statement;

  // The worker.
  void Run();
  bool Connect();
  void Disconnect(const std::string& why);
  bool CreateTables();
  bool Renew();
  void Flush();
  bool FlushRooms();
  bool FlushWaiting();
  bool FlushVisits(std::map<std::string, uint32_t>& written);
  bool RefillIds();
  bool ReadOthers(const std::set<uint16_t>* only);
  bool ReadVisitCounts();
  void TakeNotifications(std::set<uint16_t>& changed);
  void PostSnapshot();
  void Wait(int timeoutMs);
  void Wake();
  void Leave();
  std::optional<Statement> Exec(const char* sql, const std::vector<std::string>& params = {});
  void Trouble(const std::string& what);

  const std::string uri_;
  EventLog& log_;
  const ClusterTiming timing_;
  std::string error_;
  pg_conn* conn_ = nullptr;
  int64_t lobbyId_ = 0;
  int wakeFd_ = -1;
  std::thread worker_;
  std::string lastTrouble_;

  // What the lobby's thread hands the worker, under mutex_.
  mutable std::mutex mutex_;
  bool stopping_ = false;
  std::map<uint16_t, OwnRoom> own_;
  std::set<uint16_t> dirtyRooms_;
  std::map<uint16_t, uint16_t> waitingHere_;
  std::set<uint16_t> dirtyWaiting_;
  std::deque<uint16_t> idPool_;
  std::vector<std::pair<CivilDate, uint64_t>> pendingVisits_, sentVisits_;
  StoreHealth health_;
  std::map<std::string, uint32_t> visitCounts_;  // as last read, by period
  CivilDate countedDate_;
  std::atomic<uint32_t> connections_{0}, inLobby_{0};

  // The worker's own: what the others have, as last read.
  OtherLobbies others_;
  std::map<uint16_t, std::pair<std::string, PasswordDigest>> digests_;  // own rooms' passwords

  // The lobby's thread's.
  std::mutex postMutex_;
  Post post_;
  std::function<void()> changed_;
  std::shared_ptr<const OtherLobbies> current_ = std::make_shared<const OtherLobbies>();
};

// The visitor counters of a PostgresCluster.
class PostgresVisitorStore : public VisitorStore {
 public:
  explicit PostgresVisitorStore(PostgresCluster& cluster) : cluster_(cluster) {}
  VisitorCounts RecordVisit(const CivilDate& date, uint64_t visitor) override {
    return cluster_.AddVisit(date, visitor);
  }
  VisitorCounts Counts(const CivilDate& date) override { return cluster_.VisitCounts(date); }
  StoreHealth Health() const override { return cluster_.Health(); }

 private:
  PostgresCluster& cluster_;
};

}  // namespace bkm::lobby
