// A socket port without sockets, for tests of the framing and of the room's
// handlers: each socket's incoming bytes are handed out one scripted chunk
// per Receive, and what is sent is collected. A socket can be made to take
// only part of a send, or to refuse sends as a full non-blocking socket does.
// Connections a listener may accept are queued with Arrive; closing and
// connecting are recorded.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "game/net/socket_port.h"

namespace bkm::testing {

class FakeSocketPort : public SocketPort {
 public:
  struct Peer {
    std::deque<std::vector<uint8_t>> incoming;  // one chunk per Receive
    std::vector<uint8_t> sent;
    size_t sendRoom = SIZE_MAX;  // bytes the socket still takes; 0 = would block
    int sendError = 0;           // when set, every send fails with it
    int sendCalls = 0;
    bool shutDown = false;
    uint32_t keepAliveIdleMs = 0, keepAliveIntervalMs = 0;
    bool closed = false;
    SocketAddress connectedTo;
  };

  Peer& operator[](SocketHandle s) { return peers_[s]; }

  void Deliver(SocketHandle s, std::vector<uint8_t> bytes) {
    peers_[s].incoming.push_back(std::move(bytes));
  }

  // A client connecting: the next Accept returns a new socket for it.
  SocketHandle Arrive() {
    SocketHandle s = nextSocket_++;
    arrivals_.push_back(s);
    return s;
  }
  bool Closed(SocketHandle s) { return peers_[s].closed; }

  // When set, the next Connect fails at once with this error.
  int connectError = 0;

  SocketHandle CreateTcp() override { return nextSocket_++; }
  bool Bind(SocketHandle, const SocketAddress&) override { return true; }
  bool AllowQuickRebind(SocketHandle) override { return true; }
  bool Listen(SocketHandle, int) override { return true; }
  SocketHandle Accept(SocketHandle, SocketAddress* peer) override {
    if (arrivals_.empty()) return kNoSocket;
    SocketHandle s = arrivals_.front();
    arrivals_.pop_front();
    if (peer) *peer = SocketAddress{0x0100007F, 50000};
    return s;
  }
  bool Connect(SocketHandle s, const SocketAddress& remote) override {
    peers_[s].connectedTo = remote;
    if (connectError == 0) return true;
    Fail(connectError);
    connectError = 0;
    return false;
  }
  int Send(SocketHandle s, const void* data, size_t size) override {
    Peer& p = peers_[s];
    ++p.sendCalls;
    if (p.sendError != 0) return Fail(p.sendError);
    if (p.sendRoom == 0) return Fail(kWouldBlock);
    size_t n = std::min(size, p.sendRoom);
    if (p.sendRoom != SIZE_MAX) p.sendRoom -= n;
    const auto* b = static_cast<const uint8_t*>(data);
    p.sent.insert(p.sent.end(), b, b + n);
    return static_cast<int>(n);
  }
  int Receive(SocketHandle s, void* data, size_t size) override {
    Peer& p = peers_[s];
    if (p.incoming.empty()) return Fail(kWouldBlock);
    std::vector<uint8_t>& chunk = p.incoming.front();
    size_t n = std::min(size, chunk.size());
    std::memcpy(data, chunk.data(), n);
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<long>(n));
    if (chunk.empty()) p.incoming.pop_front();
    return static_cast<int>(n);
  }
  bool Shutdown(SocketHandle s) override {
    peers_[s].shutDown = true;
    return true;
  }
  void Close(SocketHandle s) override { peers_[s].closed = true; }
  bool SetNoDelay(SocketHandle) override { return true; }
  bool SetKeepAlive(SocketHandle s, uint32_t idleMs, uint32_t intervalMs) override {
    peers_[s].keepAliveIdleMs = idleMs;
    peers_[s].keepAliveIntervalMs = intervalMs;
    return true;
  }
  bool RequestEvents(SocketHandle, uint32_t) override { return true; }
  int LastError() const override { return lastError_; }

 private:
  int Fail(int error) {
    lastError_ = error;
    return -1;
  }
  std::map<SocketHandle, Peer> peers_;
  std::deque<SocketHandle> arrivals_;
  SocketHandle nextSocket_ = 100;
  int lastError_ = 0;
};

}  // namespace bkm::testing
