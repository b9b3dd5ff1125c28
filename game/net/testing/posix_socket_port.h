// The socket port on POSIX sockets, for native tests over real loopback
// connections. Events are reported as WSAAsyncSelect reports them: accept and
// read while there is something to take, close once when the peer has gone,
// write once the socket is connected and again after a send was refused or
// cut short, connect once with its error. PollOnce is the message loop.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "game/net/socket_port.h"

namespace bkm::testing {

class PosixSocketPort : public SocketPort {
 public:
  using EventHandler = std::function<void(SocketHandle, uint16_t event, uint16_t error)>;

  void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }
  // Waits up to `timeoutMs` for socket activity and reports it; false when
  // nothing happened.
  bool PollOnce(int timeoutMs);
  // The port a bound socket got (for tests that bind to port 0).
  uint16_t LocalPort(SocketHandle s) const;
  size_t OpenSockets() const { return watched_.size(); }

  SocketHandle CreateTcp() override;
  bool Bind(SocketHandle s, const SocketAddress& local) override;
  bool AllowQuickRebind(SocketHandle s) override;
  bool Listen(SocketHandle s, int backlog) override;
  SocketHandle Accept(SocketHandle listener, SocketAddress* peer) override;
  bool Connect(SocketHandle s, const SocketAddress& remote) override;
  int Send(SocketHandle s, const void* data, size_t size) override;
  int Receive(SocketHandle s, void* data, size_t size) override;
  bool Shutdown(SocketHandle s) override;
  void Close(SocketHandle s) override;
  bool SetNoDelay(SocketHandle s) override;
  bool SetKeepAlive(SocketHandle s, uint32_t idleMs, uint32_t intervalMs) override;
  bool SetSendBuffer(SocketHandle s, int bytes) override;
  bool RequestEvents(SocketHandle s, uint32_t events) override;
  int LastError() const override { return lastError_; }

 private:
  struct Watch {
    uint32_t events = 0;
    bool listening = false;
    bool connecting = false;
    bool writeArmed = false;
    bool closed = false;  // the close event was reported
  };
  bool Fail();
  void Report(SocketHandle s, uint16_t event, uint16_t error = 0);

  std::map<SocketHandle, Watch> watched_;
  EventHandler handler_;
  int lastError_ = 0;
};

}  // namespace bkm::testing
