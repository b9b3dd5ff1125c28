// The title picture (shown before the first battle) and the program icons.
#pragma once

#include <vector>

#include "tools/datagen/canvas.h"

namespace bkm::datagen {

constexpr int kTitleWidth = 480;
constexpr int kTitleHeight = 360;

// 480 × 360, opaque; its bottom strip is light, since the game writes its
// version and legal notice there in black.
Canvas MakeTitle();

// The game's icon and the map editor's icon at the usual sizes (16, 32, 48).
std::vector<Canvas> MakeGameIcon();
std::vector<Canvas> MakeEditorIcon();

}  // namespace bkm::datagen
