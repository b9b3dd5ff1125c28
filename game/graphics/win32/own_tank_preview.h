// The own tank dialog's preview port, served by the graphics state: the
// sprites live in GraphicsState::ownTankPreview from their first use to exit.
#pragma once

#include "game/graphics/win32/scene.h"
#include "game/shell/win32/settings_dialogs.h"

namespace bkm {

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
