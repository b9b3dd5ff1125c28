// The own tank dialog's preview of the own tank in the chosen team and
// picture, served by the graphics state: the sprites live in
// GraphicsState::ownTankPreview from their first use to exit.
#pragma once

#include <windows.h>

#include <cstdint>

#include "game/graphics/win32/scene.h"
#include "game/world/records.h"

namespace bkm {

// What the own tank dialog needs of the graphics.
class OwnTankPreview {
 public:
  virtual ~OwnTankPreview() = default;
  virtual void Build(const Player& own, uint8_t team, uint8_t picture) = 0;
  // Draws the preview centred in the control `frameId` of `dialog`.
  virtual void Paint(HWND dialog, int frameId) = 0;
};

class GraphicsOwnTankPreview : public OwnTankPreview {
 public:
  explicit GraphicsOwnTankPreview(GraphicsState& graphics) : graphics_(graphics) {}

  void Build(const Player& own, uint8_t team, uint8_t picture) override {
    BuildTankPreview(graphics_.ownTankPreview, own, team, picture, graphics_.bodyPictures, graphics_.barrelPictures);
  }
  void Paint(HWND dialog, int frameId) override { PaintTankPreview(dialog, frameId, graphics_.ownTankPreview); }

 private:
  GraphicsState& graphics_;
};

}  // namespace bkm
