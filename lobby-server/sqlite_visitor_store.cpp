#include "lobby-server/sqlite_visitor_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>

namespace bkm::lobby {

namespace {

// The keys of a date's three periods: "2024", "2024-05", "2024-05-01".
struct Periods {
  std::string year, month, day;
};

Periods PeriodsOf(const CivilDate& d) {
  char year[16], month[16], day[16];
  std::snprintf(year, sizeof year, "%04d", d.year);
  std::snprintf(month, sizeof month, "%04d-%02d", d.year, d.month);
  std::snprintf(day, sizeof day, "%04d-%02d-%02d", d.year, d.month, d.day);
  return {year, month, day};
}

}  // namespace

CivilDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

uint64_t VisitorKey(uint32_t address) {
  // splitmix64's finaliser: every bit of the address moves every bit of the key.
  uint64_t z = address + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

SqliteVisitorStore::SqliteVisitorStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    Fail("open");
    return;
  }
  sqlite3_busy_timeout(db_, 2000);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    // It still shows the counts it holds; the health check tells the rest.
    health_.writable = false;
    health_.lastError = "open: the database is read-only";
  }
  // One row per period; a visit adds one to its day, month and year. The
  // visitors seen today make a second visit of the same address count nothing.
  const bool schema = health_.writable
                          ? Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=NORMAL") &&
                                Execute("CREATE TABLE IF NOT EXISTS visitors (period TEXT PRIMARY KEY, count INTEGER NOT NULL)") &&
                                Execute("CREATE TABLE IF NOT EXISTS visitors_seen (day TEXT NOT NULL, visitor INTEGER NOT NULL, "
                                        "PRIMARY KEY (day, visitor)) WITHOUT ROWID")
                          : true;
  if (!schema) return;
  if (!Prepare("INSERT INTO visitors (period, count) VALUES (?1, 1) ON CONFLICT(period) DO UPDATE SET count = count + 1",
               &add_) ||
      !Prepare("SELECT count FROM visitors WHERE period = ?1", &read_) ||
      !Prepare("INSERT OR IGNORE INTO visitors_seen (day, visitor) VALUES (?1, ?2)", &seen_) ||
      !Prepare("DELETE FROM visitors_seen WHERE day <> ?1", &forget_)) {
    if (health_.writable) Fail("prepare");
  }
}

SqliteVisitorStore::~SqliteVisitorStore() {
  for (sqlite3_stmt* s : {add_, read_, seen_, forget_}) sqlite3_finalize(s);
  if (db_) sqlite3_close(db_);
}

bool SqliteVisitorStore::Prepare(const char* sql, sqlite3_stmt** statement) {
  return sqlite3_prepare_v2(db_, sql, -1, statement, nullptr) == SQLITE_OK;
}

void SqliteVisitorStore::Fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
  for (sqlite3_stmt* s : {add_, read_, seen_, forget_}) sqlite3_finalize(s);
  add_ = read_ = seen_ = forget_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void SqliteVisitorStore::Failed(const char* what, int code) {
  ++health_.errors;
  health_.lastError = std::string(what) + ": " + sqlite3_errstr(code);
}

bool SqliteVisitorStore::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail(sql);
  return false;
}

bool SqliteVisitorStore::Step(sqlite3_stmt* statement, const char* what) {
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  if (code == SQLITE_DONE || code == SQLITE_ROW) return true;
  Failed(what, code);
  return false;
}

uint32_t SqliteVisitorStore::CountOf(const std::string& period) {
  if (read_ == nullptr) return 0;
  sqlite3_reset(read_);
  sqlite3_bind_text(read_, 1, period.c_str(), -1, SQLITE_TRANSIENT);
  const int code = sqlite3_step(read_);
  sqlite3_int64 count = 0;
  if (code == SQLITE_ROW) {
    count = sqlite3_column_int64(read_, 0);
  } else if (code != SQLITE_DONE) {
    Failed("read", code);
  }
  sqlite3_reset(read_);
  return count < 0 ? 0 : (count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count));
}

bool SqliteVisitorStore::Record(const CivilDate& date, uint64_t visitor) {
  const Periods p = PeriodsOf(date);
  if (p.day != seenDay_) {
    sqlite3_bind_text(forget_, 1, p.day.c_str(), -1, SQLITE_TRANSIENT);
    if (!Step(forget_, "forget yesterday's visitors")) return false;
  }
  sqlite3_bind_text(seen_, 1, p.day.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(seen_, 2, static_cast<sqlite3_int64>(visitor));
  if (!Step(seen_, "record")) return false;
  if (sqlite3_changes(db_) == 0) return true;  // seen today already
  for (const std::string* period : {&p.day, &p.month, &p.year}) {
    sqlite3_bind_text(add_, 1, period->c_str(), -1, SQLITE_TRANSIENT);
    if (!Step(add_, "record")) return false;
  }
  return true;
}

VisitorCounts SqliteVisitorStore::RecordVisit(const CivilDate& date, uint64_t visitor) {
  if (!Ok()) return {};
  if (add_ == nullptr) {
    Failed("record", SQLITE_READONLY);
    return Counts(date);
  }
  int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    Failed("record", code);
  } else if (!Record(date, visitor)) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else if ((code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) != SQLITE_OK) {
    Failed("record", code);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    seenDay_ = PeriodsOf(date).day;
    health_.writable = true;
    return Counts(date);
  }
  health_.writable = false;
  return Counts(date);
}

VisitorCounts SqliteVisitorStore::Counts(const CivilDate& date) {
  if (!Ok()) return {};
  const Periods p = PeriodsOf(date);
  return {CountOf(p.day), CountOf(p.month), CountOf(p.year)};
}

}  // namespace bkm::lobby
