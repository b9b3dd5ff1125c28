// Where the lobby keeps its visitor counters (today, this month, this year),
// so that a restart keeps them. One lobby machine uses SQLite; a shared
// database behind the same interface lets several lobby machines count
// together.
#pragma once

#include <cstdint>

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

class VisitorStore {
 public:
  virtual ~VisitorStore() = default;
  // Counts one visitor on `date` and returns the counts after it.
  virtual VisitorCounts RecordVisit(const CivilDate& date) = 0;
  // The counts of the day, month and year of `date`.
  virtual VisitorCounts Counts(const CivilDate& date) = 0;
};

// Today in the local time zone.
CivilDate LocalToday();

}  // namespace bkm::lobby
