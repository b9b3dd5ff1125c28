#include "game/net/send_queue.h"

#include <algorithm>

namespace bkm {

SendQueues::Pending* SendQueues::Find(SocketHandle s) {
  for (auto& p : pending_)
    if (p.socket == s) return &p;
  return nullptr;
}

const SendQueues::Pending* SendQueues::Find(SocketHandle s) const {
  return const_cast<SendQueues*>(this)->Find(s);
}

size_t SendQueues::QueuedBytes(SocketHandle s) const {
  const Pending* p = Find(s);
  return p ? p->bytes.size() - p->sent : 0;
}

bool SendQueues::Append(SocketHandle s, const uint8_t* data, size_t size) {
  Pending* p = Find(s);
  if (QueuedBytes(s) + size > kMaxQueuedBytes) return false;
  if (p == nullptr) p = &pending_.emplace_back(Pending{s, {}, 0});
  p->bytes.insert(p->bytes.end(), data, data + size);
  return true;
}

void SendQueues::Drain(SocketPort& port, SocketHandle s) {
  Pending* p = Find(s);
  while (p != nullptr && p->sent < p->bytes.size()) {
    int n = port.Send(s, p->bytes.data() + p->sent, p->bytes.size() - p->sent);
    if (n <= 0) {
      if (n < 0 && port.LastError() != kWouldBlock) Forget(s);
      return;
    }
    p->sent += static_cast<size_t>(n);
  }
  if (p != nullptr) Forget(s);
}

void SendQueues::Forget(SocketHandle s) {
  std::erase_if(pending_, [s](const Pending& p) { return p.socket == s; });
}

}  // namespace bkm
