#include "common/map_drawing.h"

namespace bkm {

bool DrawsMapObject(const MapObject& o, const Rect& area, bool front, bool withTeamAreas) {
  const auto kind = static_cast<ObjectKind>(o.kind);
  if ((o.front != 0) != front) return false;
  if (kind == ObjectKind::kTeamArea && !withTeamAreas) return false;
  if (kind == ObjectKind::kTeamBase && o.team == kNoTeam) return false;
  if (!Intersects({o.left, o.top, o.right, o.bottom}, area)) return false;
  const bool destructible = kind == ObjectKind::kDestructible || kind == ObjectKind::kTeamBase;
  return !(destructible && o.hp == 0);
}

Point CentredPicture(const Rect& r, int32_t width, int32_t height) {
  const auto centred = [](int32_t first, int32_t last, int32_t size) {
    return ClampToInt32(first + (int64_t{last} - first - size) / 2);
  };
  return {centred(r.left, r.right, width), centred(r.top, r.bottom, height)};
}

}  // namespace bkm
