// Kept apart: the picture rules' names of the shell pictures differ in type
// from the world records' own.
#include <windows.h>

#include "common/picture_rules.h"

namespace bkm {

// Declared in commands.h, which this file cannot include.
int TankTypesOnDisk();

int TankTypesOnDisk() {
  return CountTankTypes([](PictureKind kind, int n) {
    return GetFileAttributesA(PicturePath(kind, n).c_str()) != INVALID_FILE_ATTRIBUTES;
  });
}

}  // namespace bkm
