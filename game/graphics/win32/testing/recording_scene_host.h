// A scene host for tests and benchmarks of the scene: it draws no panel and
// counts what the scene asked of it.
#pragma once

#include <windows.h>

#include "game/graphics/win32/scene.h"

namespace bkm::testing {

class RecordingHost : public SceneHost {
 public:
  void DrawHud(HDC) override { ++huds; }
  void RefreshWindowTitle() override { ++titles; }
  void InvalidateMiniMap() override { ++miniMaps; }
  int huds = 0, titles = 0, miniMaps = 0;
};

}  // namespace bkm::testing
