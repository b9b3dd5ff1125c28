// The socket port on Windows Sockets 2. Events come as WSAAsyncSelect
// notifications: the message WM_USER+1 to the main window, the socket in
// wParam, the event in the low and the error in the high word of lParam.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include "game/base/window_messages.h"
#include "game/net/host_lookup.h"
#include "game/net/socket_port.h"

namespace bkm {

class WinsockPort : public SocketPort {
 public:
  WinsockPort(HWND window, UINT message) : window_(window), message_(message) {}
  void SetWindow(HWND window) { window_ = window; }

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

  // The port a bound socket got.
  uint16_t LocalPort(SocketHandle s) const;

 private:
  bool Fail();

  HWND window_;
  UINT message_;
  int lastError_ = 0;
};

// Host names through getaddrinfo: the first IPv4 address of the answer.
class WinsockHostLookup : public HostLookup {
 public:
  std::optional<uint32_t> LookUp(const std::string& name) override;
};

// One notification as WSAAsyncSelect posts it: the socket in wParam, the
// event in the low and the error in the high word of lParam.
struct SocketNotice {
  SocketHandle socket;
  uint16_t event;
  uint16_t error;
};

inline SocketNotice DecodeSocketNotice(WPARAM wParam, LPARAM lParam) {
  return {static_cast<SocketHandle>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)};
}

}  // namespace bkm
