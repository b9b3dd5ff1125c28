// What the room session of either role works with: the ports the
// application implements and the records of GameContext it reads and
// changes. The room session and its parts (the host's server, senders and
// handlers; the client's connection and handlers) share one RoomParts.
#pragma once

#include "game/base/error_log.h"
#include "game/base/settings.h"
#include "game/base/user_messages.h"
#include "game/net/chat.h"
#include "game/net/clock.h"
#include "game/net/host_lookup.h"
#include "game/net/socket_port.h"
#include "game/session/session_ports.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

// What the room session asks of the application.
class RoomSessionShell : public ChatLineSink {
 public:
  // Through the one state setter (menu, title, lobby report).
  virtual void EnterState(SessionState state) = 0;
  // The main view painted again now.
  virtual void Repaint() = 0;
  // The heads-up display drawn again.
  virtual void RedrawPanel() = 0;
  virtual void RepaintAllWindows() = 0;
  // The player list changed its members, teams or tanks: the tank sprites are
  // rebuilt for it.
  virtual void PlayersChanged() = 0;
  // The room's player count and state to the lobby, when registered there.
  virtual void ReportRoomStateToLobby() = 0;
  // Ends the lobby connection if one is open; the room leaves the lobby.
  virtual void CloseLobbyConnection() = 0;
  // A client received the host's game settings: the main window is laid out
  // again for the world's view size and the title set for the state.
  virtual void LayOutView() = 0;
  // A client received the host's whole map: the mini map rebuilds its
  // picture before this returns.
  virtual void MapChanged() = 0;
  // A client lost its host: the modal box "サーバーとの接続が切断されました。"
  // with the caption "切断", one OK button and no icon.
  virtual void ShowConnectionLost() = 0;
  // A client's world now mirrors the host's latest game state. The game draws
  // it with its redraw timer and needs nothing here.
  virtual void GameStateApplied() {}
  // A chat line meant for this player, for the chat list (WM_USER+7). A
  // program without a chat list shows nothing.
  void ShowChatLine(const ChatRecord&) override {}
};

struct RoomParts {
  SocketPort& sockets;
  ErrorLog& log;
  UserMessages& messages;
  World& world;
  Session& session;
  Settings& settings;  // the player's own settings, the room's when hosting
  RoomSessionShell& shell;
  // The battle states' ports, for what a client does on the host's count,
  // reset and end messages.
  SessionShell& battleShell;
  SoundPort& sound;
  LobbyReport& lobby;
  const Clock& clock;
  HostLookup& lookup;
};

}  // namespace bkm
