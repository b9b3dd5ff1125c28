// A plain non-blocking TCP client on loopback, as the far end of the host's
// connections in native tests; it speaks raw bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <vector>

namespace bkm::testing {

class LoopbackClient {
 public:
  explicit LoopbackClient(uint16_t port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd_, reinterpret_cast<sockaddr*>(&in), sizeof in);
  }
  ~LoopbackClient() { Close(); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // Sends all of it (loopback takes small amounts at once; waits otherwise).
  bool Send(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n > 0) {
        at += static_cast<size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == ENOTCONN || errno == EINPROGRESS)) {
        usleep(100);
      } else {
        return false;
      }
    }
    return true;
  }
  // Takes whatever has arrived; notes the end of the stream.
  void Drain() {
    uint8_t chunk[65536];
    for (;;) {
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n > 0) {
        received.insert(received.end(), chunk, chunk + n);
      } else {
        if (n == 0 || (errno != EAGAIN && errno != EINPROGRESS && errno != ENOTCONN)) closedByPeer = true;
        return;
      }
    }
  }
  // A graceful leave: no more sending, the rest still arrives.
  void ShutdownSending() { shutdown(fd_, SHUT_WR); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int Fd() const { return fd_; }

  std::vector<uint8_t> received;
  bool closedByPeer = false;

 private:
  int fd_ = -1;
};

}  // namespace bkm::testing
