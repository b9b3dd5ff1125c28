// The room session's socket port for the practice bots: client sockets of
// the platform, waited on together, with their events reported as the game's
// socket layer reports them (connect once with its error, read while bytes
// wait, write after a send the socket did not take whole, close once).
// PollOnce is the bots' event loop. The bots only connect: binding,
// listening and accepting are refused.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "game/net/socket_port.h"

namespace bkm::bot {

class PolledSockets : public SocketPort {
 public:
  using EventHandler = std::function<void(SocketHandle, uint16_t event, uint16_t error)>;
  // Hears every byte a socket took to send (`sent`) or handed over received.
  using TrafficHandler = std::function<void(SocketHandle, bool sent, const uint8_t* bytes, size_t size)>;

  void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }
  void SetTrafficHandler(TrafficHandler handler) { traffic_ = std::move(handler); }
  // Waits up to `timeoutMs` for socket activity and reports it.
  void PollOnce(int timeoutMs);
  // Bytes received on the socket so far.
  uint64_t BytesReceived(SocketHandle s) const;

  SocketHandle CreateTcp() override;
  bool Bind(SocketHandle, const SocketAddress&) override { return false; }
  bool AllowQuickRebind(SocketHandle) override { return false; }
  bool Listen(SocketHandle, int) override { return false; }
  SocketHandle Accept(SocketHandle, SocketAddress*) override { return kNoSocket; }
  bool Connect(SocketHandle s, const SocketAddress& remote) override;
  int Send(SocketHandle s, const void* data, size_t size) override;
  int Receive(SocketHandle s, void* data, size_t size) override;
  bool Shutdown(SocketHandle s) override;
  void Close(SocketHandle s) override;
  bool SetNoDelay(SocketHandle s) override;
  bool RequestEvents(SocketHandle s, uint32_t events) override;
  int LastError() const override { return lastError_; }

 private:
  struct Watch {
    uint32_t events = 0;
    bool connecting = false;
    bool writeArmed = false;
    bool closed = false;  // the close event was reported
    uint64_t received = 0;
  };
  bool Fail();
  void Report(SocketHandle s, uint16_t event, uint16_t error = 0);
  // What one ready socket has to tell.
  void ReportReady(SocketHandle s, bool readable, bool writable, bool failed);

  std::map<SocketHandle, Watch> watched_;
  EventHandler handler_;
  TrafficHandler traffic_;
  int lastError_ = 0;
};

}  // namespace bkm::bot
