#include "game/lobby/lobby_client.h"

#include <cstdio>
#include <cstring>

#include "common/shift_jis.h"
#include "game/net/message_kind.h"
#include "game/world/world.h"

namespace bkm {

namespace {

constexpr uint32_t kRefreshIntervalMs = 10000;
// How long an address may take to answer while another is left to try.
constexpr uint32_t kConnectDeadlineMs = 5000;
// WSAHOST_NOT_FOUND and WSAETIMEDOUT.
constexpr int kHostNotFound = 11001;
constexpr int kTimedOut = 10060;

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
// The error log's texts for a connection that failed (Shift-JIS, as every
// line of the log), followed by LobbyHost, the address tried and the code.
constexpr const char* kLogSocketFailed = "ソケットの作成に失敗しました。";
constexpr const char* kLogNoSuchHost = "指定されたホストは存在しません。";
constexpr const char* kLogNoDelayFailed = "遅延送信アルゴリズムの解除に失敗しました。";
constexpr const char* kLogAsyncFailed = "ソケットの非同期設定に失敗しました。";
constexpr const char* kLogConnectFailed = "ロビーへの接続に失敗しました。";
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
  SocketPort& sockets = parts_.sockets;
  UserMessages& messages = parts_.messages;
  addresses_.clear();
  tried_ = 0;
  const SocketHandle s = sockets.CreateTcp();
  if (s == kNoSocket) {
    const int error = sockets.LastError();
    LogFailure(kLogSocketFailed, nullptr, error);
    messages.ShowErrorMessage(kSocketFailed, error, 0);
    return 0;
  }
  int error = 0;
  if (!parts_.names.LookUp(parts_.settings.lobbyHost, addresses_, error) || addresses_.empty()) {
    if (error == 0) error = kHostNotFound;
    addresses_.clear();
    sockets.Close(s);
    LogFailure(kLogNoSuchHost, nullptr, error);
    messages.ShowErrorMessage(kNoSuchHost, error, 0);
    return 0;
  }
  switch (ConnectNext(s)) {
    case Attempt::kUnderWay:
      SetState(LobbyState::kConnecting);
      return 1;
    case Attempt::kNoAnswer:
      messages.ShowErrorMessage(kConnectFailedCode, sockets.LastError(), 0);
      return 0;
    case Attempt::kLocalFailure:
      return 0;
  }
  return 0;
}

LobbyClient::Attempt LobbyClient::ConnectNext(SocketHandle s) {
  SocketPort& sockets = parts_.sockets;
  UserMessages& messages = parts_.messages;
  while (tried_ < addresses_.size()) {
    if (s == kNoSocket) s = sockets.CreateTcp();
    const char* failed = nullptr;
    const char* logged = nullptr;
    if (s == kNoSocket) {
      failed = kSocketFailed, logged = kLogSocketFailed;
    } else if (!sockets.SetNoDelay(s)) {
      failed = kNoDelayFailed, logged = kLogNoDelayFailed;
    } else if (!sockets.RequestEvents(s, kSocketRead | kSocketWrite | kSocketConnect | kSocketClose)) {
      failed = kAsyncFailed, logged = kLogAsyncFailed;
    }
    if (failed != nullptr) {
      // Not the address's fault: the next one would fail the same way.
      const int error = sockets.LastError();
      if (s != kNoSocket) sockets.Close(s);
      LogFailure(logged, nullptr, error);
      messages.ShowErrorMessage(failed, error, 0);
      return Attempt::kLocalFailure;
    }
    const uint32_t address = addresses_[tried_++];
    buffer_.Allocate();
    if (sockets.Connect(s, SocketAddress{address, port_})) {
      parts_.socket = s;
      attemptStartedMs_ = parts_.clock.NowMs();
      // The last address waits for the system's own verdict, as a lobby of
      // one address always did.
      if (tried_ < addresses_.size()) parts_.view.StartConnectDeadline(kConnectDeadlineMs);
      return Attempt::kUnderWay;
    }
    LogFailure(kLogConnectFailed, &address, sockets.LastError());
    sockets.Close(s);
    s = kNoSocket;
  }
  return Attempt::kNoAnswer;
}

bool LobbyClient::TryNextAddress(int error) {
  if (tried_ == 0) return false;
  LogFailure(kLogConnectFailed, &addresses_[tried_ - 1], error);
  if (tried_ >= addresses_.size()) return false;
  const SocketHandle old = parts_.socket;
  parts_.socket = kNoSocket;
  parts_.view.StopConnectDeadline();
  wire_.ForgetSocket(old);
  parts_.sockets.Close(old);
  switch (ConnectNext(kNoSocket)) {
    case Attempt::kUnderWay:
      return true;
    case Attempt::kNoAnswer:
      OnConnectFailed();
      return true;
    case Attempt::kLocalFailure:
      // Shown already: the connection is over.
      CloseConnection();
      CloseLobbyView();
      return true;
  }
  return true;
}

void LobbyClient::LogFailure(const char* what, const uint32_t* address, int error) {
  std::string line = std::string("[LOBBY]") + what + " " + parts_.settings.lobbyHost;
  if (address != nullptr) {
    uint8_t b[4];
    std::memcpy(b, address, 4);
    char where[32];
    std::snprintf(where, sizeof where, " (%u.%u.%u.%u:%u)", b[0], b[1], b[2], b[3], port_);
    line += where;
  }
  line += " [" + std::to_string(error) + "]";
  parts_.log.LogError(line.c_str());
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
      if (error != 0 && !TryNextAddress(error)) OnConnectFailed();
      break;
    case kSocketClose:
      // A lobby that ends the connection before its version did not answer.
      if (Identified() || !TryNextAddress(error)) OnConnectionLost();
      break;
    default:
      break;
  }
}

void LobbyClient::OnConnectDeadline() {
  if (!Connected() || Identified() || tried_ >= addresses_.size()) return;
  // A notice of an earlier address's deadline may come late, and a timer
  // may end a little before the clock says it should: the rest is waited.
  const uint32_t elapsed = ElapsedMs(attemptStartedMs_, parts_.clock.NowMs());
  if (elapsed < kConnectDeadlineMs) {
    parts_.view.StartConnectDeadline(kConnectDeadlineMs - elapsed);
    return;
  }
  TryNextAddress(kTimedOut);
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
  if (state_ == LobbyState::kEntering) parts_.view.EnableEntryButton(true);
  SetState(LobbyState::kNone);
  const SocketHandle s = parts_.socket;
  if (s == kNoSocket) return;
  parts_.view.StopConnectDeadline();
  parts_.socket = kNoSocket;
  wire_.ForgetSocket(s);
  parts_.sockets.Close(s);
}

void LobbyClient::SetState(LobbyState state) {
  state_ = state;
  parts_.registered = state == LobbyState::kRegistered ? 1 : 0;
}

// The lobby's version was accepted: this address is the one that answered.
bool LobbyClient::Identified() const {
  return state_ != LobbyState::kNone && state_ != LobbyState::kConnecting &&
         state_ != LobbyState::kConnectingToRegister;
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
  } else if (Identified()) {
    RequestRoomList();
  }
  ShowLobbyView();
}

void LobbyClient::RegisterRoom() {
  switch (state_) {
    case LobbyState::kNone:
      // Asked for once the lobby's version has been accepted.
      if (ConnectLobby() != 0) SetState(LobbyState::kConnectingToRegister);
      return;
    case LobbyState::kConnecting:
      SetState(LobbyState::kConnectingToRegister);
      return;
    case LobbyState::kEntering:
      // The host of a room waits for no other room.
      parts_.view.EnableEntryButton(true);
      AskToRegister();
      return;
    case LobbyState::kIdentified:
      AskToRegister();
      return;
    case LobbyState::kConnectingToRegister:
    case LobbyState::kRegistering:
    case LobbyState::kRegistered:
      return;  // asked for already
  }
}

void LobbyClient::UnregisterRoom() {
  // No message: the lobby sees the connection end.
  CloseConnection();
  parts_.shell.ReapplySessionState();
}

void LobbyClient::ReportRoomState() {
  if (state_ != LobbyState::kRegistered) return;
  Body body;
  BuildLobbyRoomState(body, static_cast<uint16_t>(parts_.world.players.size()), ReportedState(parts_.session));
  Send(CK_LOBBY_ROOM_STATE, body);
}

void LobbyClient::RoomSettingChanged() {
  if (state_ == LobbyState::kRegistered) SendRoomSetting();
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
  // Before the lobby has heard the name, the lines are those of an earlier
  // connection: the list that follows the name replaces them.
  if (state_ != LobbyState::kIdentified && state_ != LobbyState::kEntering) return;
  if (RequestEntry(selected->roomId, password) != 0) return;
  SetState(LobbyState::kEntering);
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
  if (Identified()) return DispatchResult::kKeepReading;
  // This address answered: it is the lobby of this connection.
  parts_.view.StopConnectDeadline();
  const bool registering = state_ == LobbyState::kConnectingToRegister;
  SetState(LobbyState::kIdentified);
  Body name;
  BuildSendName(name, parts_.settings.playerName, "");
  Send(CK_SEND_NAME, name);
  RequestRoomList();
  if (registering) AskToRegister();
  return DispatchResult::kKeepReading;
}

void LobbyClient::AskToRegister() {
  SetState(Send(CK_LOBBY_REGISTER, {}) == 0 ? LobbyState::kRegistering : LobbyState::kIdentified);
}

void LobbyClient::OnRegisterAnswer(BodyBytes body) {
  uint32_t verdict = 0;
  // A verdict that no request of this connection waits for is no verdict.
  if (state_ != LobbyState::kRegistering || !ReadLobbyVerdict(body, verdict)) return;
  if (verdict == 0) {
    SetState(LobbyState::kIdentified);
    parts_.messages.ShowInfoMessage(kRegisterRefused, 0, 0);
    return;
  }
  SendRoomSetting();
  SetState(LobbyState::kRegistered);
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
  if (state_ != LobbyState::kEntering) return;
  if (answer.allowed == 0) {
    SetState(LobbyState::kIdentified);
    parts_.view.ShowBox(kEntryRefused, "Error", LobbyBoxIcon::kStop);
    parts_.view.EnableEntryButton(true);
    return;
  }
  if (answer.hostAddress == 0) {
    // The button stays disabled; a later answer with an address follows.
    parts_.view.ShowBox(kEntryReserved, "Information", LobbyBoxIcon::kInformation);
    return;
  }
  SetState(LobbyState::kIdentified);
  CloseConnection();
  CloseLobbyView();
  parts_.view.EnableEntryButton(true);
  parts_.shell.JoinRoom(answer.hostAddress);
}

void LobbyClient::OnLobbyCounters(const LobbyCounters& counters) {
  parts_.view.SetCounterLine(CounterLine(counters));
}

}  // namespace bkm
