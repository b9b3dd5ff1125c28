#include "game/graphics/win32/tank_sprites.h"

#include <algorithm>

namespace bkm {

namespace {

// A sprite of a tinted (and numbered) tank picture, turned when asked; the
// tinted copy is deleted right after the sprite has read it.
bool MakeSprite(RotationSprite& sprite, const PicturePair& pair, int32_t number, Colour colour, bool turns) {
  const OwnedBitmap tinted = MakeTankPicture(pair.picture.Get(), number, true, colour);
  if (!tinted) return false;
  sprite.Create(tinted.Get(), pair.mask.Get());
  if (turns) sprite.BuildRotations();
  return true;
}

}  // namespace

size_t TankSprites::PixelBytes() const {
  size_t total = 0;
  for (const RotationSprite& s : bodies) total += s.PixelBytes();
  for (const RotationSprite& s : barrels) total += s.PixelBytes();
  return total;
}

int DrawnTankType(uint8_t pictureNumber, const PictureList& bodies, const PictureList& barrels) {
  const size_t types = std::min(bodies.size(), barrels.size());
  if (pictureNumber < types) return pictureNumber;
  return types > 0 ? 0 : -1;
}

namespace {

std::optional<TankSpriteInputs> InputsFor(const Player& p, const PictureList& bodies, const PictureList& barrels) {
  const int type = DrawnTankType(p.picture, bodies, barrels);
  if (type < 0) return TankSpriteInputs{nullptr, nullptr, nullptr, nullptr, 0, 0};
  const PicturePair& body = bodies[type];
  const PicturePair& barrel = barrels[type];
  return TankSpriteInputs{body.picture.Get(), body.mask.Get(), barrel.picture.Get(), barrel.mask.Get(),
                          TeamColour(p.team), p.id};
}

// Moves the sprites built from `inputs` from a later slot into slot i.
bool TakeFromLaterSlot(TankSprites& sprites, size_t i, const TankSpriteInputs& inputs) {
  for (size_t j = i + 1; j < sprites.bodies.size(); ++j) {
    if (sprites.builtFrom[j] != inputs) continue;
    sprites.bodies[i].SwapFrames(sprites.bodies[j]);
    sprites.barrels[i].SwapFrames(sprites.barrels[j]);
    std::swap(sprites.builtFrom[i], sprites.builtFrom[j]);
    return true;
  }
  return false;
}

}  // namespace

void RebuildTankSprites(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
                        const PictureList& barrels) {
  const size_t slots = std::min(players.size(), sprites.bodies.size());
  for (size_t i = 0; i < slots; ++i) {
    const Player& p = players[i];
    const std::optional<TankSpriteInputs> inputs = InputsFor(p, bodies, barrels);
    if (sprites.builtFrom[i] == inputs || TakeFromLaterSlot(sprites, i, *inputs)) continue;
    sprites.builtFrom[i].reset();
    if (inputs->body == nullptr) {
      // Nothing to draw the tank with on this computer.
      sprites.bodies[i].Clear();
      sprites.barrels[i].Clear();
      sprites.builtFrom[i] = inputs;
      continue;
    }
    const int type = DrawnTankType(p.picture, bodies, barrels);
    if (!MakeSprite(sprites.bodies[i], bodies[type], -1, inputs->colour, true)) return;
    if (!MakeSprite(sprites.barrels[i], barrels[type], p.id, inputs->colour, true)) return;
    constexpr size_t kTurns = 360;
    if (sprites.bodies[i].Frames().size() == kTurns && sprites.barrels[i].Frames().size() == kTurns)
      sprites.builtFrom[i] = inputs;
  }
}

void BuildTankPreview(TankPreview& preview, const Player& player, uint8_t team, uint8_t picture,
                      const PictureList& bodies, const PictureList& barrels) {
  const int type = DrawnTankType(picture, bodies, barrels);
  if (type < 0) {
    preview.body.Clear();
    preview.barrel.Clear();
    return;
  }
  const Colour colour = TeamColour(team);
  MakeSprite(preview.body, bodies[type], -1, colour, false);
  MakeSprite(preview.barrel, barrels[type], player.id, colour, false);
}

void PaintTankPreview(HWND dialog, int frameId, TankPreview& preview) {
  HWND frame = GetDlgItem(dialog, frameId);
  if (frame == nullptr) return;
  RECT r;
  GetWindowRect(frame, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  if (const WindowDc dc(dialog); dc) {
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    preview.body.Draw(dc.Get(), x, y, 0);
    preview.barrel.Draw(dc.Get(), x, y, 0);
  }
  RECT inside;
  GetClientRect(frame, &inside);
  InflateRect(&inside, -2, -2);
  ValidateRect(frame, &inside);
}

}  // namespace bkm
