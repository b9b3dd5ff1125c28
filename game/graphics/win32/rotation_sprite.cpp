#include "game/graphics/win32/rotation_sprite.h"

#include <cstring>

#include "common/win32/gdi_owners.h"
#include "game/graphics/sprite_pixels.h"

namespace bkm {

namespace {

uint8_t* AllocBlock(size_t bytes) { return static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, bytes)); }
void FreeBlock(uint8_t* block) {
  if (block != nullptr) GlobalFree(block);
}

SpriteFrame EmptyFrame(int32_t width, int32_t height) {
  SpriteFrame f{};
  f.info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  f.info.bmiHeader.biWidth = width;
  f.info.bmiHeader.biHeight = height;
  f.info.bmiHeader.biPlanes = 1;
  f.info.bmiHeader.biBitCount = 24;
  f.info.bmiHeader.biCompression = BI_RGB;
  f.stride = DibStride(width);
  return f;
}

size_t BlockBytes(const SpriteFrame& f) { return static_cast<size_t>(f.stride) * f.Height(); }

BITMAP SizeOf(HBITMAP bitmap) {
  BITMAP b{};
  GetObjectW(bitmap, sizeof b, &b);
  return b;
}

// Reads a device bitmap into a block as 24-bit bottom-up pixels.
void ReadPixels(HDC dc, HBITMAP bitmap, SpriteFrame& f, uint8_t* block) {
  GetDIBits(dc, bitmap, 0, f.Height(), block, reinterpret_cast<BITMAPINFO*>(&f.info), DIB_RGB_COLORS);
}

}  // namespace

RotationSprite::~RotationSprite() {
  Clear();
  std::vector<SpriteFrame>().swap(frames);
}

bool RotationSprite::Create(HBITMAP image, HBITMAP mask) {
  if (image == nullptr) return false;
  Clear();
  // A memory context compatible with the screen serves GetDIBits; opening
  // the display's (or the screen's own) costs about a millisecond under Wine.
  const MemoryDc dc(nullptr);
  if (!dc) return false;
  const BITMAP size = SizeOf(image);
  if (mask != nullptr) {
    const BITMAP maskSize = SizeOf(mask);
    if (maskSize.bmWidth != size.bmWidth || maskSize.bmHeight != size.bmHeight) return false;
  }
  SpriteFrame f = EmptyFrame(size.bmWidth, size.bmHeight);
  f.bits = AllocBlock(BlockBytes(f));
  if (f.bits == nullptr) return false;
  ReadPixels(dc.Get(), image, f, f.bits);
  if (mask != nullptr) {
    f.maskBits = AllocBlock(BlockBytes(f));
    if (f.maskBits == nullptr) {
      FreeBlock(f.bits);
      return false;
    }
    ReadPixels(dc.Get(), mask, f, f.maskBits);
  }
  frames.push_back(f);
  return true;
}

// A turn that fails for lack of memory would shift every later frame to the
// wrong angle; the sprite is emptied instead, so it draws nothing rather than
// a wrongly turned tank, and the next Create starts afresh.
bool RotationSprite::BuildRotations() {
  if (frames.size() != 1) return false;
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
  for (SpriteFrame& f : frames) {
    FreeBlock(f.bits);
    FreeBlock(f.maskBits);
  }
  frames.clear();
}

void RotationSprite::Draw(HDC dc, int32_t centreX, int32_t centreY, int32_t angle) {
  const size_t k = ReduceAngle(angle);
  if (k >= frames.size()) return;
  const SpriteFrame& f = frames[k];
  const int32_t w = f.Width(), h = f.Height();
  const int32_t left = centreX - (w >> 1), top = centreY - (h >> 1);
  if (f.maskBits != nullptr)
    StretchDIBits(dc, left, top, w, h, 0, 0, w, h, f.maskBits, f.Header(), DIB_RGB_COLORS, SRCAND);
  StretchDIBits(dc, left, top, w, h, 0, 0, w, h, f.bits, f.Header(), DIB_RGB_COLORS, SRCPAINT);
}

bool RotationSprite::AddTurnedFrame(int32_t angle) {
  if (frames.size() != static_cast<size_t>(angle) || angle < 1 || angle > 89) return false;
  const SpriteFrame& src = frames[0];
  const FrameSize size = TurnedFrameSize(src.Width(), src.Height(), angle);
  SpriteFrame f = EmptyFrame(size.width, size.height);
  const size_t bytes = BlockBytes(f);
  f.bits = AllocBlock(bytes);
  if (f.bits == nullptr) return false;
  std::memset(f.bits, 0, bytes);
  TurnPixels(f.bits, f.Width(), f.Height(), f.stride, 360 - angle, src.bits, src.Width(), src.Height(), src.stride);
  if (src.maskBits != nullptr) {
    f.maskBits = AllocBlock(bytes);
    if (f.maskBits == nullptr) {
      FreeBlock(f.bits);
      return false;
    }
    std::memset(f.maskBits, 255, bytes);
    TurnPixels(f.maskBits, f.Width(), f.Height(), f.stride, 360 - angle, src.maskBits, src.Width(), src.Height(),
               src.stride);
  }
  frames.push_back(f);
  return true;
}

bool RotationSprite::AddQuarterTurnFrame(int32_t angle) {
  // The source frame must exist and the new one must land at index `angle`.
  if (frames.size() != static_cast<size_t>(angle) || angle < 90 || angle > 359) return false;
  const SpriteFrame& src = frames[angle - 90];
  SpriteFrame f = EmptyFrame(src.Height(), src.Width());
  const size_t bytes = BlockBytes(f);
  f.bits = AllocBlock(bytes);
  if (f.bits == nullptr) return false;
  QuarterTurnPixels(f.bits, f.Width(), f.Height(), f.stride, src.bits, src.Width(), src.Height(), src.stride);
  if (src.maskBits != nullptr) {
    f.maskBits = AllocBlock(bytes);
    if (f.maskBits == nullptr) {
      FreeBlock(f.bits);
      return false;
    }
    QuarterTurnPixels(f.maskBits, f.Width(), f.Height(), f.stride, src.maskBits, src.Width(), src.Height(),
                      src.stride);
  }
  frames.push_back(f);
  return true;
}

void RotationSprite::TurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride,
                                int32_t angleDegrees, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                                int32_t srcStride) {
  bkm::TurnPixels(dst, dstWidth, dstHeight, dstStride, angleDegrees, src, srcWidth, srcHeight, srcStride);
}

void RotationSprite::QuarterTurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride,
                                       const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride) {
  bkm::QuarterTurnPixels(dst, dstWidth, dstHeight, dstStride, src, srcWidth, srcHeight, srcStride);
}

size_t RotationSprite::PixelBytes() const {
  size_t total = 0;
  for (const SpriteFrame& f : frames) total += BlockBytes(f) * (f.maskBits != nullptr ? 2 : 1);
  return total;
}

}  // namespace bkm
