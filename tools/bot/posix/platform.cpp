#include "tools/bot/platform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <iconv.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "game/net/errno_errors.h"

namespace bkm::bot {

namespace {

int Fd(SocketHandle s) { return static_cast<int>(s); }

int lastError = 0;

bool Fail() {
  lastError = WinsockErrorOfErrno(errno);
  return false;
}

}  // namespace

bool StartSockets() { return true; }

SocketHandle OpenTcp() {
  int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    Fail();
    return kNoSocket;
  }
  return static_cast<SocketHandle>(fd);
}

bool SetNonBlocking(SocketHandle s) {
  int flags = fcntl(Fd(s), F_GETFL, 0);
  return (flags >= 0 && fcntl(Fd(s), F_SETFL, flags | O_NONBLOCK) == 0) || Fail();
}

bool SetTcpNoDelay(SocketHandle s) {
  int one = 1;
  return setsockopt(Fd(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0 || Fail();
}

bool ConnectTcp(SocketHandle s, const SocketAddress& remote) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = remote.address;
  in.sin_port = htons(remote.port);
  if (connect(Fd(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return true;
  return errno == EINPROGRESS || Fail();
}

int SendBytes(SocketHandle s, const void* data, size_t size) {
  ssize_t n = send(Fd(s), data, size, MSG_NOSIGNAL);
  if (n < 0) {
    Fail();
    return -1;
  }
  return static_cast<int>(n);
}

int ReceiveBytes(SocketHandle s, void* data, size_t size) {
  ssize_t n = recv(Fd(s), data, size, 0);
  if (n < 0) {
    Fail();
    return -1;
  }
  return static_cast<int>(n);
}

bool HasBytesWaiting(SocketHandle s) {
  char probe;
  return recv(Fd(s), &probe, 1, MSG_PEEK) > 0;
}

bool ShutdownTcp(SocketHandle s) { return shutdown(Fd(s), SHUT_RDWR) == 0 || Fail(); }

void CloseTcp(SocketHandle s) { close(Fd(s)); }

int ConnectError(SocketHandle s) {
  int error = 0;
  socklen_t length = sizeof error;
  getsockopt(Fd(s), SOL_SOCKET, SO_ERROR, &error, &length);
  return error == 0 ? 0 : WinsockErrorOfErrno(error);
}

int LastSocketError() { return lastError; }

bool WaitForSockets(std::vector<Readiness>& sockets, int timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(sockets.size());
  for (const Readiness& r : sockets)
    fds.push_back(pollfd{Fd(r.socket), static_cast<short>(POLLIN | (r.wantWrite ? POLLOUT : 0)), 0});
  if (fds.empty()) {
    usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return false;
  }
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return false;
  for (size_t i = 0; i < fds.size(); ++i) {
    sockets[i].readable = (fds[i].revents & POLLIN) != 0;
    sockets[i].writable = (fds[i].revents & POLLOUT) != 0;
    sockets[i].failed = (fds[i].revents & (POLLERR | POLLHUP)) != 0;
  }
  return true;
}

std::optional<uint32_t> LookUpHost(const std::string& name) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answer = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0 || answer == nullptr) return std::nullopt;
  std::optional<uint32_t> address;
  for (const addrinfo* a = answer; a != nullptr && !address; a = a->ai_next)
    if (a->ai_family == AF_INET) address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(answer);
  return address;
}

void PrintLine(const std::string& text) {
  // The console speaks UTF-8 here.
  std::string utf8(text.size() * 3 + 1, '\0');
  iconv_t convert = iconv_open("UTF-8", "CP932");
  if (convert != reinterpret_cast<iconv_t>(-1)) {
    char* in = const_cast<char*>(text.data());
    char* out = utf8.data();
    size_t inLeft = text.size(), outLeft = utf8.size();
    if (iconv(convert, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
      utf8.resize(utf8.size() - outLeft);
    } else {
      utf8 = text;
    }
    iconv_close(convert);
  } else {
    utf8 = text;
  }
  std::printf("%s\n", utf8.c_str());
  std::fflush(stdout);
}

}  // namespace bkm::bot
