#include "game/net/send_queue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bkm {

namespace {

// A queue keeps this much storage when it runs empty, for the next tick's
// frames; more is released.
constexpr size_t kKeptCapacity = 64 * 1024;
static_assert(std::has_single_bit(SendQueues::kMaxQueuedBytes), "storage doubles up to the bound exactly");

}  // namespace

SendQueues::Pending* SendQueues::Find(SocketHandle s) {
  for (auto& p : pending_)
    if (p.socket == s) return &p;
  return nullptr;
}

const SendQueues::Pending* SendQueues::Find(SocketHandle s) const {
  return const_cast<SendQueues*>(this)->Find(s);
}

SendQueues::Pending& SendQueues::Get(SocketHandle s) {
  if (Pending* p = Find(s)) return *p;
  Pending& p = pending_.emplace_back();
  p.socket = s;
  return p;
}

size_t SendQueues::QueuedBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->bytes.size() - p->head : 0;
}

size_t SendQueues::HeldBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->bytes.capacity() : 0;
}

uint64_t SendQueues::TakenBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->taken : 0;
}

bool SendQueues::MakeRoom(Pending& p, size_t size) {
  const size_t waiting = p.bytes.size() - p.head;
  if (waiting + size > kMaxQueuedBytes) return false;
  if (p.bytes.size() + size <= p.bytes.capacity()) return true;
  // The bytes already taken make room first; then the storage doubles, never
  // past the bound.
  if (p.head != 0) {
    p.bytes.erase(p.bytes.begin(), p.bytes.begin() + static_cast<std::ptrdiff_t>(p.head));
    if (p.stateAt != kNone) p.stateAt -= p.head;
    p.head = 0;
  }
  if (p.bytes.size() + size > p.bytes.capacity()) p.bytes.reserve(std::bit_ceil(p.bytes.size() + size));
  return true;
}

void SendQueues::Push(Pending& p, const uint8_t* data, size_t size) {
  p.bytes.insert(p.bytes.end(), data, data + size);
}

bool SendQueues::Append(SocketHandle s, const uint8_t* data, size_t size) {
  Pending& p = Get(s);
  if (p.broken) return false;
  if (!MakeRoom(p, size)) {
    MarkBroken(s);
    return false;
  }
  Push(p, data, size);
  return true;
}

bool SendQueues::AppendGameState(SocketHandle s, const uint8_t* data, size_t size) {
  Pending& p = Get(s);
  if (p.broken) return false;
  if (p.stateAt != kNone && p.stateAt >= p.head) {
    const auto at = p.bytes.begin() + static_cast<std::ptrdiff_t>(p.stateAt);
    p.bytes.erase(at, at + static_cast<std::ptrdiff_t>(p.stateSize));
  }
  p.stateAt = kNone;
  if (!MakeRoom(p, size)) {
    MarkBroken(s);
    return false;
  }
  p.stateAt = p.bytes.size();
  p.stateSize = size;
  Push(p, data, size);
  return true;
}

void SendQueues::KeepWaitingGameState(SocketHandle s) {
  if (Pending* p = Find(s)) p->stateAt = kNone;
}

void SendQueues::Drain(SocketPort& port, SocketHandle s) {
  Pending* p = Find(s);
  if (p == nullptr || p->broken) return;
  // The socket is asked until it would block: only a refused send arms the
  // next write event (a short one does not).
  while (p->head != p->bytes.size()) {
    const int n = port.Send(s, p->bytes.data() + p->head, p->bytes.size() - p->head);
    if (n <= 0) {
      if (n < 0 && port.LastError() != kWouldBlock) MarkBroken(s);
      return;
    }
    p->head += static_cast<size_t>(n);
    p->taken += static_cast<uint64_t>(n);
    // A game state of which a byte went out can no longer be taken back.
    if (p->stateAt != kNone && p->stateAt < p->head) p->stateAt = kNone;
  }
  p->bytes.clear();
  p->head = 0;
  p->stateAt = kNone;
  if (p->bytes.capacity() > kKeptCapacity) std::vector<uint8_t>().swap(p->bytes);
}

void SendQueues::DrainAll(SocketPort& port) {
  // A failing socket is only marked, so the list stays as it is.
  for (size_t i = 0; i < pending_.size(); ++i) Drain(port, pending_[i].socket);
}

void SendQueues::MarkBroken(SocketHandle s) {
  Pending& p = Get(s);
  p.broken = true;
  // Nothing more goes to it: its storage is released now.
  std::vector<uint8_t>().swap(p.bytes);
  p.head = 0;
  p.stateAt = kNone;
}

bool SendQueues::IsBroken(SocketHandle s) const {
  const Pending* p = Find(s);
  return p != nullptr && p->broken;
}

std::vector<SocketHandle> SendQueues::Broken() const {
  std::vector<SocketHandle> sockets;
  for (const Pending& p : pending_)
    if (p.broken) sockets.push_back(p.socket);
  return sockets;
}

void SendQueues::Forget(SocketHandle s) {
  std::erase_if(pending_, [s](const Pending& p) { return p.socket == s; });
}

}  // namespace bkm
