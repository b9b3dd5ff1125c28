#include "game/graphics/panel.h"

#include <cstdio>

#include "game/world/player_list.h"

namespace bkm {

namespace {

constexpr int32_t kAmmoFromBottom = 21;
constexpr int32_t kHitPointsFromBottom = 37;
constexpr int32_t kReloadFromBottom = 53;

// During a battle the watched player's team sees its hit points.
bool InBattle(SessionState s) {
  return s == SessionState::kCountDown || s == SessionState::kRunning || s == SessionState::kGameResult;
}

Colour RowColour(const Player& p) {
  if (p.connected == 0) return kPanelLost;
  return p.life == kDead ? kPanelDead : kPanelWhite;
}

std::string RowText(const Player& p, bool showHitPoints) {
  const std::string name(PlayerName(p));
  char text[64];
  if (showHitPoints) {
    std::snprintf(text, sizeof text, "[HP:%02u]%02u : %s", p.hitPoints, p.id, name.c_str());
  } else {
    std::snprintf(text, sizeof text, "%02u : %s", p.id, name.c_str());
  }
  return text;
}

std::vector<PanelStatusLine> StatusLines(const Player& p, const World& world) {
  char ammo[48], hp[48];
  std::snprintf(ammo, sizeof ammo, "Number of ammo : %d", int{world.setting.noa} - int{p.shellsUsed});
  std::snprintf(hp, sizeof hp, "HP: %u/%u", p.hitPoints, world.setting.hp);
  std::vector<PanelStatusLine> lines = {{kAmmoFromBottom, ammo}, {kHitPointsFromBottom, hp}};
  if (p.reload > 0) {
    char reload[48];
    std::snprintf(reload, sizeof reload, "Reload rest time: %u[ms]", unsigned{p.reload} * world.comm);
    lines.push_back({kReloadFromBottom, reload});
  }
  return lines;
}

}  // namespace

int PanelRowAt(int32_t x, int32_t y, int32_t viewWidth, size_t playerCount) {
  if (x < viewWidth || y < kPanelTop) return -1;
  const auto row = static_cast<size_t>((y - kPanelTop) / kPanelRowHeight);
  return row < playerCount ? static_cast<int>(row) : -1;
}

PanelContent MakePanelContent(const World& world, SessionState state) {
  PanelContent content;
  const Player* watched = FindPlayer(world.players, world.watchedPlayerId);
  if (watched == nullptr) return content;
  content.status = StatusLines(*watched, world);
  for (size_t i = 0; i < world.players.size(); ++i) {
    const Player& p = world.players[i];
    const bool showHitPoints = InBattle(state) && p.team == watched->team;
    content.rows.push_back({i, p.team, RowColour(p), RowText(p, showHitPoints)});
  }
  return content;
}

}  // namespace bkm
