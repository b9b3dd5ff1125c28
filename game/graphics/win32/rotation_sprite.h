// A picture with its mask, turned once into 360 frames of one degree each and
// drawn centred with the mask (AND) and the picture (OR).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace bkm {

// One frame: a 24-bit bottom-up picture block, its mask block (or none) and
// the header that serves both when they are drawn. The frame owns the blocks.
struct SpriteFrame {
  struct {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
  } info;
  uint8_t* bits;
  uint8_t* maskBits;
  int32_t stride;

  int32_t Width() const { return info.bmiHeader.biWidth; }
  int32_t Height() const { return info.bmiHeader.biHeight; }
  const BITMAPINFO* Header() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

class RotationSprite {
 public:
  RotationSprite() = default;
  RotationSprite(const RotationSprite&) = delete;
  RotationSprite& operator=(const RotationSprite&) = delete;
  virtual ~RotationSprite();

  // Frame 0 from a device bitmap and its optional mask of the same size.
  virtual bool Create(HBITMAP image, HBITMAP mask);
  // Frames 1-359 from frame 0; false when there is no frame 0 or the turns exist.
  virtual bool BuildRotations();
  // Frees every frame.
  virtual void Clear();
  // Draws the frame for `angle` (any whole number of degrees) centred on
  // (centreX, centreY); nothing when that frame does not exist.
  virtual void Draw(HDC dc, int32_t centreX, int32_t centreY, int32_t angle);
  // Appends frame `angle` (1-89) turned from frame 0.
  virtual bool AddTurnedFrame(int32_t angle);
  // Appends frame `angle` (90-359) as a quarter turn of frame angle - 90.
  virtual bool AddQuarterTurnFrame(int32_t angle);
  virtual void TurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride, int32_t angleDegrees,
                          const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride);
  virtual void QuarterTurnPixels(uint8_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride,
                                 const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcStride);

  const std::vector<SpriteFrame>& Frames() const { return frames; }
  // Exchanges the frames of two sprites: a sprite moves to another slot
  // without being built again.
  void SwapFrames(RotationSprite& other) { frames.swap(other.frames); }
  // The bytes of pixel blocks the frames hold.
  size_t PixelBytes() const;

 protected:
  std::vector<SpriteFrame> frames;
};

}  // namespace bkm
