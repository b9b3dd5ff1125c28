// bkm-peer: a native peer of the room protocol for end-to-end scenarios, as a
// client of a game that hosts or as the host of a game that joins. It speaks
// byte for byte what its script says: one command a line on standard input,
// one answer a line on standard output.
//
//   listen PORT              host role: listen on PORT           -> ok | error TEXT
//   accept MS                wait for the game to connect        -> ok | timeout
//   connect ADDRESS PORT MS  client role: connect to the game    -> ok | error TEXT
//   send ID KIND HEX         one frame with this header id       -> ok | failed
//   divided ID KIND HEX      the body as CK_DIV pieces           -> ok | failed
//   next MS                  the next thing that came            -> EVENT | timeout
//   expect KIND MS           the next frame of KIND, skipping    -> EVENT | timeout | closed
//                            others (KIND 5: a whole divided game state)
//   count KIND MS            frames of KIND within MS            -> count N
//   close                    closes the connection               -> ok
//   quit
//
// EVENT is "frame ID KIND HEX" for a frame, "divided KIND HEX" for a whole
// divided message (its pieces come as frames of kind 14 as well), or
// "closed" when the game closed the connection.
#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/error_log.h"
#include "game/net/host_lookup.h"
#include "game/net/message_kind.h"
#include "game/net/reassembly.h"
#include "game/net/stream_buffer.h"
#include "game/net/testing/posix_socket_port.h"
#include "game/net/wire.h"

namespace bkm {
namespace {

using Clock = std::chrono::steady_clock;

std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

bool FromHex(const std::string& text, std::vector<uint8_t>& out) {
  if (text == "-") return true;  // an empty body
  if (text.size() % 2 != 0) return false;
  auto nibble = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

class SilentLog : public ErrorLog {
 public:
  void LogError(const char* text) override { std::fprintf(stderr, "bkm-peer: %s\n", text); }
};

struct Event {
  enum Kind { kFrame, kDivided, kClosed } what;
  uint16_t playerId = 0;
  uint16_t kind = 0;
  std::vector<uint8_t> body;

  std::string Text() const {
    if (what == kClosed) return "closed";
    if (what == kDivided) return "divided " + std::to_string(kind) + " " + (body.empty() ? "-" : Hex(body));
    return "frame " + std::to_string(playerId) + " " + std::to_string(kind) + " " + (body.empty() ? "-" : Hex(body));
  }
};

class Peer : public FrameDispatcher, public DividedMessageHandler {
 public:
  Peer() : wire_(sockets_, headerId_), reassembly_(log_) {
    sockets_.SetEventHandler([this](SocketHandle s, uint16_t e, uint16_t err) { OnEvent(s, e, err); });
  }

  std::string Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "listen") return Listen(in);
    if (command == "accept") return Accept(in);
    if (command == "connect") return Connect(in);
    if (command == "send" || command == "divided") return Send(in, command == "divided");
    if (command == "next") return Next(in);
    if (command == "expect") return Expect(in);
    if (command == "count") return Count(in);
    if (command == "close") {
      CloseConnection();
      return "ok";
    }
    return "error unknown command";
  }

  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    events_.push_back({Event::kFrame, f.playerId, f.kind, {f.body.begin(), f.body.end()}});
    if (f.kind == CK_DIV) reassembly_.Accept(f.body, *this);
    return DispatchResult::kKeepReading;
  }
  void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) override {
    events_.push_back({Event::kDivided, 0, kind, {body.begin(), body.end()}});
  }

 private:
  void OnEvent(SocketHandle s, uint16_t event, uint16_t error) {
    if (s == listener_ && event == kSocketAccept) {
      SocketHandle c = sockets_.Accept(listener_, nullptr);
      if (c == kNoSocket) return;
      if (connection_ != kNoSocket) {  // one game at a time
        sockets_.Close(c);
        return;
      }
      sockets_.SetNoDelay(c);
      sockets_.RequestEvents(c, kSocketRead | kSocketWrite | kSocketClose);
      connection_ = c;
      buffer_.Allocate();
      return;
    }
    if (s != connection_) return;
    switch (event) {
      case kSocketConnect: connectError_ = error; connected_ = true; break;
      case kSocketRead: wire_.ReceiveFrames(s, buffer_, *this); break;
      case kSocketWrite: wire_.OnWritable(s); break;
      case kSocketClose:
        events_.push_back({Event::kClosed, 0, 0, {}});
        CloseConnection();
        break;
      default: break;
    }
  }

  void CloseConnection() {
    if (connection_ == kNoSocket) return;
    sockets_.Close(connection_);
    wire_.ForgetSocket(connection_);
    connection_ = kNoSocket;
  }

  // Runs the socket events until `done` or the time is up.
  template <typename Done>
  bool PumpUntil(int ms, Done done) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (Clock::now() >= deadline) return false;
      sockets_.PollOnce(5);
    }
    return true;
  }

  std::string Listen(std::istringstream& in) {
    int port = 0;
    in >> port;
    listener_ = sockets_.CreateTcp();
    if (listener_ == kNoSocket || !sockets_.AllowQuickRebind(listener_) ||
        !sockets_.Bind(listener_, SocketAddress{0, static_cast<uint16_t>(port)}) || !sockets_.Listen(listener_, 5) ||
        !sockets_.RequestEvents(listener_, kSocketAccept))
      return "error " + std::to_string(sockets_.LastError());
    return "ok";
  }

  std::string Accept(std::istringstream& in) {
    int ms = 0;
    in >> ms;
    return PumpUntil(ms, [this] { return connection_ != kNoSocket; }) ? "ok" : "timeout";
  }

  std::string Connect(std::istringstream& in) {
    std::string address;
    int port = 0, ms = 0;
    in >> address >> port >> ms;
    const std::optional<uint32_t> a = ParseDottedAddress(address);
    if (!a) return "error address";
    SocketHandle s = sockets_.CreateTcp();
    connected_ = false;
    if (s == kNoSocket || !sockets_.SetNoDelay(s) ||
        !sockets_.RequestEvents(s, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose) ||
        !sockets_.Connect(s, SocketAddress{*a, static_cast<uint16_t>(port)}))
      return "error " + std::to_string(sockets_.LastError());
    connection_ = s;
    buffer_.Allocate();
    if (!PumpUntil(ms, [this] { return connected_; })) return "error timeout";
    if (connectError_ != 0) {
      CloseConnection();
      return "error " + std::to_string(connectError_);
    }
    return "ok";
  }

  std::string Send(std::istringstream& in, bool divided) {
    unsigned id = 0, kind = 0;
    std::string hex;
    in >> id >> kind >> hex;
    std::vector<uint8_t> body;
    if (!FromHex(hex, body)) return "error body";
    headerId_ = static_cast<uint16_t>(id);
    const auto size = static_cast<uint32_t>(body.size());
    const int r = divided ? wire_.SendDivided(connection_, static_cast<uint16_t>(kind), size, body.data())
                          : wire_.SendFrame(connection_, static_cast<uint16_t>(kind), size, body.data());
    return r == 0 ? "ok" : "failed";
  }

  std::string Next(std::istringstream& in) {
    int ms = 0;
    in >> ms;
    if (!PumpUntil(ms, [this] { return !events_.empty(); })) return "timeout";
    Event e = std::move(events_.front());
    events_.pop_front();
    return e.Text();
  }

  std::string Expect(std::istringstream& in) {
    unsigned kind = 0;
    int ms = 0;
    in >> kind >> ms;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      while (!events_.empty()) {
        Event e = std::move(events_.front());
        events_.pop_front();
        const bool wanted = e.what == Event::kClosed ||
                            (e.kind == kind && (e.what == Event::kDivided) == (kind == CK_GAME_STATE));
        if (wanted) return e.Text();
      }
      if (Clock::now() >= deadline) return "timeout";
      sockets_.PollOnce(5);
    }
  }

  std::string Count(std::istringstream& in) {
    unsigned kind = 0;
    int ms = 0;
    in >> kind >> ms;
    events_.clear();
    PumpUntil(ms, [] { return false; });
    int n = 0;
    for (const Event& e : events_) n += e.what == Event::kFrame && e.kind == kind;
    events_.clear();
    return "count " + std::to_string(n);
  }

  testing::PosixSocketPort sockets_;
  uint16_t headerId_ = 0;
  Wire wire_;
  SilentLog log_;
  Reassembly reassembly_;
  StreamBuffer buffer_;
  SocketHandle listener_ = kNoSocket;
  SocketHandle connection_ = kNoSocket;
  bool connected_ = false;
  uint16_t connectError_ = 0;
  std::deque<Event> events_;
};

}  // namespace
}  // namespace bkm

int main() {
  bkm::Peer peer;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (line.empty()) continue;
    std::cout << peer.Run(line) << std::endl;
  }
  return 0;
}
