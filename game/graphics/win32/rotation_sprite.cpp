#include "game/graphics/win32/rotation_sprite.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/picture_rules.h"
#include "common/win32/gdi_owners.h"

namespace bkm {

namespace {

// Within the longest side a picture may have, every size of a turned frame
// (a side times 1024 in fixed point, three bytes a pixel) stays in 32 bits.
static_assert(int64_t{kMaxPictureSide} * 2 * kFixedOne < INT32_MAX);
static_assert(int64_t{kMaxPictureSide} * 2 * DibStride(kMaxPictureSide * 2) < INT32_MAX);

constexpr size_t kTurns = 360;
// Well below the size from which the heaps of Windows and of Wine take a
// block straight from the system.
constexpr size_t kRoomPieceBytes = 256 << 10;

uint8_t* AllocBlock(size_t bytes) { return static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, bytes)); }
void FreeBlock(uint8_t* block) {
  if (block != nullptr) GlobalFree(block);
}

// A frame of `width` x `height` whose block holds the part `rect`, with the
// header of a 24-bit bottom-up block of the part's size.
TurnedBlock EmptyFrame(int32_t width, int32_t height, const BlockRect& rect) {
  TurnedBlock f{};
  f.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  f.info.bmiHeader.biWidth = rect.width;
  f.info.bmiHeader.biHeight = rect.height;
  f.info.bmiHeader.biPlanes = 1;
  f.info.bmiHeader.biBitCount = 24;
  f.info.bmiHeader.biCompression = BI_RGB;
  f.stride = DibStride(rect.width);
  f.frameWidth = width;
  f.frameHeight = height;
  f.rect = rect;
  return f;
}

size_t BlockBytes(const TurnedBlock& f) { return f.rect.Empty() ? 0 : static_cast<size_t>(f.stride) * f.rect.height; }

SIZE SizeOf(HBITMAP bitmap) {
  BITMAP b{};
  GetObjectW(bitmap, sizeof b, &b);
  return {b.bmWidth, b.bmHeight};
}

}  // namespace

// --- TurnedBlocks ------------------------------------------------------------

bool TurnedBlocks::ReadFrameZero(HDC dc, HBITMAP bitmap, int32_t width, int32_t height) {
  Recycle();
  TurnedBlock whole = EmptyFrame(width, height, {0, 0, width, height});
  scratch_.assign(BlockBytes(whole), transparent_);
  // The result is not looked at: a bitmap that cannot be read leaves the
  // frame transparent.
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), scratch_.data(), reinterpret_cast<BITMAPINFO*>(&whole.info),
            DIB_RGB_COLORS);
  return AppendTrimmed(width, height);
}

// An empty part needs no block.
bool TurnedBlocks::Allocate(TurnedBlock& f) {
  const size_t bytes = BlockBytes(f);
  if (bytes == 0) return true;
  for (; room_ < rooms_.size(); ++room_) {
    Room& r = rooms_[room_];
    if (r.size - r.used < bytes) continue;
    f.bits = r.bytes + r.used;
    r.used += bytes;
    return true;
  }
  f.bits = AllocBlock(bytes);
  f.ownsBits = true;
  return f.bits != nullptr;
}

BlockRect TurnedBlocks::TurnedFramePart(int32_t angle, FrameSize& size) const {
  const TurnedBlock& zero = frames_[0];
  size = TurnedFrameSize(zero.frameWidth, zero.frameHeight, angle);
  // Found while the room was reserved, or now.
  if (static_cast<size_t>(angle) < plannedParts_.size()) return plannedParts_[angle];
  if (zero.bits == nullptr) return {};
  return TurnedOpaquePart(size.width, size.height, 360 - angle, zero.bits, zero.rect, zero.frameWidth,
                          zero.frameHeight, zero.stride, transparent_);
}

bool TurnedBlocks::ReserveTurns() {
  if (frames_.size() != 1) return false;
  frames_.reserve(kTurns);
  plannedParts_.assign(1, BlockRect{});  // frame 0's own is its rect
  // Frames 1-89 hold what frame 0's part turns into; each later frame holds
  // the quarter turn of the part of the frame 90 degrees before.
  std::vector<TurnedBlock> parts(kTurns);
  parts[0] = frames_[0];
  std::vector<size_t> pieces{0};
  size_t largest = 0;
  for (int32_t a = 1; a < static_cast<int32_t>(kTurns); ++a) {
    if (a < 90) {
      FrameSize size{};
      const BlockRect part = TurnedFramePart(a, size);
      parts[a] = EmptyFrame(size.width, size.height, part);
      plannedParts_.push_back(part);
    } else {
      const TurnedBlock& q = parts[a - 90];
      parts[a] = EmptyFrame(q.frameHeight, q.frameWidth, QuarterTurnedRect(q.rect, q.frameHeight));
    }
    const size_t bytes = BlockBytes(parts[a]);
    if (pieces.back() != 0 && pieces.back() + bytes > kRoomPieceBytes) pieces.push_back(0);
    pieces.back() += bytes;
    largest = std::max(largest, bytes);
  }
  if (pieces.back() == 0) pieces.pop_back();
  if (SpareRoomFits(pieces, largest)) return true;
  FreeRooms();
  for (size_t size : pieces) {
    uint8_t* bytes = AllocBlock(size);
    if (bytes == nullptr) {
      DropFrom(1);
      return false;
    }
    rooms_.push_back({bytes, size, 0});
  }
  return true;
}

bool TurnedBlocks::AppendTrimmed(int32_t width, int32_t height) {
  const int32_t stride = DibStride(width);
  TurnedBlock f = EmptyFrame(width, height, OpaqueBounds(scratch_.data(), width, height, stride, transparent_));
  if (!Allocate(f)) return false;
  if (f.bits != nullptr) CopyBlockPart(f.bits, f.stride, scratch_.data(), stride, f.rect);
  frames_.push_back(f);
  return true;
}

bool TurnedBlocks::AddTurned(int32_t angle) {
  if (frames_.size() != static_cast<size_t>(angle) || angle < 1 || angle > 89) return false;
  const TurnedBlock& src = frames_[0];
  // Only the part that frame 0's opaque part turns into is kept; inside it
  // the pixels that no source pixel reaches keep the transparent fill.
  FrameSize size{};
  const BlockRect part = TurnedFramePart(angle, size);
  TurnedBlock f = EmptyFrame(size.width, size.height, part);
  if (!Allocate(f)) return false;
  if (f.bits != nullptr) {
    std::memset(f.bits, transparent_, BlockBytes(f));
    TurnPixels(f.bits, f.rect, f.stride, size.width, size.height, 360 - angle, src.bits, src.rect, src.frameWidth,
               src.frameHeight, src.stride);
  }
  frames_.push_back(f);
  return true;
}

bool TurnedBlocks::AddQuarterTurn(int32_t angle) {
  // The source frame must exist and the new one must land at index `angle`.
  if (frames_.size() != static_cast<size_t>(angle) || angle < 90 || angle > 359) return false;
  const TurnedBlock& src = frames_[angle - 90];
  TurnedBlock f = EmptyFrame(src.frameHeight, src.frameWidth, QuarterTurnedRect(src.rect, src.frameHeight));
  if (!Allocate(f)) return false;
  if (f.bits != nullptr) {
    QuarterTurnPixels(f.bits, f.rect.width, f.rect.height, f.stride, src.bits, src.rect.width, src.rect.height,
                      src.stride);
  }
  frames_.push_back(f);
  return true;
}

bool TurnedBlocks::AddAllTurns() {
  bool ok = frames_.size() == 1;
  if (ok) ReserveTurns();
  for (int32_t angle = 1; ok && angle <= 89; ++angle) ok = AddTurned(angle);
  for (int32_t angle = 90; ok && angle <= 359; ++angle) ok = AddQuarterTurn(angle);
  if (!ok) DropFrom(1);
  return ok;
}

// The room of the last build serves the next when the blocks, taken in
// order, are sure to fit and it is not much larger than they need: memory
// used before is used again, and no page of it has to be brought in afresh.
// They fit when each piece is at least as large as the one planned (first
// fit into pieces no smaller than planned never falls behind the plan), or
// when the room exceeds what is planned by a largest block for each piece
// (no piece leaves more than that unused at its end).
bool TurnedBlocks::SpareRoomFits(const std::vector<size_t>& pieces, size_t largestBlock) {
  size_t spare = 0, planned = 0;
  for (const Room& r : rooms_) spare += r.size;
  for (size_t p : pieces) planned += p;
  bool fits = rooms_.size() == pieces.size();
  for (size_t k = 0; fits && k < pieces.size(); ++k) fits = rooms_[k].size >= pieces[k];
  const size_t ends = rooms_.size() * largestBlock;
  fits = fits || spare >= planned + ends;
  if (!fits || spare > planned + planned / 4 + ends) return false;
  for (Room& r : rooms_) r.used = 0;
  room_ = 0;
  return true;
}

void TurnedBlocks::FreeFrames(size_t first) {
  for (size_t k = first; k < frames_.size(); ++k)
    if (frames_[k].ownsBits) FreeBlock(frames_[k].bits);
  if (first < frames_.size()) frames_.resize(first);
  // The parts planned belong to the frame 0 they were found from.
  if (frames_.empty()) plannedParts_.clear();
}

void TurnedBlocks::FreeRooms() {
  for (const Room& r : rooms_) FreeBlock(r.bytes);
  rooms_.clear();
  room_ = 0;
}

void TurnedBlocks::DropFrom(size_t first) {
  FreeFrames(first);
  // The room holds only turns, in the order they were made.
  if (frames_.size() <= 1) FreeRooms();
}

void TurnedBlocks::Recycle() {
  FreeFrames(0);
  // No block comes from the kept room before the next turns reserve it.
  room_ = rooms_.size();
}

void TurnedBlocks::Clear() {
  FreeFrames(0);
  FreeRooms();
  // A whole frame of the largest picture need not stay between builds.
  std::vector<uint8_t>().swap(scratch_);
}

void TurnedBlocks::Draw(HDC dc, int32_t centreX, int32_t centreY, size_t k, DWORD rop) const {
  const TurnedBlock& f = frames_[k];
  if (f.bits == nullptr) return;
  // The frame's top-left corner, then the part's, whose rows count upwards.
  const int32_t left = centreX - (f.frameWidth >> 1) + f.rect.left;
  const int32_t top = centreY - (f.frameHeight >> 1) + (f.frameHeight - f.rect.bottom - f.rect.height);
  StretchDIBits(dc, left, top, f.rect.width, f.rect.height, 0, 0, f.rect.width, f.rect.height, f.bits, f.Header(),
                DIB_RGB_COLORS, rop);
}

size_t TurnedBlocks::PixelBytes() const {
  size_t total = 0;
  for (const Room& r : rooms_) total += r.size;
  for (const TurnedBlock& f : frames_)
    if (f.ownsBits) total += BlockBytes(f);
  return total;
}

void TurnedBlocks::Swap(TurnedBlocks& other) {
  std::swap(transparent_, other.transparent_);
  frames_.swap(other.frames_);
  scratch_.swap(other.scratch_);
  rooms_.swap(other.rooms_);
  std::swap(room_, other.room_);
  plannedParts_.swap(other.plannedParts_);
}

// --- RotationSprite ----------------------------------------------------------

RotationSprite::~RotationSprite() { Clear(); }

void RotationSprite::Empty() {
  // The picture's memory stays for the turns of the next picture, unless
  // other sprites draw it.
  if (Shared()) picture_ = std::make_shared<TurnedBlocks>(kPictureTransparent);
  else picture_->Recycle();
  ownMask_.reset();
  mask_.reset();
}

bool RotationSprite::Create(HBITMAP image, HBITMAP mask) {
  if (image == nullptr) return false;
  Empty();
  // A memory context compatible with the screen serves GetDIBits; opening
  // the display's (or the screen's own) costs about a millisecond under Wine.
  const MemoryDc dc(nullptr);
  if (!dc) return false;
  const SIZE size = SizeOf(image);
  if (mask != nullptr) {
    const SIZE maskSize = SizeOf(mask);
    if (maskSize.cx != size.cx || maskSize.cy != size.cy) return false;
  }
  if (!picture_->ReadFrameZero(dc.Get(), image, size.cx, size.cy)) return false;
  if (mask != nullptr) {
    ownMask_ = std::make_shared<TurnedBlocks>(kMaskTransparent);
    if (!ownMask_->ReadFrameZero(dc.Get(), mask, size.cx, size.cy)) {
      Empty();
      return false;
    }
    mask_ = ownMask_;
  }
  return true;
}

bool RotationSprite::Create(HBITMAP image, std::shared_ptr<const TurnedBlocks> mask) {
  if (image == nullptr) return false;
  Empty();
  const MemoryDc dc(nullptr);
  if (!dc) return false;
  const SIZE size = SizeOf(image);
  if (mask != nullptr && (mask->Count() != kTurns || (*mask)[0].frameWidth != size.cx ||
                          (*mask)[0].frameHeight != size.cy))
    return false;
  if (!picture_->ReadFrameZero(dc.Get(), image, size.cx, size.cy)) return false;
  mask_ = std::move(mask);
  return true;
}

// A turn that fails for lack of memory would shift every later frame to the
// wrong angle; the sprite is emptied instead, so it draws nothing rather than
// a wrongly turned tank, and the next Create starts afresh.
bool RotationSprite::BuildRotations() {
  if (FrameCount() != 1) return false;
  picture_->ReserveTurns();
  if (ownMask_) ownMask_->ReserveTurns();
  for (int32_t angle = 1; angle <= 89; ++angle) {
    if (!AddTurnedFrame(angle)) {
      Clear();
      return true;
    }
  }
  for (int32_t angle = 90; angle <= 359; ++angle) {
    if (!AddQuarterTurnFrame(angle)) {
      Clear();
      return true;
    }
  }
  return true;
}

void RotationSprite::Clear() {
  if (Shared()) picture_ = std::make_shared<TurnedBlocks>(kPictureTransparent);
  else picture_->Clear();
  ownMask_.reset();
  mask_.reset();
}

void RotationSprite::Draw(HDC dc, int32_t centreX, int32_t centreY, int32_t angle) {
  const size_t k = ReduceAngle(angle);
  if (k >= FrameCount()) return;
  if (Mask(k) != nullptr) mask_->Draw(dc, centreX, centreY, k, SRCAND);
  picture_->Draw(dc, centreX, centreY, k, SRCPAINT);
}

bool RotationSprite::AddTurnedFrame(int32_t angle) {
  if (Shared() || !picture_->AddTurned(angle)) return false;
  if (ownMask_ && !ownMask_->AddTurned(angle)) {
    picture_->DropFrom(static_cast<size_t>(angle));
    return false;
  }
  return true;
}

bool RotationSprite::AddQuarterTurnFrame(int32_t angle) {
  if (Shared() || !picture_->AddQuarterTurn(angle)) return false;
  if (ownMask_ && !ownMask_->AddQuarterTurn(angle)) {
    picture_->DropFrom(static_cast<size_t>(angle));
    return false;
  }
  return true;
}

void RotationSprite::Swap(RotationSprite& other) {
  picture_.swap(other.picture_);
  ownMask_.swap(other.ownMask_);
  mask_.swap(other.mask_);
}

bool RotationSprite::ShareFrames(const RotationSprite& other) {
  if (&other == this || other.FrameCount() != kTurns) return false;
  picture_ = other.picture_;
  ownMask_ = other.ownMask_;
  mask_ = other.mask_;
  return true;
}

size_t RotationSprite::PixelBytes() const {
  return picture_->PixelBytes() + (ownMask_ ? ownMask_->PixelBytes() : 0);
}

}  // namespace bkm
