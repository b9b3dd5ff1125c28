// What a socket has not yet taken of the frames handed to it. A frame that the
// socket takes only in part is finished from here on the socket's write event,
// and every later frame to that socket waits behind it, so the stream stays
// whole and in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/net/socket_port.h"

namespace bkm {

class SendQueues {
 public:
  // A peer that stops reading cannot make the host hoard its frames: no
  // socket's queue holds more than this, in bytes waiting or in storage.
  static constexpr size_t kMaxQueuedBytes = 1 << 20;

  bool Has(SocketHandle s) const { return Find(s) != nullptr; }
  size_t QueuedBytes(SocketHandle s) const;
  // The storage the socket's queue holds, waiting or not.
  size_t HeldBytes(SocketHandle s) const;
  // False, and nothing queued, when the socket's queue would pass the bound.
  // The socket is then over the bound for good: every later frame is refused
  // too, so that its peer never gets a stream with a frame missing in the
  // middle, and the owner of the connection drops it (OverBound).
  bool Append(SocketHandle s, const uint8_t* data, size_t size);
  // Hands the socket what it will take; keeps the rest for the next write
  // event. A socket error other than a full send buffer drops the queue: the
  // connection is lost and its close event follows.
  void Drain(SocketPort& port, SocketHandle s);
  void Forget(SocketHandle s);
  // The sockets whose queue passed the bound, until they are forgotten.
  std::vector<SocketHandle> OverBound() const;

 private:
  // A ring of waiting bytes that grows by doubling up to the bound and is
  // released when it runs empty.
  struct Pending {
    SocketHandle socket = kNoSocket;
    std::unique_ptr<uint8_t[]> ring;
    size_t capacity = 0;
    size_t head = 0;  // the first waiting byte
    size_t size = 0;  // bytes waiting
    bool overBound = false;
  };
  Pending* Find(SocketHandle s);
  const Pending* Find(SocketHandle s) const;
  Pending& Add(SocketHandle s);
  static void Grow(Pending& p, size_t needed);

  std::vector<Pending> pending_;
};

}  // namespace bkm
