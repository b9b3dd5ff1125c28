#include "tools/bot/polled_sockets.h"

#include <vector>

#include "tools/bot/platform.h"

namespace bkm::bot {

bool PolledSockets::Fail() {
  lastError_ = LastSocketError();
  return false;
}

SocketHandle PolledSockets::CreateTcp() {
  SocketHandle s = OpenTcp();
  if (s == kNoSocket) Fail();
  return s;
}

bool PolledSockets::Connect(SocketHandle s, const SocketAddress& remote) {
  if (!ConnectTcp(s, remote)) return Fail();
  watched_[s].connecting = true;
  return true;
}

int PolledSockets::Send(SocketHandle s, const void* data, size_t size) {
  const int n = SendBytes(s, data, size);
  auto it = watched_.find(s);
  if (n < 0) {
    Fail();
    if (lastError_ == kWouldBlock && it != watched_.end()) it->second.writeArmed = true;
    return -1;
  }
  if (static_cast<size_t>(n) < size && it != watched_.end()) it->second.writeArmed = true;
  if (traffic_ && n > 0) traffic_(s, true, static_cast<const uint8_t*>(data), static_cast<size_t>(n));
  return n;
}

int PolledSockets::Receive(SocketHandle s, void* data, size_t size) {
  const int n = ReceiveBytes(s, data, size);
  if (n < 0) {
    Fail();
    return -1;
  }
  if (auto it = watched_.find(s); it != watched_.end()) it->second.received += static_cast<uint64_t>(n);
  if (traffic_ && n > 0) traffic_(s, false, static_cast<const uint8_t*>(data), static_cast<size_t>(n));
  return n;
}

bool PolledSockets::Shutdown(SocketHandle s) { return ShutdownTcp(s) || Fail(); }

void PolledSockets::Close(SocketHandle s) {
  watched_.erase(s);
  CloseTcp(s);
}

bool PolledSockets::SetNoDelay(SocketHandle s) { return SetTcpNoDelay(s) || Fail(); }

bool PolledSockets::RequestEvents(SocketHandle s, uint32_t events) {
  if (!SetNonBlocking(s)) return Fail();
  Watch& w = watched_[s];
  w.events = events;
  return true;
}

uint64_t PolledSockets::BytesReceived(SocketHandle s) const {
  auto it = watched_.find(s);
  return it == watched_.end() ? 0 : it->second.received;
}

void PolledSockets::Report(SocketHandle s, uint16_t event, uint16_t error) {
  auto it = watched_.find(s);
  if (it != watched_.end() && (it->second.events & event) && handler_) handler_(s, event, error);
}

void PolledSockets::PollOnce(int timeoutMs) {
  std::vector<Readiness> ready;
  for (const auto& [s, w] : watched_)
    if (w.events != 0 && !w.closed) ready.push_back({s, w.connecting || w.writeArmed});
  if (!WaitForSockets(ready, timeoutMs)) return;
  for (const Readiness& r : ready) ReportReady(r.socket, r.readable, r.writable, r.failed);
}

void PolledSockets::ReportReady(SocketHandle s, bool readable, bool writable, bool failed) {
  // A handler may have closed this socket (or others) meanwhile.
  auto it = watched_.find(s);
  if (it == watched_.end()) return;
  Watch& w = it->second;
  if (w.connecting) {
    if (!writable && !failed) return;
    w.connecting = false;
    const int error = failed ? ConnectError(s) : 0;
    Report(s, kSocketConnect, static_cast<uint16_t>(error != 0 ? error : (failed ? kConnectionRefused : 0)));
    return;
  }
  if (readable || failed) {
    if (readable && HasBytesWaiting(s)) {
      Report(s, kSocketRead);
    } else {
      w.closed = true;
      Report(s, kSocketClose);
      return;
    }
  }
  it = watched_.find(s);
  if (it != watched_.end() && writable && it->second.writeArmed) {
    it->second.writeArmed = false;
    Report(s, kSocketWrite);
  }
}

}  // namespace bkm::bot
