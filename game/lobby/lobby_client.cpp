#include "game/lobby/lobby_client.h"

#include <cstring>

#include "common/shift_jis.h"
#include "game/net/message_kind.h"
#include "game/world/world.h"

namespace bkm {

namespace {

constexpr uint32_t kRefreshIntervalMs = 10000;

constexpr const char* kSocketFailed = "ソケットの作成に失敗しました。[%d]";
constexpr const char* kNoSuchHost = "指定されたホストは存在しません。[%d]";
constexpr const char* kNoDelayFailed = "遅延送信アルゴリズムの解除に失敗しました。[%08x]";
constexpr const char* kAsyncFailed = "ソケットの非同期設定に失敗しました。[%08x]";
constexpr const char* kConnectFailedCode = "ロビーへの接続に失敗しました。[%08x]";
constexpr const char* kConnectFailed = "ロビーへの接続に失敗しました。";
constexpr const char* kDisconnected = "ロビーから切断されました。";
constexpr const char* kOtherVersion = "最新バージョンのソフトに更新した後、改めて接続して下さい。";
constexpr const char* kRegisterRefused =
    "ロビーへの登録に失敗しました。\r\n受信ポート番号4913は空いていますか？\r\n空いていることを確認した後に再度お試し下さい。";
constexpr const char* kRefreshTooSoon = "前回の更新から１０秒以内はリストの更新を行えません。";
constexpr const char* kEntryRefused = "入室できません。";
constexpr const char* kEntryReserved =
    "入室できる状態でないため、入室予約をしました。\r\n入室ができる状態になり次第、入室処理を行います。";

// The state the lobby lists: a count down already counts as the battle.
uint32_t ReportedState(const Session& session) {
  const SessionState state = session.state == SessionState::kCountDown ? SessionState::kRunning : session.state;
  return static_cast<uint32_t>(state);
}

}  // namespace

LobbyClient::LobbyClient(const Parts& parts, uint16_t port)
    : parts_(parts), port_(port), wire_(parts.sockets, parts.world.ownPlayerId) {}

int LobbyClient::ConnectLobby() {
  buffer_.Allocate();
  identified_ = false;
  SocketPort& sockets = parts_.sockets;
  UserMessages& messages = parts_.messages;
  const SocketHandle s = sockets.CreateTcp();
  if (s == kNoSocket) {
    messages.ShowErrorMessage(kSocketFailed, sockets.LastError(), 0);
    return 0;
  }
  uint32_t address = 0;
  int error = 0;
  if (!parts_.names.LookUp(parts_.settings.lobbyHost, address, error)) {
    messages.ShowErrorMessage(kNoSuchHost, error, 0);
  } else if (!sockets.SetNoDelay(s)) {
    messages.ShowErrorMessage(kNoDelayFailed, sockets.LastError(), 0);
  } else if (!sockets.RequestEvents(s, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose)) {
    messages.ShowErrorMessage(kAsyncFailed, sockets.LastError(), 0);
  } else if (!sockets.Connect(s, SocketAddress{address, port_})) {
    messages.ShowErrorMessage(kConnectFailedCode, sockets.LastError(), 0);
  } else {
    parts_.socket = s;
    return 1;
  }
  sockets.Close(s);
  return 0;
}

void LobbyClient::OnLobbySocketEvent(SocketHandle s, uint16_t event, uint16_t error) {
  // Notices of a socket already closed may still be queued.
  if (s != parts_.socket || s == kNoSocket) return;
  switch (event) {
    case kSocketRead:
      if (wire_.ReceiveFrames(s, buffer_, dispatcher_) == ReceiveStatus::kFrameTooLong) OnConnectionLost();
      break;
    case kSocketWrite:
      wire_.OnWritable(s);
      break;
    case kSocketConnect:
      // Without an error nothing happens: the lobby speaks first.
      if (error != 0) OnConnectFailed();
      break;
    case kSocketClose:
      OnConnectionLost();
      break;
    default:
      break;
  }
}

void LobbyClient::OnConnectFailed() {
  CloseConnection();
  CloseLobbyView();
  parts_.messages.ShowErrorMessage(kConnectFailed, 0, 0);
}

void LobbyClient::OnConnectionLost() {
  CloseConnection();
  if (parts_.view.IsVisible()) {
    CloseLobbyView();
    parts_.messages.ShowErrorMessage(kDisconnected, 0, 0);
  }
  parts_.shell.ReapplySessionState();
}

void LobbyClient::CloseConnection() {
  registrationPending_ = false;
  registrationAsked_ = false;
  identified_ = false;
  parts_.registered = 0;
  if (entryPending_) {
    entryPending_ = false;
    parts_.view.EnableEntryButton(true);
  }
  const SocketHandle s = parts_.socket;
  if (s == kNoSocket) return;
  parts_.socket = kNoSocket;
  wire_.ForgetSocket(s);
  parts_.sockets.Close(s);
}

// --- Commands --------------------------------------------------------------

void LobbyClient::ShowLobbyView() {
  parts_.shell.HideGameWindows();
  parts_.view.Show();
}

void LobbyClient::OpenLobby() {
  if (!Connected()) {
    // The list is asked for once the lobby's version has been accepted.
    if (ConnectLobby() == 0) return;
  } else if (identified_) {
    RequestRoomList();
  }
  ShowLobbyView();
}

void LobbyClient::RegisterRoom() {
  if (identified_) {
    AskToRegister();
    return;
  }
  // Sent once the lobby's version has been accepted.
  registrationPending_ = true;
  if (!Connected() && ConnectLobby() == 0) registrationPending_ = false;
}

void LobbyClient::UnregisterRoom() {
  // No message: the lobby sees the connection end.
  CloseConnection();
  parts_.shell.ReapplySessionState();
}

void LobbyClient::ReportRoomState() {
  if (!identified_ || parts_.registered == 0) return;
  Body body;
  BuildLobbyRoomState(body, static_cast<uint16_t>(parts_.world.players.size()), ReportedState(parts_.session));
  Send(CK_LOBBY_ROOM_STATE, body);
}

void LobbyClient::RoomSettingChanged() {
  if (identified_ && parts_.registered != 0) SendRoomSetting();
}

int LobbyClient::RequestRoomList() { return Send(CK_LOBBY_ROOM_LIST, {}); }

int LobbyClient::RequestEntry(uint16_t roomId, std::string_view password) {
  Body body;
  BuildLobbyEntryRequest(body, roomId, password);
  return Send(CK_LOBBY_ENTRY, body);
}

int LobbyClient::Send(uint16_t kind, const Body& body) {
  if (!Connected()) return -1;
  return wire_.SendFrame(parts_.socket, kind, static_cast<uint32_t>(body.size()), body.data(), true);
}

int LobbyClient::SendRoomSetting() {
  Body body;
  BuildLobbyRoomSetting(body, parts_.settings.room);
  return Send(CK_LOBBY_ROOM_SETTING, body);
}

// --- The lobby dialog ------------------------------------------------------

void LobbyClient::RefreshPressed() {
  const uint32_t now = parts_.clock.NowMs();
  if (ElapsedMs(lastRefreshMs_, now) < kRefreshIntervalMs) {
    parts_.view.ShowBox(kRefreshTooSoon, "エラー", LobbyBoxIcon::kExclamation);
    return;
  }
  RequestRoomList();
  lastRefreshMs_ = now;
}

void LobbyClient::EnterPressed(std::optional<LobbyLine> selected, std::string_view typedPassword) {
  if (parts_.shell.RoomSocketOpen()) return;
  char* password = parts_.settings.room.password;
  std::memset(password, 0, sizeof parts_.settings.room.password);
  if (!selected) return;
  if (selected->locked) {
    const std::string_view typed = CutShiftJis(typedPassword, sizeof parts_.settings.room.password - 1);
    std::memcpy(password, typed.data(), typed.size());
  }
  if (RequestEntry(selected->roomId, password) != 0) return;
  entryPending_ = true;
  parts_.view.EnableEntryButton(false);
}

void LobbyClient::CloseLobbyView() {
  parts_.shell.CancelRoomSettingsDialog();
  if (!parts_.shell.RoomSocketOpen()) CloseConnection();
  parts_.view.Hide();
  parts_.shell.ShowGameWindows();
}

std::optional<std::string> LobbyClient::InformationFor(uint16_t roomId) const {
  const LobbyRoomEntry* room = rooms_.Find(roomId);
  if (room == nullptr) return std::nullopt;
  return RoomInformation(*room);
}

// --- What the lobby sends --------------------------------------------------

DispatchResult LobbyClient::Dispatcher::OnFrame(SocketHandle s, const FrameView& frame) {
  return lobby_.DispatchLobbyFrame(s, frame);
}

DispatchResult LobbyClient::DispatchLobbyFrame(SocketHandle s, const FrameView& frame) {
  // Every body is read whole before a message box opens: socket events keep
  // arriving while it is open, and may end this connection.
  switch (frame.kind) {
    case CK_VERSION:
      return OnVersion(frame.body);
    case CK_LOBBY_REGISTER:
      OnRegisterAnswer(frame.body);
      break;
    case CK_LOBBY_ROOM_LIST: {
      LobbyRoomEntry entry;
      if (ReadLobbyRoomEntry(frame.body, entry)) OnLobbyListEntry(entry);
      break;
    }
    case CK_LOBBY_ENTRY: {
      LobbyEntryAnswer answer;
      if (ReadLobbyEntryAnswer(frame.body, answer)) OnLobbyEntryAnswer(answer);
      break;
    }
    case CK_LOBBY_COUNTERS: {
      LobbyCounters counters;
      if (ReadLobbyCounters(frame.body, counters)) OnLobbyCounters(counters);
      break;
    }
    default:
      break;  // every other kind is ignored
  }
  return s == parts_.socket ? DispatchResult::kKeepReading : DispatchResult::kConnectionClosed;
}

DispatchResult LobbyClient::OnVersion(BodyBytes body) {
  if (!IsSameVersion(body)) {
    CloseConnection();
    CloseLobbyView();
    parts_.messages.ShowErrorMessage(kOtherVersion, 0, 0);
    return DispatchResult::kConnectionClosed;
  }
  if (identified_) return DispatchResult::kKeepReading;
  identified_ = true;
  Body name;
  BuildSendName(name, parts_.settings.playerName, "");
  Send(CK_SEND_NAME, name);
  RequestRoomList();
  if (registrationPending_) {
    registrationPending_ = false;
    AskToRegister();
  }
  return DispatchResult::kKeepReading;
}

void LobbyClient::AskToRegister() {
  if (Send(CK_LOBBY_REGISTER, {}) == 0) registrationAsked_ = true;
}

void LobbyClient::OnRegisterAnswer(BodyBytes body) {
  uint32_t verdict = 0;
  // A verdict that no request of this connection waits for is no verdict.
  if (!registrationAsked_ || !ReadLobbyVerdict(body, verdict)) return;
  registrationAsked_ = false;
  if (verdict == 0) {
    parts_.messages.ShowInfoMessage(kRegisterRefused, 0, 0);
    return;
  }
  SendRoomSetting();
  parts_.registered = 1;
  parts_.shell.ReapplySessionState();
}

void LobbyClient::OnLobbyListEntry(const LobbyRoomEntry& entry) {
  if (entry.sequence == 0) {
    parts_.view.ClearRooms();
    rooms_.Clear();
    if (entry.roomId == kNoLobbyRoom) return;
  }
  if (rooms_.Append(entry)) parts_.view.InsertRoomAtTop(entry);
}

void LobbyClient::OnLobbyEntryAnswer(const LobbyEntryAnswer& answer) {
  // An answer that no request of this connection waits for is no answer.
  if (!entryPending_) return;
  if (answer.allowed == 0) {
    entryPending_ = false;
    parts_.view.ShowBox(kEntryRefused, "Error", LobbyBoxIcon::kStop);
    parts_.view.EnableEntryButton(true);
    return;
  }
  if (answer.hostAddress == 0) {
    // The button stays disabled; a later answer with an address follows.
    parts_.view.ShowBox(kEntryReserved, "Information", LobbyBoxIcon::kInformation);
    return;
  }
  entryPending_ = false;
  CloseConnection();
  CloseLobbyView();
  parts_.view.EnableEntryButton(true);
  parts_.shell.JoinRoom(answer.hostAddress);
}

void LobbyClient::OnLobbyCounters(const LobbyCounters& counters) {
  parts_.view.SetCounterLine(CounterLine(counters));
}

}  // namespace bkm
