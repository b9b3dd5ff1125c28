// A picture with its mask, turned once into 360 frames of one degree each and
// drawn centred with the mask (AND) and the picture (OR).
//
// Each frame keeps, of the picture and of the mask apart, only the part
// outside of which it is transparent: black around a picture and white around
// a mask leave the scene as it is under OR and AND, so the part alone draws
// the same pixels as the whole frame, at a fraction of the memory. The mask
// of a tank type is the same for every player who uses it, so sprites may
// share one turned mask.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/graphics/sprite_pixels.h"

namespace bkm {

// One frame of a picture or of a mask: the frame's size, and a 24-bit
// bottom-up block of the part `rect` of it, with the header that serves it
// when it is drawn. A frame that is transparent all over has no block.
struct TurnedBlock {
  struct {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
  } info;
  uint8_t* bits;
  int32_t stride;
  int32_t frameWidth;
  int32_t frameHeight;
  BlockRect rect;
  bool ownsBits;  // an allocation of its own, not a piece of the turns' room

  const BITMAPINFO* Header() const { return reinterpret_cast<const BITMAPINFO*>(&info); }
};

// The byte of every transparent pixel: a picture is black there, a mask white.
constexpr uint8_t kPictureTransparent = 0;
constexpr uint8_t kMaskTransparent = 255;

// The frames of one picture or one mask, in index order; frame i is turned i
// degrees counter-clockwise on the screen. It owns the blocks.
class TurnedBlocks {
 public:
  explicit TurnedBlocks(uint8_t transparent) : transparent_(transparent) {}
  TurnedBlocks(const TurnedBlocks&) = delete;
  TurnedBlocks& operator=(const TurnedBlocks&) = delete;
  ~TurnedBlocks() { Clear(); }

  // Frame 0 from a device bitmap of `width` x `height`; the frames before
  // are dropped, their room kept for the turns to come.
  bool ReadFrameZero(HDC dc, HBITMAP bitmap, int32_t width, int32_t height);
  // Makes room at once for the blocks of frames 1-359, whose parts are known
  // from frame 0's before any pixel is turned: a few allocations instead of
  // 359 (each costs about a microsecond under Wine). Without it, or when it
  // fails, every frame gets a block of its own.
  bool ReserveTurns();
  // Appends frame `angle` (1-89) turned from frame 0.
  bool AddTurned(int32_t angle);
  // Appends frame `angle` (90-359), a quarter turn of frame angle - 90.
  bool AddQuarterTurn(int32_t angle);
  // The 359 turns after frame 0; false, and only frame 0 left, when memory
  // runs out.
  bool AddAllTurns();
  // Frees frames `first` on; with them the room of the turns when only frame
  // 0 is left.
  void DropFrom(size_t first);
  // No frames, but the room of the turns is kept for the next build.
  void Recycle();
  void Clear();

  size_t Count() const { return frames_.size(); }
  const TurnedBlock& operator[](size_t k) const { return frames_[k]; }
  // Blits frame k with `rop` so that the frame is centred on (centreX, centreY).
  void Draw(HDC dc, int32_t centreX, int32_t centreY, size_t k, DWORD rop) const;
  // The bytes of the pixel blocks held.
  size_t PixelBytes() const;
  void Swap(TurnedBlocks& other);

 private:
  // Keeps the opaque part of a whole frame held in `scratch_`.
  bool AppendTrimmed(int32_t width, int32_t height);
  // The part of frame `angle` (1-89) that its block holds.
  BlockRect TurnedFramePart(int32_t angle, FrameSize& size) const;

  // A block for a frame's part: a piece of the reserved room while it lasts.
  bool Allocate(TurnedBlock& f);
  bool SpareRoomFits(const std::vector<size_t>& pieces, size_t largestBlock);
  void FreeFrames(size_t first);
  void FreeRooms();

  uint8_t transparent_;
  std::vector<TurnedBlock> frames_;
  std::vector<uint8_t> scratch_;  // a whole frame while it is trimmed
  // The reserved blocks of the turns, in the order the turns are made, in
  // pieces small enough for the heap to hand out again after a rebuild
  // (larger ones come fresh from the system, and every page of them faults).
  struct Room {
    uint8_t* bytes;
    size_t size;
    size_t used;
  };
  std::vector<Room> rooms_;
  size_t room_ = 0;  // the piece the next block comes from
  std::vector<BlockRect> plannedParts_;  // of frames 1-89 (index = angle), once the room is reserved
};

class RotationSprite {
 public:
  RotationSprite() = default;
  RotationSprite(const RotationSprite&) = delete;
  RotationSprite& operator=(const RotationSprite&) = delete;
  virtual ~RotationSprite();

  // Frame 0 from a device bitmap and its optional mask of the same size; the
  // mask is this sprite's own and turns with the picture.
  virtual bool Create(HBITMAP image, HBITMAP mask);
  // Frame 0 from a device bitmap, drawn through `mask`: every turn of a mask
  // of the same size, shared with other sprites (none: drawn without mask).
  bool Create(HBITMAP image, std::shared_ptr<const TurnedBlocks> mask);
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

  size_t FrameCount() const { return picture_->Count(); }
  const TurnedBlock& Picture(size_t k) const { return (*picture_)[k]; }
  // Frame k of the mask, or none.
  const TurnedBlock* Mask(size_t k) const { return mask_ && k < mask_->Count() ? &(*mask_)[k] : nullptr; }
  // Exchanges the frames of two sprites: a sprite moves to another slot
  // without being built again.
  void Swap(RotationSprite& other);
  // Draws from now on the very frames of `other`, which has all 360: two
  // tanks of one type and one team have the same body. Frames that are
  // shared are never changed; Create and Clear give the sprite frames of
  // its own again. False, and nothing changed, when `other` is not built.
  bool ShareFrames(const RotationSprite& other);
  bool SharesFramesWith(const RotationSprite& other) const { return picture_ == other.picture_; }
  // The bytes of pixel blocks the picture and an own mask hold; a shared
  // mask is counted by whoever shares it out.
  size_t PixelBytes() const;

 private:
  void Empty();
  bool Shared() const { return picture_.use_count() > 1; }

  // Never null; shared with other sprites only while all its turns exist.
  std::shared_ptr<TurnedBlocks> picture_ = std::make_shared<TurnedBlocks>(kPictureTransparent);
  std::shared_ptr<TurnedBlocks> ownMask_;        // turned with the picture
  std::shared_ptr<const TurnedBlocks> mask_;     // what is drawn: own or shared
};

}  // namespace bkm
