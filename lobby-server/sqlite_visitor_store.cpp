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

SqliteVisitorStore::SqliteVisitorStore(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    Fail("open");
    return;
  }
  sqlite3_busy_timeout(db_, 2000);
  // One row per period; a visit adds one to its day, month and year.
  if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=NORMAL") ||
      !Execute("CREATE TABLE IF NOT EXISTS visitors (period TEXT PRIMARY KEY, count INTEGER NOT NULL)")) {
    return;
  }
  if (sqlite3_prepare_v2(db_,
                         "INSERT INTO visitors (period, count) VALUES (?1, 1) "
                         "ON CONFLICT(period) DO UPDATE SET count = count + 1",
                         -1, &add_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "SELECT count FROM visitors WHERE period = ?1", -1, &read_, nullptr) != SQLITE_OK) {
    Fail("prepare");
  }
}

SqliteVisitorStore::~SqliteVisitorStore() {
  sqlite3_finalize(add_);
  sqlite3_finalize(read_);
  if (db_) sqlite3_close(db_);
}

void SqliteVisitorStore::Fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
  sqlite3_finalize(add_);
  sqlite3_finalize(read_);
  add_ = read_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteVisitorStore::Execute(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  Fail(sql);
  return false;
}

uint32_t SqliteVisitorStore::CountOf(const std::string& period) {
  sqlite3_reset(read_);
  sqlite3_bind_text(read_, 1, period.c_str(), -1, SQLITE_TRANSIENT);
  const sqlite3_int64 count = sqlite3_step(read_) == SQLITE_ROW ? sqlite3_column_int64(read_, 0) : 0;
  sqlite3_reset(read_);
  return count < 0 ? 0 : (count > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(count));
}

VisitorCounts SqliteVisitorStore::RecordVisit(const CivilDate& date) {
  if (!Ok()) return {};
  const Periods p = PeriodsOf(date);
  sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  for (const std::string* period : {&p.day, &p.month, &p.year}) {
    sqlite3_reset(add_);
    sqlite3_bind_text(add_, 1, period->c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(add_);
  }
  sqlite3_reset(add_);
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  return Counts(date);
}

VisitorCounts SqliteVisitorStore::Counts(const CivilDate& date) {
  if (!Ok()) return {};
  const Periods p = PeriodsOf(date);
  return {CountOf(p.day), CountOf(p.month), CountOf(p.year)};
}

}  // namespace bkm::lobby
