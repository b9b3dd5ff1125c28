// What a socket has not yet taken of the frames handed to it. A frame that the
// socket refuses, or takes only in part, waits here and goes out on the
// socket's write event, and every later frame to that socket waits behind it,
// so the stream stays whole and in order. A socket that cannot be sent to any
// more (its peer let too much wait, or the send failed) is broken: it refuses
// every later frame, so that its peer never gets a stream with a frame
// missing in the middle, and the owner of the connection ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/net/socket_port.h"

namespace bkm {

class SendQueues {
 public:
  // A peer that stops reading cannot make the host hoard its frames: no
  // socket's queue holds more than this, in bytes waiting or in storage.
  static constexpr size_t kMaxQueuedBytes = 1 << 20;

  // Bytes are waiting for the socket.
  bool Has(SocketHandle s) const { return QueuedBytes(s) != 0; }
  size_t QueuedBytes(SocketHandle s) const;
  // The storage the socket's queue holds, waiting or not.
  size_t HeldBytes(SocketHandle s) const;
  // Every byte the socket has taken from its queue, for as long as the queue
  // has been known: a queue that waits and whose count stands still belongs
  // to a peer that takes nothing.
  uint64_t TakenBytes(SocketHandle s) const;

  // False, and nothing queued, when the socket is broken or its queue would
  // pass the bound (it is then broken for good).
  bool Append(SocketHandle s, const uint8_t* data, size_t size);
  // A whole game state. Game states are whole snapshots: one still waiting
  // whole (not a byte of it taken) is dropped for this newer one, which goes
  // to the end of the queue, so a peer that comes back sees the present at
  // once. Nothing else is ever dropped.
  bool AppendGameState(SocketHandle s, const uint8_t* data, size_t size);
  // The game state waiting now stays, whatever follows (the last one of a
  // battle carries its ranks).
  void KeepWaitingGameState(SocketHandle s);

  // Hands the socket every waiting byte, in one send call when it takes them
  // all, and asks again after a short one until it would block; keeps the
  // rest for the next write event. A socket error other than a full send
  // buffer breaks the socket.
  void Drain(SocketPort& port, SocketHandle s);
  // The same for every socket with bytes waiting.
  void DrainAll(SocketPort& port);

  void MarkBroken(SocketHandle s);
  bool IsBroken(SocketHandle s) const;
  // The sockets that are broken, until they are forgotten.
  std::vector<SocketHandle> Broken() const;
  // The socket is closed: its queue and its state go.
  void Forget(SocketHandle s);

 private:
  static constexpr size_t kNone = ~size_t{0};
  // The waiting bytes are bytes[head, end): one run, so that one send call
  // takes them all.
  struct Pending {
    SocketHandle socket = kNoSocket;
    std::vector<uint8_t> bytes;
    size_t head = 0;
    size_t stateAt = kNone;  // where a whole game state waits in `bytes`
    size_t stateSize = 0;
    uint64_t taken = 0;
    bool broken = false;
  };
  Pending* Find(SocketHandle s);
  const Pending* Find(SocketHandle s) const;
  Pending& Get(SocketHandle s);
  // Room for `size` more waiting bytes within the bound; false past it.
  static bool MakeRoom(Pending& p, size_t size);
  void Push(Pending& p, const uint8_t* data, size_t size);

  std::vector<Pending> pending_;
};

}  // namespace bkm
