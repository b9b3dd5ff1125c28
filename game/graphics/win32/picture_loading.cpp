// Loading the picture lists from "PIC" and "MASK" by the shared picture rules.
#include "common/picture_rules.h"
#include "game/graphics/win32/pictures.h"

namespace bkm {

namespace {

// Loaded as DIB sections: they draw exactly as device bitmaps do, and
// selecting one into a memory device context, which every picture drawn costs,
// is many times cheaper (about 8 us against 50-200 us under Wine).
HBITMAP LoadBitmapFile(const std::string& path) {
  return static_cast<HBITMAP>(
      LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

PicturePair LoadPair(PictureKind kind, int number) {
  PicturePair pair{LoadBitmapFile(PicturePath(kind, number)), nullptr};
  if (pair.picture != nullptr) pair.mask = LoadBitmapFile(MaskPath(kind, number));
  return pair;
}

void DeletePair(PicturePair& pair) {
  if (pair.picture != nullptr) DeleteObject(pair.picture);
  if (pair.mask != nullptr) DeleteObject(pair.mask);
  pair = {};
}

}  // namespace

bool LoadObjectPictures(PictureList* list) {
  if (list == nullptr) return false;
  CountPictureRun([&](int n) {
    const PicturePair pair = LoadPair(PictureKind::kObject, n);
    if (pair.picture == nullptr) return false;
    list->push_back(pair);
    return true;
  });
  return true;
}

bool LoadTankPictures(PictureList* bodyList, PictureList* barrelList) {
  if (bodyList == nullptr || barrelList == nullptr) return false;
  PicturePair body{};
  CountTankTypes([&](PictureKind kind, int n) {
    if (kind == PictureKind::kTankBody) {
      body = LoadPair(kind, n);
      return body.picture != nullptr;
    }
    PicturePair barrel = LoadPair(kind, n);
    if (barrel.picture == nullptr) {
      DeletePair(body);  // a body without its barrel is no tank type
      return false;
    }
    bodyList->push_back(body);
    barrelList->push_back(barrel);
    return true;
  });
  return true;
}

void FreePictures(PictureList& list) {
  for (PicturePair& pair : list) DeletePair(pair);
  list.clear();
}

}  // namespace bkm
