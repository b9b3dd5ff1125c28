// The read-only web side of the lobby: the room list and the counters as a
// page ("/") and as JSON ("/rooms.json"), the health check ("/healthz") and
// the metrics ("/metrics"). It runs on the lobby's own event loop: a request
// has one deadline from its connection to its answer, whatever it sends in
// between, and connections are held to a number in all and per address. It
// answers GET and HEAD only, one request a connection, never in ranges.
#pragma once

#include <asio.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "lobby-server/event_log.h"
#include "lobby-server/lobby_config.h"
#include "lobby-server/metrics.h"
#include "lobby-server/room_board.h"

namespace bkm::lobby {

// What the web side shows besides the rooms, asked for at each request.
class WebSource {
 public:
  virtual ~WebSource() = default;
  virtual LobbyCounters Counters() = 0;
  // The health check's one line of JSON; false when the lobby is not healthy.
  virtual bool Health(std::string& json) = 0;
  virtual std::string MetricsText() = 0;
};

class WebServer {
 public:
  WebServer(asio::io_context& io, const LobbyConfig& config, const RoomBoard& board, WebSource& source,
            LobbyMetrics& metrics, EventLog& log);
  ~WebServer();

  // Binds; 0 picks a free port. False when the port cannot be had.
  bool Bind(const std::string& address, uint16_t port);
  uint16_t Port() const { return port_; }
  void Start();
  // Closes the port and every open request.
  void Stop();

 private:
  struct Request;
  using RequestPtr = std::shared_ptr<Request>;

  void Accept();
  void OnAccepted(asio::ip::tcp::socket socket);
  void Read(const RequestPtr& r);
  void Answer(const RequestPtr& r);
  void Respond(const RequestPtr& r, int status, const char* type, std::string body, bool head);
  void Finish(const RequestPtr& r);

  asio::io_context& io_;
  const LobbyConfig& config_;
  const RoomBoard& board_;
  WebSource& source_;
  LobbyMetrics& metrics_;
  EventLog& log_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer acceptPause_;
  bool acceptFailureLogged_ = false;
  std::map<uint64_t, RequestPtr> open_;
  std::map<uint32_t, size_t> perAddress_;
  uint64_t nextId_ = 1;
  uint16_t port_ = 0;
};

}  // namespace bkm::lobby
