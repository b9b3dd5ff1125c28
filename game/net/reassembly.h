// Divided messages: a body longer than one piece travels as CK_DIV frames of
// at most 800 data bytes, and the receiver puts it together again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bkm {

class ErrorLog;

constexpr size_t kPieceDataBytes = 800;
constexpr size_t kFirstPieceHead = 10;
constexpr size_t kContinuationHead = 4;
// Every divided message of the game (a game state of 20 tanks and a full
// shot table is 7,128 bytes) fits well inside this; a first piece that
// announces more is refused before anything is allocated.
constexpr uint32_t kMaxDividedBytes = 65536;

enum PieceFlags : uint8_t {
  kFirstPiece = 1,
  kContinuationPiece = 2,
  kLastPiece = 4,
};

class DividedMessageHandler {
 public:
  virtual ~DividedMessageHandler() = default;
  virtual void OnDividedMessage(uint16_t kind, std::span<const uint8_t> body) = 0;
};

// The one reassembly of a process (a client has one connection to its host).
// Its memory is kept between messages, so a steady stream of divided game
// states allocates nothing after the first.
class Reassembly {
 public:
  explicit Reassembly(ErrorLog& log) : log_(log) {}

  // One CK_DIV body as received. A piece too short for its own header and
  // data is dropped without a trace.
  void Accept(std::span<const uint8_t> piece, DividedMessageHandler& handler);

  // Throws away a message in progress (a new connection begins).
  void Reset() { Free(); }

  // Whether a message is in progress (the ReassemblyBlock exists).
  bool InProgress() const { return active_; }
  uint16_t Kind() const { return kind_; }
  uint8_t FrameNumber() const { return frameNumber_; }
  uint32_t Total() const { return total_; }
  uint32_t Received() const { return received_; }

 private:
  bool Start(std::span<const uint8_t> piece);
  void Free() { active_ = false; }

  ErrorLog& log_;
  bool active_ = false;
  uint16_t kind_ = 0;
  uint8_t frameNumber_ = 0;
  uint32_t total_ = 0;
  uint32_t received_ = 0;
  std::vector<uint8_t> data_;
};

}  // namespace bkm
