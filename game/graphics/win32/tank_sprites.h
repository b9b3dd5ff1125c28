// The turning tank sprites of the 20 player slots, built from the tank
// pictures tinted in the team colours, and the own tank dialog's preview.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/graphics/win32/tank_pictures.h"
#include "game/graphics/win32/rotation_sprite.h"
#include "game/world/player_list.h"

namespace bkm {

// What a slot's sprites were built from: equal inputs give equal pixels.
struct TankSpriteInputs {
  HBITMAP body, bodyMask, barrel, barrelMask;  // all null: the slot was emptied
  Colour colour;
  uint16_t id;

  friend bool operator==(const TankSpriteInputs&, const TankSpriteInputs&) = default;
};

// The turns of one mask picture of a tank type. A tank's mask depends on its
// type alone, not on its team colour or its number, so every slot of that
// type draws through the same turned mask.
struct SharedMask {
  HBITMAP source;
  std::shared_ptr<const TurnedBlocks> turned;
};

// Slot i belongs to the player at position i of the player list.
struct TankSprites {
  std::array<RotationSprite, kMaxPlayers> bodies;
  std::array<RotationSprite, kMaxPlayers> barrels;
  std::array<std::optional<TankSpriteInputs>, kMaxPlayers> builtFrom;  // none: not built, or stale
  std::vector<SharedMask> masks;  // those some slot draws through

  // The pixel blocks of every slot and of each shared mask once.
  size_t PixelBytes() const;
  // Every slot empty and every mask let go, as before the first rebuild.
  void Clear();
};

// The tank type drawn for a player's picture number: the number itself when
// this computer has that type, otherwise type 0 (another player may have
// chosen a type whose files are missing here); -1 when there is no type.
int DrawnTankType(uint8_t pictureNumber, const PictureList& bodies, const PictureList& barrels);

// Rebuilds the sprites of every slot from the player list: body and barrel
// tinted with the team colour, the barrel numbered with the player's id, all
// 360 turns. Stops at the first picture that cannot be made; players from
// there on keep the sprites they had. Positions beyond the slots have none.
// A slot whose player would get the very sprites it already has, or whose
// sprites wait in a later slot (the players after one who left move up),
// keeps or takes them instead of turning them again: a player joining costs
// the turns of one tank, not of twenty. The masks are turned once for each
// tank type in use and shared.
void RebuildTankSprites(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
                        const PictureList& barrels);

// The own tank dialog's preview: frame 0 of the body and the barrel.
struct TankPreview {
  RotationSprite body;
  RotationSprite barrel;
};

// The preview of `player` as it would look with `team` and tank type
// `picture`: tinted, the barrel numbered with the player's id, unturned.
void BuildTankPreview(TankPreview& preview, const Player& player, uint8_t team, uint8_t picture,
                      const PictureList& bodies, const PictureList& barrels);

// Paints the preview centred in the dialog control `frameId` and keeps the
// control from painting its inside over it. For the dialog's WM_PAINT.
void PaintTankPreview(HWND dialog, int frameId, TankPreview& preview);

}  // namespace bkm
