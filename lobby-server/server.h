// bkm-lobby's network side: the game's lobby port on Asio, one thread, with a
// connection per peer that turns its bytes into checked frames for the Lobby
// and sends what the Lobby asks; the connect back to a registering host; and
// the limits that keep bad peers from starving honest ones (connections per
// address and their rate, frame size and rate, time to say the name, to
// finish a frame and to read what is sent, what may wait to be sent to one
// peer and to all). The web side runs on the same loop.
#pragma once

#include <asio.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lobby-server/event_log.h"
#include "lobby-server/lobby.h"
#include "lobby-server/lobby_config.h"
#include "lobby-server/metrics.h"
#include "lobby-server/room_board.h"
#include "lobby-server/visitor_store.h"
#include "lobby-server/web_server.h"

namespace bkm::lobby {

class LobbyServer : private LobbyTransport, private WebSource {
 public:
  LobbyServer(const LobbyConfig& config, VisitorStore& visitors, EventLog& log);
  ~LobbyServer() override;

  // Binds the lobby port and the web port: false, with the reason in
  // Error(), when either cannot be had.
  bool Bind();
  const std::string& Error() const { return error_; }
  uint16_t Port() const { return port_; }
  uint16_t HttpPort() const { return web_.Port(); }

  // Serves until Stop; returns after every connection is closed.
  void Run();
  // From any thread (or a signal handler's thread): the clean stop path.
  void Stop();

  const RoomBoard& Board() const { return board_; }
  const LobbyMetrics& Metrics() const { return metrics_; }
  // Runs `f` on the server's thread.
  void Post(std::function<void()> f) { asio::post(io_, std::move(f)); }
  // What waits to be sent, counted once however many queues share it.
  size_t QueuedBytes() const { return *sharedBytes_ + privateBytes_; }

 private:
  // What the server keeps of one peer. The receive area holds the largest
  // frame a game sends with room to spare. What is sent waits as a queue of
  // buffers, some shared with other peers (the list), and small frames
  // gather in a tail of the peer's own until the next write.
  struct Connection {
    explicit Connection(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    asio::ip::tcp::socket socket;
    PeerId id = 0;
    uint32_t address = 0;
    std::array<uint8_t, 2048> in{};
    size_t used = 0;
    std::deque<SharedFrames> queue;
    std::vector<uint8_t> tail;
    size_t queued = 0;         // bytes in the queue and the tail, not yet written
    size_t frontWritten = 0;   // bytes of the queue's first buffer already written
    bool writing = false;
    bool closed = false;
    bool closing = false;      // a close is on its way
    uint64_t connectedMs = 0, lastFrameMs = 0, partialSinceMs = 0, lastWrittenMs = 0;
    double tokens = 0;
  };
  using ConnectionPtr = std::shared_ptr<Connection>;

  struct Probe {
    explicit Probe(asio::io_context& io) : socket(io), timer(io) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    bool done = false;
  };

  struct ConnectBucket {
    double tokens = 0;
    uint64_t lastMs = 0;
  };

  // LobbyTransport.
  void Send(PeerId peer, uint16_t kind, const Body& body) override;
  void SendFrames(PeerId peer, const SharedFrames& frames) override;
  SharedFrames Share(std::vector<uint8_t> frames) override;
  bool StartProbe(PeerId peer, uint32_t address) override;
  uint64_t NowMs() override;
  CivilDate Today() override;

  // WebSource.
  LobbyCounters Counters() override;
  bool Health(std::string& json) override;
  std::string MetricsText() override;

  void Accept();
  void PauseAccepting(const asio::error_code& ec);
  bool TakeConnectToken(uint32_t address, uint64_t now);
  void FlushTail(Connection& c);
  void Queued(const ConnectionPtr& c, size_t bytes);
  void CloseLater(const ConnectionPtr& c, const std::string& reason);
  void OnAccepted(asio::ip::tcp::socket socket);
  void Read(const ConnectionPtr& c);
  // False when the connection was closed while its frames were taken.
  bool TakeFrames(const ConnectionPtr& c);
  bool Admit(Connection& c);
  void Write(const ConnectionPtr& c);
  // By value: the connection may be the map entry that closing removes.
  void Close(ConnectionPtr c, const std::string& reason);
  void FinishProbe(PeerId peer, bool reachable);
  void Sweep();
  void ScheduleSweep();
  void ScheduleTick();
  void Shutdown();
  std::string Who(const Connection& c) const;

  LobbyConfig config_;
  EventLog& log_;
  VisitorStore& visitors_;
  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer sweep_, tick_, acceptPause_;
  bool acceptFailureLogged_ = false;
  int spare_ = -1;  // a descriptor held back for when there are none
  // Shared buffers alive, counted by their own deleters (which may run after
  // the server's other members are gone).
  std::shared_ptr<size_t> sharedBytes_ = std::make_shared<size_t>(0);
  size_t privateBytes_ = 0;  // the tails
  LobbyMetrics metrics_;
  RoomBoard board_;
  Lobby lobby_;
  WebServer web_;
  std::map<PeerId, ConnectionPtr> connections_;
  std::map<uint32_t, size_t> perAddress_;
  std::map<uint32_t, ConnectBucket> connectBuckets_;
  std::map<PeerId, std::shared_ptr<Probe>> probes_;
  PeerId nextId_ = 1;
  uint16_t port_ = 0;
  std::string error_;
  const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace bkm::lobby
