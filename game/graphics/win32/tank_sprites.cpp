#include "game/graphics/win32/tank_sprites.h"

#include <algorithm>

namespace bkm {

size_t TankSprites::PixelBytes() const {
  size_t total = 0;
  // A body shared by several slots counts once.
  for (size_t i = 0; i < bodies.size(); ++i) {
    bool counted = false;
    for (size_t j = 0; j < i && !counted; ++j) counted = bodies[i].SharesFramesWith(bodies[j]);
    if (!counted) total += bodies[i].PixelBytes();
  }
  for (const RotationSprite& s : barrels) total += s.PixelBytes();
  for (const SharedMask& m : masks) total += m.turned->PixelBytes();
  return total;
}

void TankSprites::Clear() {
  for (size_t i = 0; i < bodies.size(); ++i) {
    bodies[i].Clear();
    barrels[i].Clear();
    builtFrom[i].reset();
  }
  masks.clear();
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
    sprites.bodies[i].Swap(sprites.bodies[j]);
    sprites.barrels[i].Swap(sprites.barrels[j]);
    std::swap(sprites.builtFrom[i], sprites.builtFrom[j]);
    return true;
  }
  return false;
}

// Every turn of the mask picture `mask`, made on its first use; none when it
// cannot be made.
std::shared_ptr<const TurnedBlocks> SharedTurnedMask(TankSprites& sprites, HBITMAP mask) {
  for (const SharedMask& m : sprites.masks)
    if (m.source == mask) return m.turned;
  const MemoryDc dc(nullptr);
  if (!dc) return nullptr;
  BITMAP size{};
  GetObjectW(mask, sizeof size, &size);
  auto turned = std::make_shared<TurnedBlocks>(kMaskTransparent);
  if (!turned->ReadFrameZero(dc.Get(), mask, size.bmWidth, size.bmHeight) || !turned->AddAllTurns()) return nullptr;
  sprites.masks.push_back({mask, turned});
  return turned;
}

// A slot's sprite: the tinted (and numbered) tank picture, turned, drawn
// through the shared turns of the type's mask. The tinted copy is deleted
// right after the sprite has read it.
bool MakeTankSprite(TankSprites& sprites, RotationSprite& sprite, const PicturePair& pair, int32_t number,
                    Colour colour) {
  const OwnedBitmap tinted = MakeTankPicture(pair.picture.Get(), number, true, colour);
  if (!tinted) return false;
  std::shared_ptr<const TurnedBlocks> mask;
  if (pair.mask) {
    mask = SharedTurnedMask(sprites, pair.mask.Get());
    if (mask == nullptr) return false;
  }
  sprite.Create(tinted.Get(), std::move(mask));
  sprite.BuildRotations();
  return true;
}

// Slot i's body from another slot built from the same body picture, mask and
// colour: a tank's body does not carry its player's number, so the tanks of
// one type in one team share one body.
bool ShareBuiltBody(TankSprites& sprites, size_t i, const TankSpriteInputs& inputs) {
  for (size_t j = 0; j < sprites.bodies.size(); ++j) {
    const std::optional<TankSpriteInputs>& built = sprites.builtFrom[j];
    if (j == i || !built || built->body != inputs.body || built->bodyMask != inputs.bodyMask ||
        built->colour != inputs.colour)
      continue;
    if (sprites.bodies[i].ShareFrames(sprites.bodies[j])) return true;
  }
  return false;
}

void RebuildSlots(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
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
    if (!ShareBuiltBody(sprites, i, *inputs) &&
        !MakeTankSprite(sprites, sprites.bodies[i], bodies[type], -1, inputs->colour))
      return;
    if (!MakeTankSprite(sprites, sprites.barrels[i], barrels[type], p.id, inputs->colour)) return;
    constexpr size_t kTurns = 360;
    if (sprites.bodies[i].FrameCount() == kTurns && sprites.barrels[i].FrameCount() == kTurns)
      sprites.builtFrom[i] = inputs;
  }
}

}  // namespace

void RebuildTankSprites(TankSprites& sprites, const PlayerList& players, const PictureList& bodies,
                        const PictureList& barrels) {
  RebuildSlots(sprites, players, bodies, barrels);
  // A mask no slot draws through any more is let go.
  std::erase_if(sprites.masks, [](const SharedMask& m) { return m.turned.use_count() == 1; });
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
  const auto makeFrameZero = [&](RotationSprite& sprite, const PicturePair& pair, int32_t number) {
    const OwnedBitmap tinted = MakeTankPicture(pair.picture.Get(), number, true, colour);
    if (tinted) sprite.Create(tinted.Get(), pair.mask.Get());
  };
  makeFrameZero(preview.body, bodies[type], -1);
  makeFrameZero(preview.barrel, barrels[type], player.id);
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
