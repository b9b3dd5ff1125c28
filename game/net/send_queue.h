// What a socket has not yet taken of the frames handed to it. A frame that the
// socket takes only in part is finished from here on the socket's write event,
// and every later frame to that socket waits behind it, so the stream stays
// whole and in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/net/socket_port.h"

namespace bkm {

class SendQueues {
 public:
  // A peer that stops reading cannot make the host hoard its frames.
  static constexpr size_t kMaxQueuedBytes = 1 << 20;

  bool Has(SocketHandle s) const { return Find(s) != nullptr; }
  size_t QueuedBytes(SocketHandle s) const;
  // False (and nothing queued) when the socket's queue would pass the bound.
  bool Append(SocketHandle s, const uint8_t* data, size_t size);
  // Hands the socket what it will take; keeps the rest for the next write
  // event. A socket error other than a full send buffer drops the queue: the
  // connection is lost and its close event follows.
  void Drain(SocketPort& port, SocketHandle s);
  void Forget(SocketHandle s);

 private:
  struct Pending {
    SocketHandle socket;
    std::vector<uint8_t> bytes;
    size_t sent = 0;  // bytes at the front already taken by the socket
  };
  Pending* Find(SocketHandle s);
  const Pending* Find(SocketHandle s) const;

  std::vector<Pending> pending_;
};

}  // namespace bkm
