// The read-only web side of the lobby: the room list as a page ("/") and as
// JSON ("/rooms.json"), served from the published snapshot on threads of its
// own. It answers GET and HEAD only and shows no password.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "lobby-server/event_log.h"
#include "lobby-server/room_board.h"

namespace httplib {
class Server;
}

namespace bkm::lobby {

class WebServer {
 public:
  WebServer(const RoomBoard& board, EventLog& log);
  ~WebServer();

  // Binds; 0 picks a free port. False when the port cannot be had.
  bool Bind(const std::string& address, uint16_t port);
  uint16_t Port() const { return port_; }
  // Serves on a thread of its own until Stop.
  void Start();
  void Stop();

 private:
  const RoomBoard& board_;
  EventLog& log_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listenEnded_{false};
  uint16_t port_ = 0;
};

}  // namespace bkm::lobby
