// The visitor counters in one SQLite file: a row per day, month and year, and
// the hashed addresses seen today.
#pragma once

#include <string>

#include "lobby-server/visitor_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bkm::lobby {

class SqliteVisitorStore : public VisitorStore {
 public:
  // Opens (and creates) the database; Ok() tells whether it could. A
  // database that opens read-only is Ok but not writable (Health()).
  explicit SqliteVisitorStore(const std::string& path);
  ~SqliteVisitorStore() override;
  SqliteVisitorStore(const SqliteVisitorStore&) = delete;
  SqliteVisitorStore& operator=(const SqliteVisitorStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& Error() const { return error_; }

  VisitorCounts RecordVisit(const CivilDate& date, uint64_t visitor) override;
  VisitorCounts Counts(const CivilDate& date) override;
  StoreHealth Health() const override { return health_; }

 private:
  bool Execute(const char* sql);
  bool Step(sqlite3_stmt* statement, const char* what);
  bool Prepare(const char* sql, sqlite3_stmt** statement);
  uint32_t CountOf(const std::string& period);
  bool Record(const CivilDate& date, uint64_t visitor);
  void Failed(const char* what, int code);
  void Fail(const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* add_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* seen_ = nullptr;
  sqlite3_stmt* forget_ = nullptr;
  std::string seenDay_;  // the day whose older visitors were forgotten
  std::string error_;
  StoreHealth health_;
};

}  // namespace bkm::lobby
