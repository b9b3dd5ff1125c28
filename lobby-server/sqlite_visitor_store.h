// The visitor counters in one SQLite file: a row per day, month and year.
#pragma once

#include <string>

#include "lobby-server/visitor_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bkm::lobby {

class SqliteVisitorStore : public VisitorStore {
 public:
  // Opens (and creates) the database; Ok() tells whether it could.
  explicit SqliteVisitorStore(const std::string& path);
  ~SqliteVisitorStore() override;
  SqliteVisitorStore(const SqliteVisitorStore&) = delete;
  SqliteVisitorStore& operator=(const SqliteVisitorStore&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& Error() const { return error_; }

  VisitorCounts RecordVisit(const CivilDate& date) override;
  VisitorCounts Counts(const CivilDate& date) override;

 private:
  bool Execute(const char* sql);
  uint32_t CountOf(const std::string& period);
  void Fail(const char* what);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* add_ = nullptr;
  sqlite3_stmt* read_ = nullptr;
  std::string error_;
};

}  // namespace bkm::lobby
