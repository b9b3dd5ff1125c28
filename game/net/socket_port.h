// The socket port: what the network core needs of the platform's sockets.
// Winsock with WSAAsyncSelect implements it in the shell; POSIX sockets with a
// poll loop implement it for native tests. Events and error codes use the
// Windows Sockets numbers on both, so the core sees one platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bkm {

using SocketHandle = uintptr_t;
constexpr SocketHandle kNoSocket = ~SocketHandle{0};

// Event bits as the socket layer reports them (FD_* values).
enum SocketEvent : uint16_t {
  kSocketRead = 0x01,
  kSocketWrite = 0x02,
  kSocketAccept = 0x08,
  kSocketConnect = 0x10,
  kSocketClose = 0x20,
};

// Windows Sockets error codes that the core tells apart.
constexpr int kWouldBlock = 10035;
constexpr int kConnectionRefused = 10061;
constexpr int kHostUnreachable = 10065;

// An IPv4 endpoint; `address` in network byte order, `port` in host order.
struct SocketAddress {
  uint32_t address = 0;
  uint16_t port = 0;
};

constexpr uint16_t kRoomPort = 4913;

// The unanswered keep-alive probes after which a connection fails (the number
// Windows uses; set where the platform lets it be set).
constexpr int kKeepAliveProbes = 10;

class SocketPort {
 public:
  virtual ~SocketPort() = default;

  // Every call that fails leaves its error code for LastError().
  virtual SocketHandle CreateTcp() = 0;  // kNoSocket on failure
  virtual bool Bind(SocketHandle s, const SocketAddress& local) = 0;
  // Lets a room be created again on the same port right after one closed,
  // while its old connections linger; a second live listener is still refused.
  virtual bool AllowQuickRebind(SocketHandle s) = 0;
  virtual bool Listen(SocketHandle s, int backlog) = 0;
  virtual SocketHandle Accept(SocketHandle listener, SocketAddress* peer) = 0;
  // True also when the connection is under way (the call would block).
  virtual bool Connect(SocketHandle s, const SocketAddress& remote) = 0;
  // Bytes taken (possibly fewer than `size`), or -1.
  virtual int Send(SocketHandle s, const void* data, size_t size) = 0;
  // Bytes received, 0 when the peer closed, or -1.
  virtual int Receive(SocketHandle s, void* data, size_t size) = 0;
  virtual bool Shutdown(SocketHandle s) = 0;  // both directions
  virtual void Close(SocketHandle s) = 0;
  virtual bool SetNoDelay(SocketHandle s) = 0;
  // Has TCP probe a peer that has gone quiet: after `idleMs` without traffic,
  // every `intervalMs`, and the connection fails (its close event comes) when
  // ten probes in a row go unanswered. A port without it takes nothing
  // amiss.
  virtual bool SetKeepAlive(SocketHandle, uint32_t /*idleMs*/, uint32_t /*intervalMs*/) { return true; }
  // What the system may hold of the socket's unsent and unacknowledged bytes.
  virtual bool SetSendBuffer(SocketHandle, int /*bytes*/) { return true; }
  // Asks for `events` (SocketEvent bits) to be reported to OnRoomSocketEvent
  // (WM_USER+1 on Windows); makes the socket non-blocking.
  virtual bool RequestEvents(SocketHandle s, uint32_t events) = 0;
  virtual int LastError() const = 0;
};

}  // namespace bkm
