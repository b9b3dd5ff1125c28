#include "game/net/win32/winsock_port.h"

#include <ws2tcpip.h>
#include <mstcpip.h>

namespace bkm {

static_assert(kSocketRead == FD_READ && kSocketWrite == FD_WRITE && kSocketAccept == FD_ACCEPT &&
              kSocketConnect == FD_CONNECT && kSocketClose == FD_CLOSE);
static_assert(kNoSocket == INVALID_SOCKET);
static_assert(kWouldBlock == WSAEWOULDBLOCK && kConnectionRefused == WSAECONNREFUSED &&
              kHostUnreachable == WSAEHOSTUNREACH);

namespace {

SOCKET Sock(SocketHandle s) { return static_cast<SOCKET>(s); }

sockaddr_in ToSockaddr(const SocketAddress& a) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = a.address;
  in.sin_port = htons(a.port);
  return in;
}

}  // namespace

bool WinsockPort::Fail() {
  lastError_ = WSAGetLastError();
  return false;
}

SocketHandle WinsockPort::CreateTcp() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) Fail();
  return static_cast<SocketHandle>(s);
}

bool WinsockPort::Bind(SocketHandle s, const SocketAddress& local) {
  sockaddr_in in = ToSockaddr(local);
  return bind(Sock(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 || Fail();
}

bool WinsockPort::AllowQuickRebind(SocketHandle) {
  // Windows already lets a listener bind over connections in TIME_WAIT.
  // SO_REUSEADDR would go further and let a second room take a port that a
  // live room holds, so nothing is set.
  return true;
}

bool WinsockPort::Listen(SocketHandle s, int backlog) {
  return listen(Sock(s), backlog) == 0 || Fail();
}

SocketHandle WinsockPort::Accept(SocketHandle listener, SocketAddress* peer) {
  sockaddr_in in{};
  int length = sizeof in;
  SOCKET s = accept(Sock(listener), reinterpret_cast<sockaddr*>(&in), &length);
  if (s == INVALID_SOCKET) {
    Fail();
    return kNoSocket;
  }
  if (peer) *peer = SocketAddress{in.sin_addr.s_addr, ntohs(in.sin_port)};
  return static_cast<SocketHandle>(s);
}

bool WinsockPort::Connect(SocketHandle s, const SocketAddress& remote) {
  sockaddr_in in = ToSockaddr(remote);
  if (connect(Sock(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return true;
  Fail();
  return lastError_ == WSAEWOULDBLOCK;
}

int WinsockPort::Send(SocketHandle s, const void* data, size_t size) {
  int n = send(Sock(s), static_cast<const char*>(data), static_cast<int>(size), 0);
  if (n == SOCKET_ERROR) {
    Fail();
    return -1;
  }
  return n;
}

int WinsockPort::Receive(SocketHandle s, void* data, size_t size) {
  int n = recv(Sock(s), static_cast<char*>(data), static_cast<int>(size), 0);
  if (n == SOCKET_ERROR) {
    Fail();
    return -1;
  }
  return n;
}

bool WinsockPort::Shutdown(SocketHandle s) { return shutdown(Sock(s), SD_BOTH) == 0 || Fail(); }

void WinsockPort::Close(SocketHandle s) { closesocket(Sock(s)); }

bool WinsockPort::SetNoDelay(SocketHandle s) {
  BOOL on = TRUE;
  return setsockopt(Sock(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                    sizeof on) == 0 ||
         Fail();
}

// SIO_KEEPALIVE_VALS sets the time and interval per connection; the number of
// probes is the system's (ten).
bool WinsockPort::SetKeepAlive(SocketHandle s, uint32_t idleMs, uint32_t intervalMs) {
  tcp_keepalive values{};
  values.onoff = 1;
  values.keepalivetime = idleMs;
  values.keepaliveinterval = intervalMs;
  DWORD returned = 0;
  return WSAIoctl(Sock(s), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr) == 0 ||
         Fail();
}

bool WinsockPort::SetSendBuffer(SocketHandle s, int bytes) {
  return setsockopt(Sock(s), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes), sizeof bytes) == 0 ||
         Fail();
}

bool WinsockPort::RequestEvents(SocketHandle s, uint32_t events) {
  return WSAAsyncSelect(Sock(s), window_, message_, static_cast<long>(events)) == 0 || Fail();
}

uint16_t WinsockPort::LocalPort(SocketHandle s) const {
  sockaddr_in in{};
  int length = sizeof in;
  getsockname(Sock(s), reinterpret_cast<sockaddr*>(&in), &length);
  return ntohs(in.sin_port);
}

std::optional<uint32_t> WinsockHostLookup::LookUp(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* answer = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0 || answer == nullptr) return std::nullopt;
  std::optional<uint32_t> address;
  for (const addrinfo* a = answer; a != nullptr && !address; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr != nullptr)
      address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
  }
  freeaddrinfo(answer);
  return address;
}

}  // namespace bkm
