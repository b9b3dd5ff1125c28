#include "game/net/testing/posix_socket_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "game/net/errno_errors.h"

namespace bkm::testing {

namespace {

int Fd(SocketHandle s) { return static_cast<int>(s); }

sockaddr_in ToSockaddr(const SocketAddress& a) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = a.address;
  in.sin_port = htons(a.port);
  return in;
}

}  // namespace

bool PosixSocketPort::Fail() {
  lastError_ = WinsockErrorOfErrno(errno);
  return false;
}

SocketHandle PosixSocketPort::CreateTcp() {
  int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    Fail();
    return kNoSocket;
  }
  return static_cast<SocketHandle>(fd);
}

bool PosixSocketPort::Bind(SocketHandle s, const SocketAddress& local) {
  sockaddr_in in = ToSockaddr(local);
  return bind(Fd(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0 || Fail();
}

bool PosixSocketPort::AllowQuickRebind(SocketHandle s) {
  // On Linux this lets a listener bind over connections still in TIME_WAIT;
  // it never lets a second listener take a port in use.
  int one = 1;
  return setsockopt(Fd(s), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 || Fail();
}

bool PosixSocketPort::Listen(SocketHandle s, int backlog) {
  if (listen(Fd(s), backlog) != 0) return Fail();
  watched_[s].listening = true;
  return true;
}

SocketHandle PosixSocketPort::Accept(SocketHandle listener, SocketAddress* peer) {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  int fd = accept(Fd(listener), reinterpret_cast<sockaddr*>(&in), &length);
  if (fd < 0) {
    Fail();
    return kNoSocket;
  }
  if (peer) *peer = SocketAddress{in.sin_addr.s_addr, ntohs(in.sin_port)};
  return static_cast<SocketHandle>(fd);
}

bool PosixSocketPort::Connect(SocketHandle s, const SocketAddress& remote) {
  sockaddr_in in = ToSockaddr(remote);
  if (connect(Fd(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return true;
  if (errno != EINPROGRESS) return Fail();
  watched_[s].connecting = true;
  return true;
}

int PosixSocketPort::Send(SocketHandle s, const void* data, size_t size) {
  ssize_t n = send(Fd(s), data, size, MSG_NOSIGNAL);
  auto it = watched_.find(s);
  if (n < 0) {
    Fail();
    if (lastError_ == kWouldBlock && it != watched_.end()) it->second.writeArmed = true;
    return -1;
  }
  if (static_cast<size_t>(n) < size && it != watched_.end()) it->second.writeArmed = true;
  return static_cast<int>(n);
}

int PosixSocketPort::Receive(SocketHandle s, void* data, size_t size) {
  ssize_t n = recv(Fd(s), data, size, 0);
  if (n < 0) {
    Fail();
    return -1;
  }
  return static_cast<int>(n);
}

bool PosixSocketPort::Shutdown(SocketHandle s) {
  return shutdown(Fd(s), SHUT_RDWR) == 0 || Fail();
}

void PosixSocketPort::Close(SocketHandle s) {
  watched_.erase(s);
  close(Fd(s));
}

bool PosixSocketPort::SetNoDelay(SocketHandle s) {
  int one = 1;
  return setsockopt(Fd(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 || Fail();
}

bool PosixSocketPort::SetKeepAlive(SocketHandle s, uint32_t idleMs, uint32_t intervalMs) {
  const int on = 1, idle = static_cast<int>((idleMs + 999) / 1000), interval = static_cast<int>((intervalMs + 999) / 1000);
  const int probes = kKeepAliveProbes;
  // Probes run only while nothing waits for an acknowledgement; data that
  // waits as long as the probes would is given up on too.
  const unsigned userTimeout = idleMs + kKeepAliveProbes * intervalMs;
  const int fd = Fd(s);
  return (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
          setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
          setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0 &&
          setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
          setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) == 0) ||
         Fail();
}

bool PosixSocketPort::SetSendBuffer(SocketHandle s, int bytes) {
  return setsockopt(Fd(s), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 || Fail();
}

bool PosixSocketPort::RequestEvents(SocketHandle s, uint32_t events) {
  int flags = fcntl(Fd(s), F_GETFL, 0);
  if (flags < 0 || fcntl(Fd(s), F_SETFL, flags | O_NONBLOCK) != 0) return Fail();
  Watch& w = watched_[s];
  w.events = events;
  w.writeArmed = (events & kSocketWrite) != 0;
  return true;
}

uint16_t PosixSocketPort::LocalPort(SocketHandle s) const {
  sockaddr_in in{};
  socklen_t length = sizeof in;
  getsockname(Fd(s), reinterpret_cast<sockaddr*>(&in), &length);
  return ntohs(in.sin_port);
}

void PosixSocketPort::Report(SocketHandle s, uint16_t event, uint16_t error) {
  if (handler_) handler_(s, event, error);
}

bool PosixSocketPort::PollOnce(int timeoutMs) {
  std::vector<pollfd> fds;
  for (const auto& [s, w] : watched_) {
    if (w.events == 0 || w.closed) continue;
    short want = POLLIN;
    if (w.connecting || w.writeArmed) want |= POLLOUT;
    fds.push_back(pollfd{Fd(s), want, 0});
  }
  if (fds.empty() || poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  for (const pollfd& p : fds) {
    auto s = static_cast<SocketHandle>(p.fd);
    // A handler may have closed this socket (or others) meanwhile.
    auto it = watched_.find(s);
    if (it == watched_.end() || p.revents == 0) continue;
    Watch& w = it->second;
    if (w.listening) {
      if ((p.revents & POLLIN) && (w.events & kSocketAccept)) Report(s, kSocketAccept);
      continue;
    }
    if (w.connecting && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &length);
      w.connecting = false;
      if (w.events & kSocketConnect) Report(s, kSocketConnect, error ? WinsockErrorOfErrno(error) : 0);
      continue;
    }
    if (p.revents & POLLIN) {
      char probe;
      ssize_t n = recv(p.fd, &probe, 1, MSG_PEEK);
      if (n > 0) {
        if (w.events & kSocketRead) Report(s, kSocketRead);
      } else if (n == 0 || errno != EAGAIN) {
        w.closed = true;
        if (w.events & kSocketClose) Report(s, kSocketClose);
        continue;
      }
    } else if (p.revents & (POLLHUP | POLLERR)) {
      w.closed = true;
      if (w.events & kSocketClose) Report(s, kSocketClose);
      continue;
    }
    it = watched_.find(s);
    if (it != watched_.end() && (p.revents & POLLOUT) && it->second.writeArmed) {
      it->second.writeArmed = false;
      if (it->second.events & kSocketWrite) Report(s, kSocketWrite);
    }
  }
  return true;
}

}  // namespace bkm::testing
