#include "lobby-server/server.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "game/net/frame.h"

namespace bkm::lobby {

namespace {

// The largest body a game sends is the 602-byte room setting.
constexpr size_t kMaxPeerBody = 1024;
constexpr auto kSweepPeriod = std::chrono::milliseconds(250);
constexpr size_t kKeptSendCapacity = 16 * 1024;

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

LobbyServer::LobbyServer(const LobbyConfig& config, VisitorStore& visitors, EventLog& log)
    : LobbyServer(config, visitors, log, std::make_unique<LocalRoomDirectory>(), nullptr) {}

LobbyServer::LobbyServer(const LobbyConfig& config, VisitorStore& visitors, EventLog& log, RoomDirectory& directory)
    : LobbyServer(config, visitors, log, nullptr, &directory) {}

LobbyServer::LobbyServer(const LobbyConfig& config, VisitorStore& visitors, EventLog& log,
                         std::unique_ptr<RoomDirectory> local, RoomDirectory* shared)
    : config_(config),
      log_(log),
      acceptor_(io_),
      sweep_(io_),
      localDirectory_(std::move(local)),
      directory_(shared != nullptr ? *shared : *localDirectory_),
      lobby_(config_, visitors, log, *this, board_, directory_),
      web_(board_, log) {}

LobbyServer::~LobbyServer() { web_.Stop(); }

bool LobbyServer::Bind() {
  asio::error_code ec;
  const auto address = asio::ip::make_address_v4(config_.bindAddress, ec);
  if (ec) {
    error_ = "bad bind address " + config_.bindAddress;
    return false;
  }
  const asio::ip::tcp::endpoint endpoint(address, config_.port);
  acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_ = "cannot listen on " + config_.bindAddress + ":" + std::to_string(config_.port) + ": " + ec.message();
    return false;
  }
  port_ = acceptor_.local_endpoint().port();
  if (!web_.Bind(config_.bindAddress, config_.httpPort)) {
    error_ = "cannot listen on " + config_.bindAddress + ":" + std::to_string(config_.httpPort) + " for the web page";
    return false;
  }
  return true;
}

void LobbyServer::Run() {
  log_.Line("listening on " + config_.bindAddress + ":" + std::to_string(port_) + ", web page on port " +
            std::to_string(web_.Port()));
  web_.Start();
  directory_.Attach([this](std::function<void()> task) { asio::post(io_, std::move(task)); },
                    [this] { lobby_.OnOthersChanged(); });
  Accept();
  ScheduleSweep();
  io_.run();
  directory_.Detach();
  web_.Stop();
  log_.Line("stopped");
}

void LobbyServer::Stop() {
  asio::post(io_, [this] { Shutdown(); });
}

void LobbyServer::Shutdown() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  sweep_.cancel();
  for (auto& [peer, probe] : probes_) probe->socket.close(ignored);
  probes_.clear();
  while (!connections_.empty()) Close(connections_.begin()->second, "the lobby stops");
  io_.stop();
}

uint64_t LobbyServer::NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_).count());
}

CivilDate LobbyServer::Today() { return LocalToday(); }

std::string LobbyServer::Who(const Connection& c) const { return "#" + std::to_string(c.id) + " " + DottedAddress(c.address); }

// --- Connections ------------------------------------------------------------

void LobbyServer::Accept() {
  acceptor_.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
    if (!ec) OnAccepted(std::move(socket));
    Accept();
  });
}

void LobbyServer::OnAccepted(asio::ip::tcp::socket socket) {
  asio::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  if (ec) return;
  auto c = std::make_shared<Connection>(std::move(socket));
  c->id = nextId_++;
  c->address = NetworkOrder(remote.address().to_v4());
  if (!Admit(*c)) {
    c->socket.close(ec);
    return;
  }
  c->socket.set_option(asio::ip::tcp::no_delay(true), ec);
  c->socket.set_option(asio::socket_base::keep_alive(true), ec);
  c->connectedMs = c->lastFrameMs = c->lastWrittenMs = NowMs();
  c->tokens = config_.framesBurst;
  connections_[c->id] = c;
  ++perAddress_[c->address];
  log_.Line("connect " + Who(*c) + ":" + std::to_string(remote.port()));
  lobby_.OnConnected(c->id, c->address);
  Read(c);
}

bool LobbyServer::Admit(Connection& c) {
  std::string refusal;
  if (connections_.size() >= config_.maxConnections) {
    refusal = "the lobby is full";
  } else if (perAddress_[c.address] >= config_.maxConnectionsPerAddress) {
    refusal = "too many connections from its address";
  }
  if (refusal.empty()) return true;
  if (perAddress_[c.address] == 0) perAddress_.erase(c.address);
  log_.Line("refuse " + Who(c) + ": " + refusal);
  return false;
}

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
    c->tokens = std::min<double>(config_.framesBurst, c->tokens + elapsed * config_.framesPerSecond);
    c->lastFrameMs = now;
    if (c->tokens < 1) {
      Close(c, "too many frames");
      return false;
    }
    c->tokens -= 1;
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
    c->partialSinceMs = now;
  }
  return true;
}

void LobbyServer::Send(PeerId peer, uint16_t kind, const Body& body) {
  auto it = connections_.find(peer);
  if (it == connections_.end() || it->second->closed) return;
  const ConnectionPtr& c = it->second;
  const size_t at = c->pending.size();
  c->pending.resize(at + kFrameOverhead + body.size());
  BuildFrame(c->pending.data() + at, 0, kind, static_cast<uint16_t>(body.size()), body.data());
  if (c->pending.size() + c->writing.size() > config_.maxQueuedBytes) {
    // Closing runs from its own handler: the lobby may still be in the
    // middle of answering this peer.
    asio::post(io_, [this, c] {
      if (!c->closed) Close(c, "does not read what it is sent");
    });
    return;
  }
  if (c->writing.empty()) Write(c);
}

void LobbyServer::Write(const ConnectionPtr& c) {
  if (c->pending.empty() || c->closed) return;
  std::swap(c->pending, c->writing);
  asio::async_write(c->socket, asio::buffer(c->writing), [this, c](const asio::error_code& ec, size_t) {
    if (c->closed) return;
    if (ec) {
      Close(c, ec.message());
      return;
    }
    c->writing.clear();
    // A list of many rooms leaves a large buffer behind; an idle peer keeps none.
    if (c->writing.capacity() > kKeptSendCapacity) std::vector<uint8_t>().swap(c->writing);
    c->lastWrittenMs = NowMs();
    Write(c);
  });
}

void LobbyServer::Close(ConnectionPtr c, const std::string& reason) {
  if (c->closed) return;
  c->closed = true;
  asio::error_code ignored;
  c->socket.shutdown(asio::socket_base::shutdown_both, ignored);
  c->socket.close(ignored);
  connections_.erase(c->id);
  if (--perAddress_[c->address] == 0) perAddress_.erase(c->address);
  if (auto probe = probes_.find(c->id); probe != probes_.end()) {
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

void LobbyServer::Sweep() {
  lobby_.ReportPresence();
  const uint64_t now = NowMs();
  std::vector<std::pair<ConnectionPtr, const char*>> expired;
  for (const auto& [id, c] : connections_) {
    const char* why = nullptr;
    if (!lobby_.Identified(id) && now - c->connectedMs >= config_.handshakeTimeoutMs) {
      why = "said no name in time";
    } else if (c->partialSinceMs != 0 && now - c->partialSinceMs >= config_.frameTimeoutMs) {
      why = "did not finish its frame in time";
    } else if (!c->writing.empty() && now - c->lastWrittenMs >= config_.sendStallTimeoutMs) {
      why = "reads nothing of what it is sent";
    } else if (!lobby_.HostsRoom(id) && now - c->lastFrameMs >= config_.idleTimeoutMs) {
      why = "idle";
    }
    if (why) expired.emplace_back(c, why);
  }
  for (const auto& [c, why] : expired) Close(c, why);
}

// --- The connect back ---------------------------------------------------------

bool LobbyServer::StartProbe(PeerId peer, uint32_t address) {
  if (probes_.size() >= config_.maxConcurrentProbes || probes_.count(peer) != 0) return false;
  auto probe = std::make_shared<Probe>(io_);
  probes_[peer] = probe;
  const asio::ip::tcp::endpoint target(FromNetworkOrder(address), config_.roomPort);
  probe->timer.expires_after(std::chrono::milliseconds(config_.probeTimeoutMs));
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
  probes_.erase(peer);
  lobby_.OnProbeResult(peer, reachable);
}

}  // namespace bkm::lobby
