// The game's own window messages and the main window's timers: one table of
// each, for every layer that posts, handles or starts them. The messages are
// numbered from the platform's first user message, WM_USER (0x0400).
#pragma once

#include <cstdint>

namespace bkm {

constexpr uint32_t kUserMessageBase = 0x0400;  // WM_USER

enum WindowMessage : uint32_t {
  kMsgRoomSocket = kUserMessageBase + 1,   // main window: an event on a room socket
  kMsgLobbySocket = kUserMessageBase + 2,  // lobby dialog: an event on the lobby socket
  kMsgFirstShow = kUserMessageBase + 3,    // main window: the first showing
  kMsgRedraw = kUserMessageBase + 4,       // main window: one battlefield frame
  kMsgMiniMapInit = kUserMessageBase + 5,  // mini map: rebuild the scaled map picture
  kMsgShowResult = kUserMessageBase + 6,   // game result window: refill and show
  kMsgChatLine = kUserMessageBase + 7,     // chat list: show one chat line
  kMsgChatMode = kUserMessageBase + 8,     // chat input: everybody (0) or team (1)
};

// The main window's timers.
enum MainTimer : uint32_t {
  kTimerTick = 1,       // Comm ms, host, while a battle runs: the simulation tick
  kTimerCountDown = 2,  // 1000 ms, host, during the count down
  kTimerGamepad = 3,    // 50 ms, always: gamepad polling
  kTimerUpkeep = 4,     // 1000 ms, always: keep-alive and the settings request
  kTimerRedraw = 5,     // Interval ms, while a battle runs: the redraw
};

}  // namespace bkm
