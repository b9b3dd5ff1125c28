// Where the lobby keeps its visitor counters (today, this month, this year),
// so that a restart keeps them. One lobby machine uses SQLite; a shared
// database behind the same interface lets several lobby machines count
// together.
#pragma once

#include <cstdint>
#include <string>

namespace bkm::lobby {

// A day of the calendar, in the lobby's own time zone.
struct CivilDate {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

struct VisitorCounts {
  uint32_t today = 0;
  uint32_t thisMonth = 0;
  uint32_t thisYear = 0;
};

// Whether the store can be written, and its last failure: what the health
// check reports and what the lobby logs once per kind.
struct StoreHealth {
  bool writable = true;
  uint64_t errors = 0;     // failed operations since the start
  std::string lastError;   // e.g. "record: database or disk is full"; empty when none
};

class VisitorStore {
 public:
  virtual ~VisitorStore() = default;
  // Counts `visitor` (a hashed address, VisitorKey) once on `date`: a
  // visitor already seen that day changes nothing. Returns the counts after it.
  virtual VisitorCounts RecordVisit(const CivilDate& date, uint64_t visitor) = 0;
  // The counts of the day, month and year of `date`.
  virtual VisitorCounts Counts(const CivilDate& date) = 0;
  virtual StoreHealth Health() const = 0;
};

// Today in the local time zone.
CivilDate LocalToday();

// An IPv4 address (network byte order) as the store keeps it: mixed so that
// the set of a day's visitors does not list addresses as they are.
uint64_t VisitorKey(uint32_t address);

}  // namespace bkm::lobby
