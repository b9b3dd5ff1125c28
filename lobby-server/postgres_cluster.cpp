#include "lobby-server/postgres_cluster.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bkm::lobby {

namespace {

using Clock = std::chrono::steady_clock;

// Ids are taken ahead, so that a burst of registrations never waits for one.
constexpr size_t kIdPoolLow = 128;
constexpr int kIdPoolRefill = 256;
constexpr int kRetryMs = 2000;
constexpr size_t kMaxPendingVisits = 65536;

// The tables, created by the first lobby that finds them missing; the
// advisory lock keeps two lobbies starting at once from racing on them.
constexpr const char* kSchema = R"sql(
SELECT pg_advisory_xact_lock(2236);
CREATE TABLE IF NOT EXISTS bkm_lobbies (
  id bigint PRIMARY KEY,
  expires timestamptz NOT NULL,
  connections integer NOT NULL DEFAULT 0,
  in_lobby integer NOT NULL DEFAULT 0);
CREATE SEQUENCE IF NOT EXISTS bkm_lobby_ids;
CREATE SEQUENCE IF NOT EXISTS bkm_room_ids AS integer MINVALUE 1 MAXVALUE 65534 CYCLE;
CREATE TABLE IF NOT EXISTS bkm_rooms (
  room integer PRIMARY KEY,
  lobby bigint NOT NULL REFERENCES bkm_lobbies ON DELETE CASCADE,
  host_address bigint NOT NULL,
  creator bytea NOT NULL,
  name bytea NOT NULL,
  comment bytea NOT NULL,
  players integer NOT NULL,
  max_players integer NOT NULL,
  state integer NOT NULL,
  locked boolean NOT NULL,
  password_salt bytea NOT NULL,
  password_digest bytea NOT NULL,
  waiting integer NOT NULL);
CREATE TABLE IF NOT EXISTS bkm_waiting (
  room integer NOT NULL,
  lobby bigint NOT NULL REFERENCES bkm_lobbies ON DELETE CASCADE,
  count integer NOT NULL,
  PRIMARY KEY (room, lobby));
CREATE TABLE IF NOT EXISTS bkm_visitors (period text PRIMARY KEY, count bigint NOT NULL);
CREATE TABLE IF NOT EXISTS bkm_visitors_seen (day text NOT NULL, visitor bigint NOT NULL, PRIMARY KEY (day, visitor));
CREATE OR REPLACE FUNCTION bkm_notify() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM pg_notify('bkm_lobby', OLD.lobby || ' ' || OLD.room);
  ELSE
    PERFORM pg_notify('bkm_lobby', NEW.lobby || ' ' || NEW.room);
  END IF;
  RETURN NULL;
END $$;
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'bkm_rooms_notify') THEN
    CREATE TRIGGER bkm_rooms_notify AFTER INSERT OR UPDATE OR DELETE ON bkm_rooms
      FOR EACH ROW EXECUTE FUNCTION bkm_notify();
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = 'bkm_waiting_notify') THEN
    CREATE TRIGGER bkm_waiting_notify AFTER INSERT OR UPDATE OR DELETE ON bkm_waiting
      FOR EACH ROW EXECUTE FUNCTION bkm_notify();
  END IF;
END $$;
)sql";

constexpr const char* kRoomColumns =
    "r.room, r.host_address, r.creator, r.name, r.comment, r.players, r.max_players, r.state, r.locked, "
    "r.password_salt, r.password_digest, r.waiting";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\\x";
  for (const unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string FromHex(const char* text) {
  std::string out;
  if (std::strncmp(text, "\\x", 2) != 0) return out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (const char* p = text + 2; p[0] != 0 && p[1] != 0; p += 2) {
    out += static_cast<char>(nibble(p[0]) << 4 | nibble(p[1]));
  }
  return out;
}

int64_t Number(const char* text) { return std::strtoll(text, nullptr, 10); }

uint16_t Clamp16(int64_t n) { return static_cast<uint16_t>(std::clamp<int64_t>(n, 0, 0xFFFF)); }

std::vector<std::string> PeriodsOf(const CivilDate& d) {
  char year[16], month[16], day[16];
  std::snprintf(year, sizeof year, "%04d", d.year);
  std::snprintf(month, sizeof month, "%04d-%02d", d.year, d.month);
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", d.year, d.month, d.day);
  return {day, month, year};
}

std::string IdArray(const std::set<uint16_t>& ids) {
  std::string out = "{";
  for (const uint16_t id : ids) {
    if (out.size() > 1) out += ',';
    out += std::to_string(id);
  }
  return out + "}";
}

}  // namespace

bool IsPostgresUri(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

std::string RedactedUri(const std::string& uri) {
  const size_t scheme = uri.find("://");
  const size_t at = uri.find('@');
  if (scheme == std::string::npos || at == std::string::npos) return uri;
  const size_t colon = uri.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return uri;
  return uri.substr(0, colon) + ":***" + uri.substr(at);
}

// One result, cleared when it goes.
struct PostgresCluster::Statement {
  explicit Statement(PGresult* r) : result(r, PQclear) {}
  int Rows() const { return PQntuples(result.get()); }
  const char* At(int row, int column) const { return PQgetvalue(result.get(), row, column); }
  std::unique_ptr<PGresult, void (*)(PGresult*)> result;
};

PostgresCluster::PostgresCluster(std::string uri, EventLog& log, ClusterTiming timing)
    : uri_(std::move(uri)), log_(log), timing_(timing) {}

PostgresCluster::~PostgresCluster() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  if (worker_.joinable()) {
    Wake();
    worker_.join();
  }
  if (conn_) PQfinish(conn_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

bool PostgresCluster::Start() {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    error_ = "no eventfd";
    return false;
  }
  if (!Connect() || !RefillIds() || !ReadOthers(nullptr)) {
    if (error_.empty()) error_ = lastTrouble_;
    return false;
  }
  current_ = std::make_shared<const OtherLobbies>(others_);
  log_.Line("cluster: lobby " + std::to_string(lobbyId_) + " on " + RedactedUri(uri_) + ", lease " +
            std::to_string(timing_.leaseMs) + " ms renewed every " + std::to_string(timing_.renewMs) + " ms");
  worker_ = std::thread([this] { Run(); });
  return true;
}

// --- The lobby's thread ------------------------------------------------------

void PostgresCluster::Attach(Post post, std::function<void()> changed) {
  std::lock_guard<std::mutex> lock(postMutex_);
  post_ = std::move(post);
  changed_ = std::move(changed);
}

void PostgresCluster::Detach() {
  std::lock_guard<std::mutex> lock(postMutex_);
  post_ = nullptr;
}

std::optional<uint16_t> PostgresCluster::NewRoomId(const std::function<bool(uint16_t)>& taken) {
  std::optional<uint16_t> id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An id of the sequence's earlier round may still name a live room.
    while (!idPool_.empty() && !id) {
      const uint16_t next = idPool_.front();
      idPool_.pop_front();
      if (!taken(next) && current_->rooms.count(next) == 0) id = next;
    }
  }
  Wake();
  return id;
}

void PostgresCluster::Publish(const OwnRoom& room) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    own_[room.id] = room;
    dirtyRooms_.insert(room.id);
  }
  Wake();
}

void PostgresCluster::Withdraw(uint16_t id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (own_.erase(id) == 0) return;
    dirtyRooms_.insert(id);
  }
  Wake();
}

void PostgresCluster::SetWaiting(uint16_t id, uint16_t count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count == 0) {
      if (waitingHere_.erase(id) == 0) return;
    } else {
      waitingHere_[id] = count;
    }
    dirtyWaiting_.insert(id);
  }
  Wake();
}

void PostgresCluster::SetPresence(uint32_t connections, uint32_t inLobby) {
  connections_ = connections;
  inLobby_ = inLobby;
}

VisitorCounts PostgresCluster::AddVisit(const CivilDate& date, uint64_t visitor) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Bounded while the database is away: a visit past the bound is lost.
    if (pendingVisits_.size() < kMaxPendingVisits) {
      pendingVisits_.emplace_back(date, visitor);
    } else {
      ++health_.errors;
    }
  }
  Wake();
  return VisitCounts(date);
}

VisitorCounts PostgresCluster::VisitCounts(const CivilDate& date) {
  std::lock_guard<std::mutex> lock(mutex_);
  countedDate_ = date;
  const std::vector<std::string> periods = PeriodsOf(date);
  uint32_t counts[3];
  for (size_t i = 0; i < 3; ++i) {
    auto it = visitCounts_.find(periods[i]);
    counts[i] = it == visitCounts_.end() ? 0 : it->second;
  }
  return {counts[0], counts[1], counts[2]};
}

StoreHealth PostgresCluster::Health() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return health_;
}

// --- The worker ---------------------------------------------------------------

void PostgresCluster::Run() {
  auto nextRenewal = Clock::now() + std::chrono::milliseconds(timing_.renewMs);
  for (;;) {
    bool stopping;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping = stopping_;
    }
    if (conn_ == nullptr) {
      if (stopping) return;
      if (!Connect()) {
        Wait(kRetryMs);
        continue;
      }
      nextRenewal = Clock::now() + std::chrono::milliseconds(timing_.renewMs);
      ReadOthers(nullptr);
      PostSnapshot();
    }
    bool changed = false;
    if (Clock::now() >= nextRenewal) {
      nextRenewal = Clock::now() + std::chrono::milliseconds(timing_.renewMs);
      Renew();
      // Whoever renews sweeps the lobbies whose lease lapsed, with their rooms.
      Exec("DELETE FROM bkm_lobbies WHERE expires < now()");
      Exec("DELETE FROM bkm_visitors_seen WHERE day <> $1", {PeriodsOf(LocalToday())[0]});
      changed = ReadOthers(nullptr);
      ReadVisitCounts();
    }
    Flush();
    bool fewIds;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fewIds = idPool_.size() < kIdPoolLow;
    }
    if (fewIds) RefillIds();
    // Every statement may have read notifications off the socket into the
    // connection's queue, where waiting on the socket would not see them:
    // the queue is empty before the worker waits.
    for (std::set<uint16_t> notified; TakeNotifications(notified), !notified.empty(); notified.clear()) {
      changed = ReadOthers(&notified) || changed;
    }
    if (changed) PostSnapshot();
    if (stopping) {
      Leave();
      return;
    }
    if (conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK) {
      Disconnect("the connection broke");
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRenewal - Clock::now()).count();
    Wait(static_cast<int>(std::max<int64_t>(left, 0)));
  }
}

bool PostgresCluster::Connect() {
  const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
  const char* values[] = {uri_.c_str(), "5", "bkm-lobby", nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    Trouble(std::string("cannot connect: ") + (conn_ ? PQerrorMessage(conn_) : "out of memory"));
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    return false;
  }
  // The server's notices ("already exists, skipping") are not the log's.
  PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  // Rooms are as short-lived as their hosts' connections: a commit need not
  // wait for the disk. No statement may hold the worker for long.
  if (!Exec("SET synchronous_commit = off") || !Exec("SET statement_timeout = 5000") || !CreateTables() ||
      !Exec("LISTEN bkm_lobby")) {
    Disconnect("cannot set up the tables");
    return false;
  }
  if (lobbyId_ == 0) {
    std::optional<Statement> id = Exec("SELECT nextval('bkm_lobby_ids')");
    if (!id || id->Rows() != 1) {
      Disconnect("cannot number the lobby");
      return false;
    }
    lobbyId_ = Number(id->At(0, 0));
  }
  if (!Renew()) {
    Disconnect("cannot take the lease");
    return false;
  }
  // Everything of this lobby's is written again: a new connection may
  // follow a lapsed lease.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, room] : own_) dirtyRooms_.insert(id);
    for (const auto& [id, count] : waitingHere_) dirtyWaiting_.insert(id);
  }
  if (!lastTrouble_.empty()) log_.Line("cluster: the database is back");
  lastTrouble_.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  health_.writable = true;
  health_.lastError.clear();
  return true;
}

void PostgresCluster::Disconnect(const std::string& why) {
  Trouble(why + (conn_ ? std::string(": ") + PQerrorMessage(conn_) : ""));
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  health_.writable = false;
}

bool PostgresCluster::CreateTables() {
  if (!Exec("BEGIN")) return false;
  PGresult* result = PQexec(conn_, kSchema);
  const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
  if (!ok) Trouble(std::string("creating the tables: ") + PQresultErrorMessage(result));
  PQclear(result);
  return Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

bool PostgresCluster::Renew() {
  std::optional<Statement> renewed = Exec(
      "INSERT INTO bkm_lobbies (id, expires, connections, in_lobby) "
      "VALUES ($1, now() + $2::integer * interval '1 millisecond', $3, $4) "
      "ON CONFLICT (id) DO UPDATE SET expires = excluded.expires, connections = excluded.connections, "
      "in_lobby = excluded.in_lobby RETURNING (xmax = 0)",
      {std::to_string(lobbyId_), std::to_string(timing_.leaseMs), std::to_string(connections_.load()),
       std::to_string(inLobby_.load())});
  if (!renewed || renewed->Rows() != 1) return false;
  if (std::strcmp(renewed->At(0, 0), "t") == 0) {
    // The lease had lapsed and the lobby's rooms went with it: write them again.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, room] : own_) dirtyRooms_.insert(id);
    for (const auto& [id, count] : waitingHere_) dirtyWaiting_.insert(id);
  }
  return true;
}

void PostgresCluster::Flush() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dirtyRooms_.empty() && dirtyWaiting_.empty() && pendingVisits_.empty()) return;
  }
  // One transaction for everything noted since the last flush.
  std::map<std::string, uint32_t> written;
  const bool ok = Exec("BEGIN") && FlushRooms() && FlushWaiting() && FlushVisits(written) && Exec("COMMIT");
  if (!ok) Exec("ROLLBACK");
  std::lock_guard<std::mutex> lock(mutex_);
  if (ok) {
    for (const auto& [period, count] : written) visitCounts_[period] = count;
  } else {
    // Counted when the database takes them again.
    ++health_.errors;
    for (const auto& visit : sentVisits_) {
      if (pendingVisits_.size() < kMaxPendingVisits) pendingVisits_.push_back(visit);
    }
  }
  sentVisits_.clear();
}

bool PostgresCluster::FlushRooms() {
  std::vector<std::pair<uint16_t, std::optional<OwnRoom>>> rooms;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const uint16_t id : dirtyRooms_) {
      auto it = own_.find(id);
      rooms.emplace_back(id, it == own_.end() ? std::nullopt : std::optional<OwnRoom>(it->second));
    }
    dirtyRooms_.clear();
  }
  const std::string lobby = std::to_string(lobbyId_);
  for (const auto& [id, room] : rooms) {
    if (!room) {
      digests_.erase(id);
      if (!Exec("DELETE FROM bkm_rooms WHERE room = $1 AND lobby = $2", {std::to_string(id), lobby})) return false;
      continue;
    }
    // The digest is made once per password, not once per state.
    auto& [password, digest] = digests_[id];
    if (digest.salt.empty() || password != room->password) {
      password = room->password;
      digest = room->password.empty() ? PasswordDigest{} : DigestPassword(room->password);
    }
    if (!Exec("INSERT INTO bkm_rooms (room, lobby, host_address, creator, name, comment, players, max_players, "
              "state, locked, password_salt, password_digest, waiting) "
              "VALUES ($1, $2, $3, $4::bytea, $5::bytea, $6::bytea, $7, $8, $9, $10, $11::bytea, $12::bytea, $13) "
              "ON CONFLICT (room) DO UPDATE SET host_address = excluded.host_address, creator = excluded.creator, "
              "name = excluded.name, comment = excluded.comment, players = excluded.players, "
              "max_players = excluded.max_players, state = excluded.state, locked = excluded.locked, "
              "password_salt = excluded.password_salt, password_digest = excluded.password_digest, "
              "waiting = excluded.waiting WHERE bkm_rooms.lobby = excluded.lobby",
              {std::to_string(id), lobby, std::to_string(room->hostAddress), Hex(room->creator), Hex(room->name),
               Hex(room->comment), std::to_string(room->players), std::to_string(room->maxPlayers),
               std::to_string(room->state), room->password.empty() ? "f" : "t", Hex(digest.salt),
               Hex(digest.digest), std::to_string(room->waiting)})) {
      return false;
    }
  }
  return true;
}

bool PostgresCluster::FlushWaiting() {
  std::vector<std::pair<uint16_t, uint16_t>> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const uint16_t id : dirtyWaiting_) {
      auto it = waitingHere_.find(id);
      waiting.emplace_back(id, it == waitingHere_.end() ? 0 : it->second);
    }
    dirtyWaiting_.clear();
  }
  const std::string lobby = std::to_string(lobbyId_);
  for (const auto& [id, count] : waiting) {
    const bool ok =
        count == 0
            ? Exec("DELETE FROM bkm_waiting WHERE room = $1 AND lobby = $2", {std::to_string(id), lobby}).has_value()
            : Exec("INSERT INTO bkm_waiting (room, lobby, count) VALUES ($1, $2, $3) "
                   "ON CONFLICT (room, lobby) DO UPDATE SET count = excluded.count",
                   {std::to_string(id), lobby, std::to_string(count)})
                  .has_value();
    if (!ok) return false;
  }
  return true;
}

bool PostgresCluster::FlushVisits(std::map<std::string, uint32_t>& written) {
  std::vector<std::pair<CivilDate, uint64_t>> visits;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    visits.swap(pendingVisits_);
    sentVisits_ = visits;
  }
  for (const auto& [date, visitor] : visits) {
    // A visitor seen today already, on any lobby, counts nothing.
    const std::vector<std::string> p = PeriodsOf(date);
    std::optional<Statement> rows = Exec(
        "WITH seen AS (INSERT INTO bkm_visitors_seen (day, visitor) VALUES ($1, $4) ON CONFLICT DO NOTHING RETURNING 1) "
        "INSERT INTO bkm_visitors (period, count) SELECT period, 1 FROM unnest(ARRAY[$1, $2, $3]::text[]) period "
        "WHERE EXISTS (SELECT 1 FROM seen) "
        "ON CONFLICT (period) DO UPDATE SET count = bkm_visitors.count + 1 RETURNING period, count",
        {p[0], p[1], p[2], std::to_string(static_cast<int64_t>(visitor))});
    if (!rows) return false;
    for (int row = 0; row < rows->Rows(); ++row) {
      written[rows->At(row, 0)] = static_cast<uint32_t>(std::clamp<int64_t>(Number(rows->At(row, 1)), 0, UINT32_MAX));
    }
  }
  return true;
}

bool PostgresCluster::ReadVisitCounts() {
  std::vector<std::string> periods;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    periods = PeriodsOf(countedDate_.year == 1970 ? LocalToday() : countedDate_);
  }
  std::optional<Statement> read =
      Exec("SELECT period, count FROM bkm_visitors WHERE period IN ($1, $2, $3)", {periods[0], periods[1], periods[2]});
  if (!read) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int row = 0; row < read->Rows(); ++row) {
    visitCounts_[read->At(row, 0)] = static_cast<uint32_t>(std::clamp<int64_t>(Number(read->At(row, 1)), 0, UINT32_MAX));
  }
  return true;
}

bool PostgresCluster::RefillIds() {
  std::optional<Statement> ids =
      Exec("SELECT nextval('bkm_room_ids') FROM generate_series(1, $1::integer)", {std::to_string(kIdPoolRefill)});
  if (!ids) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  for (int row = 0; row < ids->Rows(); ++row) idPool_.push_back(Clamp16(Number(ids->At(row, 0))));
  return true;
}

bool PostgresCluster::ReadOthers(const std::set<uint16_t>* only) {
  const std::string lobby = std::to_string(lobbyId_);
  std::vector<std::string> params = {lobby};
  std::string rooms = std::string("SELECT ") + kRoomColumns +
                      " FROM bkm_rooms r JOIN bkm_lobbies l ON l.id = r.lobby WHERE r.lobby <> $1 AND l.expires > now()";
  std::string waiting =
      "SELECT w.room, sum(w.count) FROM bkm_waiting w JOIN bkm_lobbies l ON l.id = w.lobby "
      "WHERE w.lobby <> $1 AND l.expires > now()";
  if (only) {
    params.push_back(IdArray(*only));
    rooms += " AND r.room = ANY($2::integer[])";
    waiting += " AND w.room = ANY($2::integer[])";
  }
  waiting += " GROUP BY w.room";
  std::optional<Statement> roomRows = Exec(rooms.c_str(), params);
  std::optional<Statement> waitingRows = roomRows ? Exec(waiting.c_str(), params) : std::nullopt;
  std::optional<Statement> presence =
      waitingRows ? Exec("SELECT coalesce(sum(connections), 0), coalesce(sum(in_lobby), 0) FROM bkm_lobbies "
                         "WHERE id <> $1 AND expires > now()",
                         {lobby})
                  : std::nullopt;
  if (!presence || presence->Rows() != 1) return false;

  OtherLobbies next = only ? others_ : OtherLobbies{};
  if (only) {
    for (const uint16_t id : *only) {
      next.rooms.erase(id);
      next.waiting.erase(id);
    }
  }
  for (int row = 0; row < roomRows->Rows(); ++row) {
    SharedRoom r;
    r.id = Clamp16(Number(roomRows->At(row, 0)));
    r.hostAddress = static_cast<uint32_t>(Number(roomRows->At(row, 1)));
    r.creator = FromHex(roomRows->At(row, 2));
    r.name = FromHex(roomRows->At(row, 3));
    r.comment = FromHex(roomRows->At(row, 4));
    r.players = Clamp16(Number(roomRows->At(row, 5)));
    r.maxPlayers = Clamp16(Number(roomRows->At(row, 6)));
    r.state = static_cast<uint32_t>(Number(roomRows->At(row, 7)));
    r.locked = std::strcmp(roomRows->At(row, 8), "t") == 0;
    r.password = {FromHex(roomRows->At(row, 9)), FromHex(roomRows->At(row, 10))};
    r.waiting = Clamp16(Number(roomRows->At(row, 11)));
    next.rooms[r.id] = std::move(r);
  }
  for (int row = 0; row < waitingRows->Rows(); ++row) {
    next.waiting[Clamp16(Number(waitingRows->At(row, 0)))] =
        static_cast<uint32_t>(std::clamp<int64_t>(Number(waitingRows->At(row, 1)), 0, UINT32_MAX));
  }
  next.connections = static_cast<uint32_t>(std::clamp<int64_t>(Number(presence->At(0, 0)), 0, UINT32_MAX));
  next.inLobby = static_cast<uint32_t>(std::clamp<int64_t>(Number(presence->At(0, 1)), 0, UINT32_MAX));
  others_ = std::move(next);
  return true;
}

void PostgresCluster::TakeNotifications(std::set<uint16_t>& changed) {
  if (conn_ == nullptr || !PQconsumeInput(conn_)) return;
  const std::string self = std::to_string(lobbyId_) + " ";
  while (PGnotify* n = PQnotifies(conn_)) {
    // "LOBBY ROOM": this lobby's own changes are known here already.
    const std::string payload = n->extra;
    if (payload.rfind(self, 0) != 0) {
      const size_t space = payload.find(' ');
      if (space != std::string::npos) changed.insert(Clamp16(Number(payload.c_str() + space + 1)));
    }
    PQfreemem(n);
  }
}

void PostgresCluster::PostSnapshot() {
  auto snapshot = std::make_shared<const OtherLobbies>(others_);
  std::lock_guard<std::mutex> lock(postMutex_);
  if (!post_) return;
  post_([this, snapshot] {
    current_ = snapshot;
    if (changed_) changed_();
  });
}

void PostgresCluster::Wait(int timeoutMs) {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {conn_ ? PQsocket(conn_) : -1, POLLIN, 0}};
  poll(fds, conn_ ? 2 : 1, timeoutMs);
  uint64_t ignored;
  if (fds[0].revents & POLLIN) (void)!read(wakeFd_, &ignored, sizeof ignored);
}

void PostgresCluster::Wake() {
  const uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

void PostgresCluster::Leave() {
  // The rooms and the waiting players go with the lobby's row.
  if (conn_ && Exec("DELETE FROM bkm_lobbies WHERE id = $1", {std::to_string(lobbyId_)})) {
    log_.Line("cluster: lobby " + std::to_string(lobbyId_) + " left");
  }
}

std::optional<PostgresCluster::Statement> PostgresCluster::Exec(const char* sql, const std::vector<std::string>& params) {
  // A broken connection is told once, by the worker's loop.
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) return std::nullopt;
  std::vector<const char*> values;
  for (const std::string& p : params) values.push_back(p.c_str());
  Statement s(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = PQresultStatus(s.result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Trouble(std::string(sql).substr(0, 40) + ": " + PQresultErrorMessage(s.result.get()));
    return std::nullopt;
  }
  return s;
}

void PostgresCluster::Trouble(const std::string& what) {
  std::string line = what;
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++health_.errors;
    health_.lastError = line;
    health_.writable = conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
  }
  // One line per kind of trouble, not one per attempt.
  if (line == lastTrouble_) return;
  lastTrouble_ = line;
  log_.Line("cluster: " + Printable(line));
}

}  // namespace bkm::lobby
