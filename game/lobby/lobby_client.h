// The game's side of the lobby: the one connection to the lobby server (TCP
// 2236 on the LobbyHost setting's host), what the game sends on it and when,
// what it does with each answer, and the lobby dialog's behaviour over the
// room list (refresh, entry, reservations). The dialog itself is a LobbyView;
// the application around it a LobbyShell. Everything runs on the
// user-interface thread, interleaved with the room's events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/error_log.h"
#include "game/base/settings.h"
#include "game/base/user_messages.h"
#include "game/lobby/lobby_ports.h"
#include "game/lobby/room_list.h"
#include "game/net/socket_port.h"
#include "game/net/stream_buffer.h"
#include "game/net/wire.h"
#include "game/session/session_state.h"

namespace bkm {

struct World;

// Where the lobby connection stands. One state at a time: a registration is
// asked for only once the lobby's version was accepted, and no entry waits
// while a registration does (a host in its room does not enter another).
enum class LobbyState : uint8_t {
  kNone,                  // no lobby connection
  kConnecting,            // connecting, or connected and waiting for the lobby's version
  kConnectingToRegister,  // the same, and the room is registered once the version is accepted
  kIdentified,            // the name and the list request went out
  kRegistering,           // a registration request waits for the lobby's verdict
  kRegistered,            // the own room is registered with the lobby
  kEntering,              // an entry request waits for its answer (also while reserved)
};

// A line of the lobby dialog's room list as the entry button sees it.
struct LobbyLine {
  uint16_t roomId = 0;
  bool locked = false;  // the "鍵" column shows the password mark
};

class LobbyClient {
 public:
  struct Parts {
    SocketPort& sockets;  // events go to OnLobbySocketEvent (WM_USER+2)
    NameLookup& names;
    const Clock& clock;
    UserMessages& messages;
    ErrorLog& log;         // failed connections, with the host and the error code
    LobbyView& view;
    LobbyShell& shell;
    Settings& settings;    // the player's name, LobbyHost, the own RoomSetting
    const World& world;    // the own player id and the room's players
    const Session& session;
    SocketHandle& socket;  // the lobby socket slot of GameContext
    int32_t& registered;   // the room is registered with the lobby (kept with the state)
  };

  explicit LobbyClient(const Parts& parts, uint16_t port = kLobbyPort);

  bool Connected() const { return parts_.socket != kNoSocket; }
  LobbyState State() const { return state_; }
  bool RegistrationPending() const { return state_ == LobbyState::kConnectingToRegister; }

  // Starts connecting to the first address of LobbyHost: 1 when under way,
  // 0 after the failure was shown. An address that does not answer (its
  // connect fails, the connection ends before the lobby's version, or the
  // deadline passes while another address is left) gives way to the next.
  int ConnectLobby();
  // WM_USER+2: an event on the lobby socket.
  void OnLobbySocketEvent(SocketHandle s, uint16_t event, uint16_t error);
  // The deadline of the address being tried passed.
  void OnConnectDeadline();

  // The menu commands.
  void OpenLobby();
  void RegisterRoom();
  void UnregisterRoom();
  // The room's players and state to the lobby, when registered.
  void ReportRoomState();
  // After the room dialog's OK in an open room: the lobby hears of it.
  void RoomSettingChanged();
  // The host left its room: the lobby connection ends with the registration.
  void CloseConnection();

  int RequestRoomList();
  int RequestEntry(uint16_t roomId, std::string_view password);

  // The lobby dialog's buttons and its close box.
  void RefreshPressed();
  void EnterPressed(std::optional<LobbyLine> selected, std::string_view typedPassword);
  void CloseLobbyView();

  // The information box's text for the line of `roomId`, when the room is in
  // the room list.
  std::optional<std::string> InformationFor(uint16_t roomId) const;

  // What the lobby's answers do (Part of the dispatcher; public for the view's tests).
  void OnLobbyListEntry(const LobbyRoomEntry& entry);
  void OnLobbyEntryAnswer(const LobbyEntryAnswer& answer);
  void OnLobbyCounters(const LobbyCounters& counters);

  const LobbyRoomList& Rooms() const { return rooms_; }

 private:
  class Dispatcher : public FrameDispatcher {
   public:
    explicit Dispatcher(LobbyClient& lobby) : lobby_(lobby) {}
    DispatchResult OnFrame(SocketHandle s, const FrameView& frame) override;

   private:
    LobbyClient& lobby_;
  };

  enum class Attempt { kUnderWay, kLocalFailure, kNoAnswer };

  DispatchResult DispatchLobbyFrame(SocketHandle s, const FrameView& frame);
  DispatchResult OnVersion(BodyBytes body);
  void OnRegisterAnswer(BodyBytes body);
  int Send(uint16_t kind, const Body& body);
  int SendRoomSetting();
  void AskToRegister();
  void SetState(LobbyState state);
  bool Identified() const;
  // Connects `s` (a new socket when none) to the addresses not yet tried,
  // one after another while the connect call itself fails.
  Attempt ConnectNext(SocketHandle s);
  // The address being tried did not answer: true when the next is under way.
  bool TryNextAddress(int error);
  void LogFailure(const char* what, const uint32_t* address, int error);
  void OnConnectFailed();
  void OnConnectionLost();
  void ShowLobbyView();

  Parts parts_;
  uint16_t port_;
  Wire wire_;
  Dispatcher dispatcher_{*this};
  StreamBuffer buffer_;
  LobbyRoomList rooms_;
  LobbyState state_ = LobbyState::kNone;
  // LobbyHost's addresses, and how many of them have been tried.
  std::vector<uint32_t> addresses_;
  size_t tried_ = 0;
  uint32_t attemptStartedMs_ = 0;
  uint32_t lastRefreshMs_ = 0;
};

}  // namespace bkm
