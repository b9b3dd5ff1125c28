// The framing layer of one process: builds and sends frames, divides long
// bodies, and turns the bytes of a read event into whole, checked frames for
// a dispatcher. Used for the room sockets of both roles and the lobby socket.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/net/frame.h"
#include "game/net/send_queue.h"
#include "game/net/socket_port.h"

namespace bkm {

class ConnectionTable;
class StreamBuffer;

enum class DispatchResult {
  kKeepReading,
  // The handler closed the frame's connection; its buffer is gone.
  kConnectionClosed,
};

class FrameDispatcher {
 public:
  virtual ~FrameDispatcher() = default;
  virtual DispatchResult OnFrame(SocketHandle s, const FrameView& frame) = 0;
  // A frame whose kind has bit 15 set; dropped unless a dispatcher wants it.
  virtual DispatchResult OnAcknowledgement(SocketHandle, const FrameView&) {
    return DispatchResult::kKeepReading;
  }
};

enum class ReceiveStatus {
  kDone,              // every whole frame went to the dispatcher (or a bad checksum stopped it)
  kReceiveFailed,     // the socket reported an error or the end of the stream; nothing happened
  kConnectionClosed,  // a handler closed the connection
  // The peer announced a frame that no receive buffer can hold; it can never
  // be completed, so the caller closes the connection.
  kFrameTooLong,
};

class Wire {
 public:
  // `ownPlayerId` is the process's own player id as it stands (GameContext).
  Wire(SocketPort& port, const uint16_t& ownPlayerId);

  // While hosting, frames to a client carry the id bound to its connection.
  void SetHostTable(const ConnectionTable* table) { hostTable_ = table; }

  // 0 when the socket took the frame or it waits whole in the socket's queue
  // for the write event; -1 when the socket is broken (the frame goes
  // nowhere, and the connection is to be ended). `length` is cut to 16 bits.
  int SendFrame(SocketHandle s, uint16_t kind, uint32_t length, const void* body,
                bool useOwnId = false);
  // The body as CK_DIV pieces of at most 800 bytes, handed to the socket
  // together. A game state still waiting whole for the socket is replaced by
  // a newer one.
  int SendDivided(SocketHandle s, uint16_t kind, uint32_t length, const void* body,
                  bool useOwnId = false);
  // The hook the handlers call after certain kinds; sends nothing.
  int Acknowledge(SocketHandle s, uint16_t kind);

  // While held, frames only queue; when the last hold is let go, each socket
  // is handed what it gained in one send call (the same bytes on the wire).
  // The host holds its sends over a tick.
  void Hold() { ++holds_; }
  void Release();

  // Run on a read event of `s`: one receive into `buffer`, then every whole
  // frame to `dispatcher` in stream order.
  ReceiveStatus ReceiveFrames(SocketHandle s, StreamBuffer& buffer, FrameDispatcher& dispatcher);

  // Run on a write event of `s`: hands the socket the rest of its frames.
  void OnWritable(SocketHandle s) { queues_.Drain(port_, s); }
  // Drops what was queued for a socket that is closed.
  void ForgetSocket(SocketHandle s) { queues_.Forget(s); }
  size_t QueuedBytes(SocketHandle s) const { return queues_.QueuedBytes(s); }
  // Bytes the socket took from its queue so far (see SendQueues).
  uint64_t TakenBytes(SocketHandle s) const { return queues_.TakenBytes(s); }
  // The sockets that cannot be sent to any more: a send failed, or the peer
  // let more than the send queue's bound wait. Each refuses every frame from
  // then on, and its connection is to be ended.
  std::vector<SocketHandle> BrokenSockets() const { return queues_.Broken(); }
  bool IsBroken(SocketHandle s) const { return queues_.IsBroken(s); }

  uint8_t NextFrameNumber() const { return frameNumber_; }
  SocketPort& Port() { return port_; }

 private:
  // The header's player id for a frame to `s`; false when a host has no
  // connection on it.
  bool HeaderId(SocketHandle s, bool useOwnId, uint16_t& id) const;
  // `gameState`: the bytes are one whole game state, which a newer one may
  // replace while it waits.
  int SendBytes(SocketHandle s, const uint8_t* bytes, size_t size, bool gameState = false);
  ReceiveStatus DispatchFrames(SocketHandle s, StreamBuffer& buffer, FrameDispatcher& dispatcher);

  SocketPort& port_;
  const uint16_t& ownPlayerId_;
  const ConnectionTable* hostTable_ = nullptr;
  uint8_t frameNumber_ = 0;
  int holds_ = 0;
  SendQueues queues_;
  std::unique_ptr<uint8_t[]> sendArea_;
  // The pieces of a divided message, kept between messages.
  std::vector<uint8_t> dividedArea_;
  // Frames that wrap round the end of a ring are put together here.
  std::unique_ptr<uint8_t[]> frameArea_;
};

}  // namespace bkm
