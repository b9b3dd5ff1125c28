// The lobby's log: one plain line per event, with the time, to a stream (the
// standard error of the server). Texts that come from peers (names) are
// written with every byte outside printable ASCII escaped, so that no peer
// can forge or break a line. Safe to call from the web server's threads.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace bkm::lobby {

class EventLog {
 public:
  explicit EventLog(std::ostream* out) : out_(out) {}
  // A log that writes nothing.
  EventLog() = default;

  void Line(std::string_view text);

 private:
  std::mutex mutex_;
  std::ostream* out_ = nullptr;
};

// Peer bytes made printable: \xNN for everything outside 0x20-0x7E, and the
// backslash doubled.
std::string Printable(std::string_view bytes);

}  // namespace bkm::lobby
