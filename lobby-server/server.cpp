/*
 * Carries frames between the peers' sockets and the lobby, on the thread that calls Run. Bind must
 * have succeeded before Run. Bytes arrive through Read, are cut into checked frames by TakeFrames
 * and go to lobby_; its answers come back through Send and SendFrames, pass the limits in Queued
 * and leave through Write. An admitted connection ends in Close, which keeps connections_,
 * perAddress_, probes_ and the byte counts in step. Timers drive the sweep of expired peers and
 * the lobby's own tick.
 */
#include "lobby-server/server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "common/bytes.h"
#include "game/net/frame.h"

namespace bkm::lobby {

namespace {

// The largest body a game sends is the 602-byte room setting.
constexpr size_t kMaxPeerBody = 1024;
// Timeouts are noticed only when a sweep runs, so each can end about this much late: a limit of
// 1,000 ms may take effect at 1,250 ms.
constexpr auto kSweepPeriod = std::chrono::milliseconds(250);
// Buffers given to one write: enough to take many queued frames at once.
constexpr size_t kMaxWriteBuffers = 16;
// Connection buckets of addresses quiet this long are full again and dropped.
constexpr uint64_t kBucketKeptMs = 10000;

// Copies the bytes as they stand instead of computing a number: bytes 1, 2, 3, 4 read as
// 0x04030201 on a little-endian machine. The result is good as a key and for FromNetworkOrder, not
// for arithmetic.
uint32_t NetworkOrder(const asio::ip::address_v4& address) {
  const auto bytes = address.to_bytes();
  uint32_t out = 0;
  std::memcpy(&out, bytes.data(), 4);
  return out;
}

asio::ip::address_v4 FromNetworkOrder(uint32_t address) {
  asio::ip::address_v4::bytes_type bytes;
  std::memcpy(bytes.data(), &address, 4);
  return asio::ip::address_v4(bytes);
}

}  // namespace

// lobby_ and web_ receive *this while later members, such as connections_ and started_, are not
// yet constructed, so their constructors must not call back into the server. Both are given
// config_, the server's own copy, not the caller's object. Members are built in the order the
// class declares them: board_ and metrics_ have to stay ahead of lobby_ and web_.
LobbyServer::LobbyServer(const LobbyConfig& config, VisitorStore& visitors, EventLog& log)
    : config_(config),
      log_(log),
      visitors_(visitors),
      acceptor_(io_),
      sweep_(io_),
      tick_(io_),
      acceptPause_(io_),
      lobby_(config_, visitors, log, *this, board_, metrics_),
      web_(io_, config_, board_, *this, metrics_, log) {}

LobbyServer::~LobbyServer() {
  if (spare_ >= 0) close(spare_);
}

bool LobbyServer::Bind() {
  asio::error_code ec;
  const auto address = asio::ip::make_address_v4(config_.bindAddress, ec);
  if (ec) {
    error_ = "bad bind address " + config_.bindAddress;
    return false;
  }
  const asio::ip::tcp::endpoint endpoint(address, config_.port);
  // Each step runs only if the one before it succeeded, so ec still holds the first failure when
  // the message is built.
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_ = "cannot listen on " + config_.bindAddress + ":" + std::to_string(config_.port) + ": " + ec.message();
    return false;
  }
  // Read back from the socket, because a configured port of 0 lets the system choose one.
  port_ = acceptor_.local_endpoint().port();
  // PauseAccepting calls accept4 on this descriptor directly; without non-blocking mode that call
  // could hang the whole loop when no peer is waiting.
  acceptor_.non_blocking(true, ec);
  spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!web_.Bind(config_.bindAddress, config_.httpPort)) {
    error_ = "cannot listen on " + config_.bindAddress + ":" + std::to_string(config_.httpPort) + " for the web page";
    return false;
  }
  return true;
}

// Blocks in io_.run() until Shutdown stops the loop. The first accept and both timers are armed
// beforehand, and each re-arms itself from its own handler.
void LobbyServer::Run() {
  log_.Line("listening on " + config_.bindAddress + ":" + std::to_string(port_) + ", web page on port " +
            std::to_string(web_.Port()));
  web_.Start();
  Accept();
  ScheduleSweep();
  ScheduleTick();
  io_.run();
  log_.Line("stopped");
}

void LobbyServer::Stop() {
  // Only posts, so that Shutdown runs on the loop's thread and can touch the maps and sockets
  // without a lock.
  asio::post(io_, [this] { Shutdown(); });
}

// The acceptor closes first so that no peer joins while the others are being closed. The loop over
// connections_ ends because Close erases the entry it is given. Stopping io_ abandons handlers
// still pending, so frames still queued for a peer are not sent.
void LobbyServer::Shutdown() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  sweep_.cancel();
  tick_.cancel();
  acceptPause_.cancel();
  web_.Stop();
  for (auto& [peer, probe] : probes_) probe->socket.close(ignored);
  probes_.clear();
  while (!connections_.empty()) Close(connections_.begin()->second, "the lobby stops");
  io_.stop();
}

// Milliseconds since the server was constructed, on the steady clock: a change of the wall clock
// can neither expire peers nor keep them alive.
uint64_t LobbyServer::NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
}

CivilDate LobbyServer::Today() { return LocalToday(); }

std::string LobbyServer::Who(const Connection& c) const { return "#" + std::to_string(c.id) + " " + DottedAddress(c.address); }

// --- Connections ------------------------------------------------------------

void LobbyServer::Accept() {
  // One accept is outstanding at a time. After a failure this handler does not re-arm; the timer
  // in PauseAccepting does, once the pause is over.
  acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      PauseAccepting(ec);
      return;
    }
    acceptFailureLogged_ = false;
    OnAccepted(std::move(socket));
    Accept();
  });
}

// Out of descriptors (or another failure of the system's): accepting again
// at once would fail again at once, for ever.
// The spare descriptor, given up here, lets the waiting peer be told no (its
// connection closed at once) and leaves a little room for the rest of the
// process while accepting rests; it is taken again before accepting resumes.
void LobbyServer::PauseAccepting(const asio::error_code& ec) {
  ++metrics_.acceptFailures;
  if (spare_ >= 0) {
    close(spare_);
    spare_ = -1;
    // Closing the spare has just freed one descriptor, which this accept can use. With no peer
    // waiting it returns -1 at once and nothing is counted as refused.
    const int refused = ::accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
    if (refused >= 0) {
      close(refused);
      ++metrics_.connectionsRefused["no descriptors"];
    }
  }
  if (!acceptFailureLogged_) {
    log_.Line("accept failed (logged once until it works again), pausing " + std::to_string(config_.acceptPauseMs) +
              " ms: " + ec.message());
    acceptFailureLogged_ = true;
  }
  acceptPause_.expires_after(std::chrono::milliseconds(config_.acceptPauseMs));
  acceptPause_.async_wait([this](const asio::error_code& e) {
    if (e || !acceptor_.is_open()) return;
    // If this open fails, spare_ stays -1: accepting resumes all the same, and the next pause
    // tries again to get a spare.
    if (spare_ < 0) spare_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    Accept();
  });
}

// A token bucket per address: tokens grow with time up to connectsBurst, and a connection costs
// one. With a burst of 5 and 1 per second, a bucket at 0.5 tokens left alone for 2,000 ms holds
// 2.5, lets the peer in and keeps 1.5. A refused try spends nothing and keeps the fraction, so
// retrying does not put off the next token.
bool LobbyServer::TakeConnectToken(uint32_t address, uint64_t now) {
  auto [it, added] = connectBuckets_.try_emplace(address);
  ConnectBucket& b = it->second;
  if (added) {
    b.tokens = config_.connectsBurst;
  } else {
    b.tokens = std::min<double>(config_.connectsBurst,
                                b.tokens + static_cast<double>(now - b.lastMs) / 1000.0 * config_.connectsPerSecond);
  }
  b.lastMs = now;
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

void LobbyServer::OnAccepted(asio::ip::tcp::socket socket) {
  asio::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  // The peer may already have gone, leaving no address to read; the socket then closes as it goes
  // out of scope.
  if (ec) return;
  auto c = std::make_shared<Connection>(std::move(socket));
  c->id = nextId_++;
  c->address = NetworkOrder(remote.address().to_v4());
  if (!Admit(*c)) {
    c->socket.close(ec);
    return;
  }
  // Small frames go out at once instead of waiting for the peer to acknowledge earlier ones.
  c->socket.set_option(asio::ip::tcp::no_delay(true), ec);
  c->socket.set_option(asio::socket_base::keep_alive(true), ec);
  c->connectedMs = c->lastFrameMs = c->lastWrittenMs = NowMs();
  c->tokens = config_.framesBurst;
  connections_[c->id] = c;
  ++perAddress_[c->address];
  ++metrics_.connectionsAccepted;
  log_.Line("connect " + Who(*c) + ":" + std::to_string(remote.port()));
  // The connection is already in connections_ here, so a frame the lobby sends from within
  // OnConnected finds its peer.
  lobby_.OnConnected(c->id, c->address);
  Read(c);
}

// Decides without counting the connection; OnAccepted raises perAddress_ only after a yes. The
// connect token is tried last, so a peer turned away by either other limit does not spend one.
// Refusals are logged at the 1st, 1,001st, 2,001st and so on for each reason.
bool LobbyServer::Admit(Connection& c) {
  std::string refusal, reason;
  if (connections_.size() >= config_.maxConnections) {
    refusal = "the lobby is full";
    reason = "lobby full";
  } else if (perAddress_[c.address] >= config_.maxConnectionsPerAddress) {
    refusal = "too many connections from its address";
    reason = "address limit";
  } else if (!TakeConnectToken(c.address, NowMs())) {
    refusal = "its address connects too often";
    reason = "connect rate";
  }
  // Looking an address up with [] creates a zero entry; dropping it keeps refused addresses from
  // filling the map.
  if (perAddress_[c.address] == 0) perAddress_.erase(c.address);
  if (refusal.empty()) return true;
  // A flood of refusals is counted, and logged only when it starts.
  if (metrics_.connectionsRefused[reason]++ % 1000 == 0) log_.Line("refuse " + Who(c) + ": " + refusal + " (one line per 1,000)");
  return false;
}

// One read is outstanding per peer, and the captured pointer keeps the buffer alive until it
// completes. TakeFrames leaves less than one whole frame behind, so there is room for the next
// read as long as the receive area exceeds kMaxPeerBody plus kFrameOverhead.
void LobbyServer::Read(const ConnectionPtr& c) {
  c->socket.async_read_some(asio::buffer(c->in.data() + c->used, c->in.size() - c->used),
                            [this, c](const asio::error_code& ec, size_t n) {
                              if (c->closed) return;
                              if (ec) {
                                Close(c, ec == asio::error::eof ? "closed by the peer" : ec.message());
                                return;
                              }
                              c->used += n;
                              if (TakeFrames(c)) Read(c);
                            });
}

// Takes the whole frames out of the receive area and moves the unfinished rest to its start. The
// length is checked before waiting for the body, so an oversized frame is refused from its header
// alone. After a false return the connection is closed and must not be read again.
bool LobbyServer::TakeFrames(const ConnectionPtr& c) {
  size_t at = 0;
  const uint64_t now = NowMs();
  while (c->used - at >= kFrameHeaderBytes) {
    const uint8_t* frame = c->in.data() + at;
    const uint16_t length = GetU16(frame + 4);
    if (length > kMaxPeerBody) {
      Close(c, "frame of " + std::to_string(length) + " bytes");
      return false;
    }
    const size_t size = kFrameOverhead + length;
    if (c->used - at < size) break;
    if (FrameChecksum(frame, kFrameHeaderBytes + length) != GetU32(frame + kFrameHeaderBytes + length)) {
      Close(c, "bad checksum");
      return false;
    }
    const double elapsed = static_cast<double>(now - c->lastFrameMs) / 1000.0;
    // Refills for the time since the previous frame, then charges one token. Frames that arrive in
    // one read share the same `now`, so after the first they add nothing and draw on what is
    // saved: with 3 tokens left, a fourth such frame closes the connection.
    c->tokens = std::min<double>(config_.framesBurst, c->tokens + elapsed * config_.framesPerSecond);
    c->lastFrameMs = now;
    if (c->tokens < 1) {
      Close(c, "too many frames");
      return false;
    }
    c->tokens -= 1;
    ++metrics_.framesReceived;
    const FrameView view = ViewFrame(frame);
    if ((view.kind & 0x8000) != 0 || lobby_.OnFrame(c->id, view) == FrameVerdict::kBroken) {
      Close(c, "unexpected frame of kind " + std::to_string(view.kind) + ", " + std::to_string(length) + " bytes");
      return false;
    }
    if (c->closed) return false;
    at += size;
  }
  std::memmove(c->in.data(), c->in.data() + at, c->used - at);
  c->used -= at;
  // A frame begun and not yet whole must be finished in time.
  if (c->used == 0) {
    c->partialSinceMs = 0;
  } else if (at != 0 || c->partialSinceMs == 0) {
    // The clock restarts only when a frame was completed in this pass or none was pending. A frame
    // begun at 1,000 ms that gets one more byte at 3,000 ms still counts from 1,000, so trickling
    // bytes does not extend its time.
    c->partialSinceMs = now;
  }
  return true;
}

// Appends the frame to the peer's tail, where frames sent during a running write gather into one
// buffer. A peer that is gone or closed is skipped silently, so the lobby may send without
// checking.
void LobbyServer::Send(PeerId peer, uint16_t kind, const Body& body) {
  auto it = connections_.find(peer);
  if (it == connections_.end() || it->second->closed) return;
  const ConnectionPtr& c = it->second;
  const size_t at = c->tail.size();
  const size_t size = kFrameOverhead + body.size();
  c->tail.resize(at + size);
  BuildFrame(c->tail.data() + at, 0, kind, static_cast<uint16_t>(body.size()), body.data());
  privateBytes_ += size;
  Queued(c, size);
}

void LobbyServer::SendFrames(PeerId peer, const SharedFrames& frames) {
  auto it = connections_.find(peer);
  if (it == connections_.end() || it->second->closed || !frames || frames->empty()) return;
  const ConnectionPtr& c = it->second;
  // Small frames sent earlier still sit in the tail; they must enter the queue first or the peer
  // would get them after these.
  FlushTail(*c);
  c->queue.push_back(frames);
  Queued(c, frames->size());
}

SharedFrames LobbyServer::Share(std::vector<uint8_t> frames) {
  auto* bytes = new std::vector<uint8_t>(std::move(frames));
  *sharedBytes_ += bytes->size();
  // The deleter owns a share of the counter itself, not a pointer to the server, so the last
  // holder can release the buffer at any time and the count stays right.
  return SharedFrames(bytes, [counter = sharedBytes_](const std::vector<uint8_t>* b) {
    *counter -= b->size();
    delete b;
  });
}

// Moves the bytes from the private count to the shared one. c.queued stays as it is, because it
// covers the queue and the tail together.
void LobbyServer::FlushTail(Connection& c) {
  if (c.tail.empty()) return;
  privateBytes_ -= c.tail.size();
  c.queue.push_back(Share(std::move(c.tail)));
  c.tail = {};
}

// The bounds: what waits for one peer, and what waits for all of them.
void LobbyServer::Queued(const ConnectionPtr& c, size_t bytes) {
  c->queued += bytes;
  if (c->queued > config_.maxQueuedBytes) {
    CloseLater(c, "does not read what it is sent");
    return;
  }
  if (QueuedBytes() > config_.maxQueuedBytesTotal) {
    // The peer that holds most of it goes, not whoever asked last.
    ConnectionPtr largest = c;
    // Peers already closing are passed over, since choosing one again would free nothing more.
    for (const auto& [id, other] : connections_) {
      if (!other->closing && other->queued > largest->queued) largest = other;
    }
    CloseLater(largest, "reads too slowly while the lobby's send budget is spent");
    // The sender is within its own limit, so its frames still go out when another peer is the one
    // closed.
    if (largest != c) Write(c);
    return;
  }
  Write(c);
}

// Closing runs from its own handler: the lobby may still be in the middle of
// answering this peer.
void LobbyServer::CloseLater(const ConnectionPtr& c, const std::string& reason) {
  if (c->closing) return;
  c->closing = true;
  asio::post(io_, [this, c, reason] {
    if (!c->closed) Close(c, reason);
  });
}

// One write at a time, of as much of the queue as the socket takes: the
// stall timeout counts from the last byte taken, so a slow reader that keeps
// reading stays, and one that stops goes.
void LobbyServer::Write(const ConnectionPtr& c) {
  // A running write calls Write again when it completes, so returning here loses nothing that was
  // queued meanwhile.
  if (c->writing || c->closed || c->closing) return;
  FlushTail(*c);
  if (c->queue.empty()) return;
  std::vector<asio::const_buffer> buffers;
  for (size_t i = 0; i < c->queue.size() && i < kMaxWriteBuffers; ++i) {
    const size_t skip = i == 0 ? c->frontWritten : 0;
    buffers.push_back(asio::buffer(c->queue[i]->data() + skip, c->queue[i]->size() - skip));
  }
  // From here the peer has sendStallTimeoutMs to take a byte.
  c->lastWrittenMs = NowMs();
  c->writing = true;
  // The buffers point into vectors held by the queue, so an entry is popped only after its bytes
  // are written, and the captured pointer keeps the connection alive until then.
  c->socket.async_write_some(buffers, [this, c](const asio::error_code& ec, size_t written) {
    c->writing = false;
    if (c->closed) return;
    if (ec) {
      Close(c, ec.message());
      return;
    }
    c->queued -= written;
    c->lastWrittenMs = NowMs();
    // The socket may take any part of what was offered. With buffers of 100 and 50 bytes and 30 of
    // the first already written, a write of 90 finishes the first (70 left), pops it and leaves
    // frontWritten at 20 in the second.
    while (written > 0) {
      const size_t left = c->queue.front()->size() - c->frontWritten;
      if (written < left) {
        c->frontWritten += written;
        break;
      }
      written -= left;
      c->frontWritten = 0;
      c->queue.pop_front();
    }
    Write(c);
  });
}

// Setting `closed` first makes a second call harmless and tells the pending read and write
// handlers to stop. The lobby hears of it last, when the peer is out of every map, so anything it
// then sends to this peer is dropped.
void LobbyServer::Close(ConnectionPtr c, const std::string& reason) {
  if (c->closed) return;
  c->closed = true;
  asio::error_code ignored;
  c->socket.shutdown(asio::socket_base::shutdown_both, ignored);
  c->socket.close(ignored);
  privateBytes_ -= c->tail.size();
  c->tail = {};
  connections_.erase(c->id);
  if (--perAddress_[c->address] == 0) perAddress_.erase(c->address);
  if (auto probe = probes_.find(c->id); probe != probes_.end()) {
    // Marked done so that the aborted connect reports no result for a peer that has left.
    probe->second->done = true;
    probe->second->socket.close(ignored);
    probes_.erase(probe);
  }
  log_.Line("close " + Who(*c) + ": " + reason);
  lobby_.OnDisconnected(c->id);
}

// --- Timers ------------------------------------------------------------------

void LobbyServer::ScheduleSweep() {
  sweep_.expires_after(kSweepPeriod);
  sweep_.async_wait([this](const asio::error_code& ec) {
    if (ec) return;
    Sweep();
    ScheduleSweep();
  });
}

// Expired peers are collected first and closed afterwards, because Close erases from connections_
// and would break the loop over it. The idle limit spares peers that host a room; the other limits
// apply to them too.
void LobbyServer::Sweep() {
  const uint64_t now = NowMs();
  std::vector<std::pair<ConnectionPtr, const char*>> expired;
  for (const auto& [id, c] : connections_) {
    const char* why = nullptr;
    if (!lobby_.Identified(id) && now - c->connectedMs >= config_.handshakeTimeoutMs) {
      why = "said no name in time";
    } else if (c->partialSinceMs != 0 && now - c->partialSinceMs >= config_.frameTimeoutMs) {
      why = "did not finish its frame in time";
    } else if (c->writing && now - c->lastWrittenMs >= config_.sendStallTimeoutMs) {
      why = "reads nothing of what it is sent";
    } else if (!lobby_.HostsRoom(id) && now - c->lastFrameMs >= config_.idleTimeoutMs) {
      why = "idle";
    }
    if (why) expired.emplace_back(c, why);
  }
  for (const auto& [c, why] : expired) Close(c, why);
  // A dropped address starts again with a full bucket, so the time kept must cover a complete
  // refill: a burst of 20 at 2 per second needs the whole 10 seconds.
  std::erase_if(connectBuckets_, [&](const auto& b) { return now - b.second.lastMs >= kBucketKeptMs; });
}

// Re-armed after the tick has run, so ticks never pile up; the period is listRebuildMs plus the
// time the tick takes.
void LobbyServer::ScheduleTick() {
  tick_.expires_after(std::chrono::milliseconds(config_.listRebuildMs));
  tick_.async_wait([this](const asio::error_code& ec) {
    if (ec) return;
    lobby_.Tick();
    ScheduleTick();
  });
}

// --- The connect back ---------------------------------------------------------

bool LobbyServer::StartProbe(PeerId peer, uint32_t address) {
  // Returns false, with no result to follow, when too many probes are running or this peer already
  // has one.
  if (probes_.size() >= config_.maxConcurrentProbes || probes_.count(peer) != 0) return false;
  auto probe = std::make_shared<Probe>(io_);
  probes_[peer] = probe;
  const asio::ip::tcp::endpoint target(FromNetworkOrder(address), config_.roomPort);
  probe->timer.expires_after(std::chrono::milliseconds(config_.probeTimeoutMs));
  // On timeout only the socket is closed; the connect handler then runs with an error and reports
  // the host as unreachable. The result thus comes from one place, and `done` keeps a late timer
  // from acting.
  probe->timer.async_wait([probe](const asio::error_code& ec) {
    asio::error_code ignored;
    if (!ec && !probe->done) probe->socket.close(ignored);  // the connect ends as aborted
  });
  probe->socket.async_connect(target, [this, peer, probe](const asio::error_code& ec) {
    if (probe->done) return;
    probe->done = true;
    probe->timer.cancel();
    asio::error_code ignored;
    probe->socket.close(ignored);
    FinishProbe(peer, !ec);
  });
  return true;
}

void LobbyServer::FinishProbe(PeerId peer, bool reachable) {
  // Erased before the lobby is told, so that it can start another probe for the same peer from
  // within OnProbeResult.
  probes_.erase(peer);
  lobby_.OnProbeResult(peer, reachable);
}

// --- What the web side shows ---------------------------------------------------

LobbyCounters LobbyServer::Counters() { return lobby_.Counters(); }

// The result depends on the visitor store alone; the counts in the JSON are for information. They
// are numbers and booleans, so nothing needs escaping.
bool LobbyServer::Health(std::string& json) {
  const StoreHealth store = visitors_.Health();
  json = "{\"rooms\":" + std::to_string(lobby_.RoomCount()) + ",\"peers\":" + std::to_string(connections_.size()) +
         ",\"queuedBytes\":" + std::to_string(QueuedBytes()) +
         ",\"databaseWritable\":" + (store.writable ? "true" : "false") + "}";
  return store.writable;
}

std::string LobbyServer::MetricsText() {
  std::ostringstream out;
  auto metric = [&](const char* name, const char* type, const char* help) {
    out << "# HELP " << name << " " << help << "\n# TYPE " << name << " " << type << "\n";
  };
  // Writes one line per reason, for example bkm_lobby_connections_refused_total{outcome="address
  // limit"} 3. Reasons go in unescaped, so they must hold no quote, backslash or line break. A
  // reason not yet counted has no line.
  auto byReason = [&](const char* name, const char* help, const std::map<std::string, uint64_t>& counts) {
    metric(name, "counter", help);
    for (const auto& [reason, count] : counts) out << name << "{outcome=\"" << reason << "\"} " << count << "\n";
  };
  auto single = [&](const char* name, const char* type, const char* help, uint64_t value) {
    metric(name, type, help);
    out << name << " " << value << "\n";
  };
  single("bkm_lobby_peers", "gauge", "Connected peers.", connections_.size());
  single("bkm_lobby_rooms", "gauge", "Registered rooms.", lobby_.RoomCount());
  single("bkm_lobby_queued_bytes", "gauge", "Bytes waiting to be sent, shared buffers counted once.", QueuedBytes());
  single("bkm_lobby_connections_accepted_total", "counter", "Connections let in.", metrics_.connectionsAccepted);
  byReason("bkm_lobby_connections_refused_total", "Connections refused, by reason.", metrics_.connectionsRefused);
  byReason("bkm_lobby_registrations_total", "Registrations accepted and refused, by reason.", metrics_.registrations);
  byReason("bkm_lobby_entries_total", "Entry requests allowed, reserved, admitted and refused, by reason.",
           metrics_.entries);
  byReason("bkm_lobby_probes_total", "Connect backs to a registering host, by outcome.", metrics_.probes);
  single("bkm_lobby_frames_received_total", "counter", "Frames taken from peers.", metrics_.framesReceived);
  single("bkm_lobby_lists_served_total", "counter", "Room lists sent.", metrics_.listsServed);
  single("bkm_lobby_lists_encoded_total", "counter", "Times the shared room list was encoded.", metrics_.listsEncoded);
  single("bkm_lobby_lists_too_soon_total", "counter", "List requests within the list interval, not answered.",
         metrics_.listsTooSoon);
  single("bkm_lobby_database_errors_total", "counter", "Failed database operations.", visitors_.Health().errors);
  single("bkm_lobby_accept_failures_total", "counter", "Failed accepts (out of descriptors).", metrics_.acceptFailures);
  single("bkm_lobby_http_requests_total", "counter", "Web requests answered.", metrics_.httpRequests);
  return out.str();
}

}  // namespace bkm::lobby
