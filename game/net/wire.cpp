#include "game/net/wire.h"

#include <algorithm>
#include <cstring>

#include "common/bytes.h"
#include "game/net/connection_table.h"
#include "game/net/message_kind.h"
#include "game/net/reassembly.h"
#include "game/net/stream_buffer.h"

namespace bkm {

Wire::Wire(SocketPort& port, const uint16_t& ownPlayerId)
    : port_(port),
      ownPlayerId_(ownPlayerId),
      sendArea_(new uint8_t[kMaxFrameBytes]),
      frameArea_(new uint8_t[kMaxFrameBytes]) {}

bool Wire::HeaderId(SocketHandle s, bool useOwnId, uint16_t& id) const {
  id = ownPlayerId_;
  if (hostTable_ == nullptr || useOwnId) return true;
  const Connection* c = hostTable_->FindConnectionBySocket(s);
  if (c == nullptr) return false;
  id = c->playerId;
  return true;
}

int Wire::SendFrame(SocketHandle s, uint16_t kind, uint32_t length, const void* body,
                    bool useOwnId) {
  uint16_t playerId = 0;
  if (!HeaderId(s, useOwnId, playerId)) return -1;
  auto cut = static_cast<uint16_t>(length);
  // A cut length above the scratch area would not fit a receive buffer either.
  if (cut > kMaxBodyBytes) return -1;
  size_t size = BuildFrame(sendArea_.get(), playerId, kind, cut, body);
  const int result = SendBytes(s, sendArea_.get(), size);
  // The game state before a battle's end carries the ranks of its result.
  if (kind == CK_GAME_END) queues_.KeepWaitingGameState(s);
  return result;
}

int Wire::SendBytes(SocketHandle s, const uint8_t* bytes, size_t size, bool gameState) {
  if (queues_.IsBroken(s)) return -1;
  // Behind a waiting frame every frame waits its turn; while held, all do.
  if (holds_ == 0 && !queues_.Has(s)) {
    const int sent = port_.Send(s, bytes, size);
    if (sent < 0 && port_.LastError() != kWouldBlock) {
      queues_.MarkBroken(s);
      return -1;
    }
    const size_t taken = sent < 0 ? 0 : static_cast<size_t>(sent);
    if (taken == size) return 0;
    // A refused send arms the write event; a short one does not, so the
    // rest is offered at once, which either goes or arms it.
    const bool queued = taken == 0 && gameState ? queues_.AppendGameState(s, bytes, size)
                                                : queues_.Append(s, bytes + taken, size - taken);
    if (taken != 0) queues_.Drain(port_, s);
    return queued ? 0 : -1;
  }
  const bool queued = gameState ? queues_.AppendGameState(s, bytes, size) : queues_.Append(s, bytes, size);
  return queued ? 0 : -1;
}

void Wire::Release() {
  if (holds_ == 0 || --holds_ != 0) return;
  queues_.DrainAll(port_);
}

// Every piece is built first and the whole message handed to the socket in
// one send call: the bytes on the wire are those of one SendFrame per piece,
// at a fifth of the calls for a full room's game state.
int Wire::SendDivided(SocketHandle s, uint16_t kind, uint32_t length, const void* body,
                      bool useOwnId) {
  const auto* data = static_cast<const uint8_t*>(body);
  uint8_t number = frameNumber_++;
  uint16_t playerId = 0;
  if (!HeaderId(s, useOwnId, playerId)) return -1;
  const uint32_t pieces = length == 0 ? 1 : (length + kPieceDataBytes - 1) / kPieceDataBytes;
  dividedArea_.resize(size_t{length} + kFirstPieceHead + (pieces - 1) * kContinuationHead +
                      size_t{pieces} * kFrameOverhead);
  uint8_t* out = dividedArea_.data();
  uint8_t piece[kFirstPieceHead + kPieceDataBytes];

  uint32_t n = std::min<uint32_t>(length, kPieceDataBytes);
  piece[0] = number;
  piece[1] = length > kPieceDataBytes ? kFirstPiece : kFirstPiece | kLastPiece;
  PutU16(piece + 2, kind);
  PutU32(piece + 4, length);
  PutU16(piece + 8, static_cast<uint16_t>(n));
  if (n != 0) std::memcpy(piece + kFirstPieceHead, data, n);
  out += BuildFrame(out, playerId, CK_DIV, static_cast<uint16_t>(kFirstPieceHead + n), piece);

  for (uint32_t at = n; at < length; at += n) {
    uint32_t left = length - at;
    n = std::min<uint32_t>(left, kPieceDataBytes);
    piece[0] = number;
    piece[1] = left <= kPieceDataBytes ? kContinuationPiece | kLastPiece : kContinuationPiece;
    PutU16(piece + 2, static_cast<uint16_t>(n));
    std::memcpy(piece + kContinuationHead, data + at, n);
    out += BuildFrame(out, playerId, CK_DIV, static_cast<uint16_t>(kContinuationHead + n), piece);
  }
  return SendBytes(s, dividedArea_.data(), static_cast<size_t>(out - dividedArea_.data()), kind == CK_GAME_STATE);
}

int Wire::Acknowledge(SocketHandle, uint16_t) { return 0; }

ReceiveStatus Wire::ReceiveFrames(SocketHandle s, StreamBuffer& buffer,
                                  FrameDispatcher& dispatcher) {
  // One receive, straight into the ring. Where the free space wraps round the
  // storage end, the part before the end is taken now and the rest at the
  // next read event, which the socket reports while bytes are waiting. The
  // ring never stays full after a pass: a full ring holds a whole frame at its
  // front, which the pass takes.
  uint32_t room = 0;
  uint8_t* area = buffer.ContiguousFree(room);
  if (room == 0) return ReceiveStatus::kReceiveFailed;
  int got = port_.Receive(s, area, room);
  if (got <= 0) return ReceiveStatus::kReceiveFailed;
  buffer.CommitWrite(static_cast<uint32_t>(got));
  return DispatchFrames(s, buffer, dispatcher);
}

ReceiveStatus Wire::DispatchFrames(SocketHandle s, StreamBuffer& buffer,
                                   FrameDispatcher& dispatcher) {
  uint8_t* frame = frameArea_.get();
  for (;;) {
    FrameView view;
    int r = TakeFrame(buffer, frame, view);
    if (r != kFrameExtracted)
      return r == kFrameTooLong ? ReceiveStatus::kFrameTooLong : ReceiveStatus::kDone;
    DispatchResult result = (view.kind & kAcknowledgementFlag)
                                ? dispatcher.OnAcknowledgement(s, view)
                                : dispatcher.OnFrame(s, view);
    if (result == DispatchResult::kConnectionClosed) return ReceiveStatus::kConnectionClosed;
  }
}

}  // namespace bkm
