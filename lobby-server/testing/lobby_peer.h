// A game's side of the lobby protocol for tests and the benchmark: a blocking
// loopback TCP client, bound to a loopback address of its choice (so that
// peers of different addresses can be told apart), that sends and receives
// whole frames.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "game/net/catalog.h"
#include "game/net/frame.h"
#include "game/net/message_kind.h"

namespace bkm::lobby::testing {

struct Frame {
  uint16_t kind = 0;
  std::vector<uint8_t> body;
};

inline uint32_t Loopback(int last = 1) { return htonl(0x7F000000u | static_cast<uint32_t>(last)); }

class LobbyPeer {
 public:
  // Connects from 127.0.0.`from`; Connected() tells whether it could.
  explicit LobbyPeer(uint16_t port, int from = 1) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = Loopback(from);
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = Loopback(1);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
  }
  ~LobbyPeer() { Close(); }
  LobbyPeer(const LobbyPeer&) = delete;
  LobbyPeer& operator=(const LobbyPeer&) = delete;

  bool Connected() const { return connected_; }
  int Fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool SendBytes(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }
  bool Send(uint16_t kind, const Body& body = {}) {
    std::vector<uint8_t> frame(kFrameOverhead + body.size());
    BuildFrame(frame.data(), 0, kind, static_cast<uint16_t>(body.size()), body.data());
    return SendBytes(frame);
  }

  // The next whole frame, or nothing when none came in time or the lobby
  // closed the connection.
  std::optional<Frame> Next(int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (std::optional<Frame> f = TakeBuffered()) return f;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !Fill(static_cast<int>(left))) return std::nullopt;
    }
  }
  // The next frame of `kind`, skipping the others.
  std::optional<Frame> NextOf(uint16_t kind, int timeoutMs = 5000) {
    while (std::optional<Frame> f = Next(timeoutMs)) {
      if (f->kind == kind) return f;
    }
    return std::nullopt;
  }
  // True once the lobby has closed the connection.
  bool ClosedWithin(int timeoutMs) {
    while (Next(timeoutMs)) {
    }
    return closedByLobby_;
  }

  // The version, then the name: what a game does first.
  bool Identify(const std::string& name) {
    std::optional<Frame> version = Next();
    if (!version || version->kind != CK_VERSION || !IsSameVersion(version->body)) return false;
    Body body;
    BuildSendName(body, name, "");
    return Send(CK_SEND_NAME, body);
  }
  // A whole list: its entries (none for the empty list) and the counters after it.
  struct Listing {
    std::vector<LobbyRoomEntry> rooms;
    LobbyCounters counters;
    bool ok = false;
  };
  Listing RequestList() {
    Listing listing;
    if (!Send(CK_LOBBY_ROOM_LIST)) return listing;
    while (std::optional<Frame> f = Next()) {
      if (f->kind == CK_LOBBY_COUNTERS) {
        listing.ok = ReadLobbyCounters(f->body, listing.counters);
        return listing;
      }
      LobbyRoomEntry e;
      if (f->kind != CK_LOBBY_ROOM_LIST || !ReadLobbyRoomEntry(f->body, e)) return listing;
      if (e.roomId != kNoLobbyRoom || e.sequence != 0) listing.rooms.push_back(e);
    }
    return listing;
  }

 private:
  // Frames are taken from `at_` on; the taken bytes go when a read needs room.
  std::optional<Frame> TakeBuffered() {
    const size_t left = in_.size() - at_;
    if (left < kFrameOverhead) return std::nullopt;
    const uint8_t* frame = in_.data() + at_;
    const uint16_t length = GetU16(frame + 4);
    if (left < kFrameOverhead + length) return std::nullopt;
    Frame f{GetU16(frame + 2), std::vector<uint8_t>(frame + 6, frame + 6 + length)};
    at_ += kFrameOverhead + length;
    return f;
  }
  bool Fill(int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    uint8_t chunk[65536];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      closedByLobby_ = true;
      return false;
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<long>(at_));
    at_ = 0;
    in_.insert(in_.end(), chunk, chunk + n);
    return true;
  }

  int fd_ = -1;
  bool connected_ = false;
  bool closedByLobby_ = false;
  std::vector<uint8_t> in_;
  size_t at_ = 0;
};

// The lobby's answer to a registration, or nothing when none came in time.
inline std::optional<uint32_t> Verdict(LobbyPeer& peer, int timeoutMs = 5000) {
  std::optional<Frame> f = peer.NextOf(CK_LOBBY_REGISTER, timeoutMs);
  uint32_t verdict = 0;
  if (!f || !ReadLobbyVerdict(f->body, verdict)) return std::nullopt;
  return verdict;
}

// The lobby's answer to an entry request, or nothing when none came in time.
inline std::optional<LobbyEntryAnswer> EntryAnswer(LobbyPeer& peer, int timeoutMs = 5000) {
  std::optional<Frame> f = peer.NextOf(CK_LOBBY_ENTRY, timeoutMs);
  LobbyEntryAnswer answer;
  if (!f || !ReadLobbyEntryAnswer(f->body, answer)) return std::nullopt;
  return answer;
}

inline Body EntryBody(uint16_t room, const char* password) {
  Body b;
  BuildLobbyEntryRequest(b, room, password);
  return b;
}

inline Body StateBody(uint16_t players, uint32_t state) {
  Body b;
  BuildLobbyRoomState(b, players, state);
  return b;
}

}  // namespace bkm::lobby::testing
