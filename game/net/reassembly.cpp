#include "game/net/reassembly.h"

#include <cstring>

#include "common/bytes.h"
#include "game/base/error_log.h"

namespace bkm {

namespace {

// The piece's data, or nothing when its length field disagrees with the bytes
// that came.
bool PieceData(std::span<const uint8_t> piece, size_t head, std::span<const uint8_t>& data) {
  if (piece.size() < head) return false;
  uint16_t n = GetU16(piece.data() + head - 2);
  if (piece.size() - head != n) return false;
  data = piece.subspan(head, n);
  return true;
}

}  // namespace

bool Reassembly::Start(std::span<const uint8_t> piece) {
  Free();
  if (piece.size() < kFirstPieceHead) return false;
  uint32_t total = GetU32(piece.data() + 4);
  if (total > kMaxDividedBytes) {
    log_.LogError("[CK_DIV]受信サイズエラー");
    return false;
  }
  kind_ = GetU16(piece.data() + 2);
  frameNumber_ = piece[0];
  total_ = total;
  received_ = 0;
  if (data_.size() < total) data_.resize(total);
  active_ = true;
  return true;
}

void Reassembly::Accept(std::span<const uint8_t> piece, DividedMessageHandler& handler) {
  if (piece.size() < 2) return;
  uint8_t flags = piece[1];
  std::span<const uint8_t> data;
  if (flags & kFirstPiece) {
    if (!PieceData(piece, kFirstPieceHead, data) || !Start(piece)) return;
  } else {
    if (!active_) return;
    if (piece[0] != frameNumber_) {
      log_.LogError("[CK_DIV]フレーム番号不一致");
      return;
    }
    if (!PieceData(piece, kContinuationHead, data)) return;
  }
  if (data.size() > total_ - received_) {
    log_.LogError("[CK_DIV]受信サイズエラー");
    Free();
    return;
  }
  if (!data.empty()) std::memcpy(data_.data() + received_, data.data(), data.size());
  received_ += static_cast<uint32_t>(data.size());
  if (!(flags & kLastPiece)) return;
  if (received_ != total_) {
    log_.LogError("[CK_DIV]受信サイズエラー2");
    Free();
    return;
  }
  Free();
  handler.OnDividedMessage(kind_, std::span<const uint8_t>(data_.data(), total_));
}

}  // namespace bkm
