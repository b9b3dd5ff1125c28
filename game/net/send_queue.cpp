#include "game/net/send_queue.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace bkm {

namespace {

// The first storage of a queue: a few ordinary frames.
constexpr size_t kFirstCapacity = 4096;
static_assert(std::has_single_bit(SendQueues::kMaxQueuedBytes), "rings double up to the bound exactly");

}  // namespace

SendQueues::Pending* SendQueues::Find(SocketHandle s) {
  for (auto& p : pending_)
    if (p.socket == s) return &p;
  return nullptr;
}

const SendQueues::Pending* SendQueues::Find(SocketHandle s) const {
  return const_cast<SendQueues*>(this)->Find(s);
}

SendQueues::Pending& SendQueues::Add(SocketHandle s) {
  Pending& p = pending_.emplace_back();
  p.socket = s;
  return p;
}

size_t SendQueues::QueuedBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->size : 0;
}

size_t SendQueues::HeldBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->capacity : 0;
}

// The waiting bytes move to the front of a larger ring.
void SendQueues::Grow(Pending& p, size_t needed) {
  const size_t capacity = std::max(kFirstCapacity, std::bit_ceil(needed));
  auto ring = std::make_unique<uint8_t[]>(capacity);
  const size_t first = std::min(p.size, p.capacity - p.head);
  if (p.size != 0) {
    std::memcpy(ring.get(), p.ring.get() + p.head, first);
    std::memcpy(ring.get() + first, p.ring.get(), p.size - first);
  }
  p.ring = std::move(ring);
  p.capacity = capacity;
  p.head = 0;
}

bool SendQueues::Append(SocketHandle s, const uint8_t* data, size_t size) {
  Pending* p = Find(s);
  if (p != nullptr && p->overBound) return false;
  const size_t queued = p ? p->size : 0;
  if (queued + size > kMaxQueuedBytes) {
    if (p == nullptr) p = &Add(s);
    p->overBound = true;
    return false;
  }
  if (size == 0) return true;
  if (p == nullptr) p = &Add(s);
  if (p->size + size > p->capacity) Grow(*p, p->size + size);
  const size_t tail = (p->head + p->size) % p->capacity;
  const size_t first = std::min(size, p->capacity - tail);
  std::memcpy(p->ring.get() + tail, data, first);
  std::memcpy(p->ring.get(), data + first, size - first);
  p->size += size;
  return true;
}

void SendQueues::Drain(SocketPort& port, SocketHandle s) {
  Pending* p = Find(s);
  if (p == nullptr) return;
  // The socket is asked until it would block: only a refused send arms the
  // next write event.
  while (p->size != 0) {
    const size_t run = std::min(p->size, p->capacity - p->head);
    const int n = port.Send(s, p->ring.get() + p->head, run);
    if (n <= 0) {
      if (n < 0 && port.LastError() != kWouldBlock) Forget(s);
      return;
    }
    p->head = (p->head + static_cast<size_t>(n)) % p->capacity;
    p->size -= static_cast<size_t>(n);
  }
  if (!p->overBound) {
    Forget(s);
    return;
  }
  p->ring.reset();
  p->capacity = p->head = 0;
}

void SendQueues::Forget(SocketHandle s) {
  std::erase_if(pending_, [s](const Pending& p) { return p.socket == s; });
}

std::vector<SocketHandle> SendQueues::OverBound() const {
  std::vector<SocketHandle> sockets;
  for (const Pending& p : pending_)
    if (p.overBound) sockets.push_back(p.socket);
  return sockets;
}

}  // namespace bkm
