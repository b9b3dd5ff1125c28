#include "game/net/chat.h"

#include <algorithm>
#include <cstring>

#include "common/shift_jis.h"
#include "game/net/connection_table.h"
#include "game/net/message_kind.h"
#include "game/net/wire.h"
#include "game/world/player_list.h"

namespace bkm {

namespace {

constexpr const char* kEverybodyButton = "全体(&C)";
constexpr const char* kTeamButton = "チーム(&C)";

bool Addressed(uint8_t team, const Player& p) { return team == kChatEverybody || p.team == team; }

// While a battle runs, those out of it are heard only by each other.
bool SilencedInBattle(bool running, const Player& speaker, const Player& listener) {
  return running && speaker.life != kAlive && listener.life == kAlive;
}

// The host's relay: to the addressees, never back to the speaker.
bool RelayReaches(const Player& receiver, const Player& speaker, uint8_t team, bool running) {
  return Addressed(team, receiver) && receiver.id != speaker.id && !SilencedInBattle(running, speaker, receiver);
}

bool Running(const ChatRoom& room) { return room.state == SessionState::kRunning; }

void SendToClients(const ChatRoom& room, const Body& body, const Player& speaker, uint8_t team) {
  if (room.clients == nullptr) return;
  for (const Connection& c : room.clients->Entries()) {
    const Player* receiver = FindPlayer(room.world.players, c.playerId);
    if (receiver == nullptr || !RelayReaches(*receiver, speaker, team, Running(room))) continue;
    room.wire.SendFrame(c.socket, CK_CHAT, static_cast<uint32_t>(body.size()), body.data());
  }
}

// A client's line names the player of its own connection, or nobody.
bool SpeaksForItself(const ChatRoom& room, SocketHandle from, uint16_t speaker) {
  const Connection* c = room.clients != nullptr ? room.clients->FindConnectionBySocket(from) : nullptr;
  return c != nullptr && c->playerId == speaker;
}

}  // namespace

ChatRecord MakeChatRecord(uint16_t speaker, uint8_t team, std::string_view text) {
  ChatRecord r;
  r.speaker = speaker;
  r.team = team;
  const std::string_view fits = CutShiftJis(text, kMaxChatBytes);
  std::memcpy(r.text, fits.data(), fits.size());
  return r;
}

ChatMode ChatModeFrom(uintptr_t value) { return value == 1 ? ChatMode::kTeam : ChatMode::kEverybody; }

ChatMode NextChatMode(ChatMode mode) { return mode == ChatMode::kTeam ? ChatMode::kEverybody : ChatMode::kTeam; }

const char* ChatModeButtonText(ChatMode mode) { return mode == ChatMode::kTeam ? kTeamButton : kEverybodyButton; }

void ShowChatLine(const ChatRecord& record, const World& world, SessionState state, ChatListView& list) {
  const Player* speaker = FindPlayer(world.players, record.speaker);
  const Player* own = FindPlayer(world.players, world.ownPlayerId);
  if (speaker == nullptr || own == nullptr) return;
  if (state == SessionState::kRunning && speaker->hitPoints == 0 && own->hitPoints != 0) return;
  const uint32_t colour = record.team == kChatEverybody ? kChatEverybodyColour : kChatTeamColour;
  const auto length = static_cast<size_t>(std::find(record.text, record.text + sizeof record.text, '\0') - record.text);
  const std::string_view text(record.text, length);
  const int position = list.AddLine(std::string(PlayerName(*speaker)) + " : " + std::string(text), colour);
  if (position >= static_cast<int>(kChatListLines)) list.DeleteFirstLine();
  list.Repaint();
}

int SendChat(const ChatRoom& room, std::string_view text, uint16_t speaker, uint8_t team) {
  Body body;
  if (!BuildChat(body, speaker, team, text)) return -1;
  if (!room.hosting) {
    if (room.hostSocket != kNoSocket) {
      room.wire.SendFrame(room.hostSocket, CK_CHAT, static_cast<uint32_t>(body.size()), body.data());
    }
    return 0;
  }
  const Player* p = FindPlayer(room.world.players, speaker);
  if (p == nullptr) return -1;
  SendToClients(room, body, *p, team);
  return 0;
}

int OnChatFrame(const ChatRoom& room, SocketHandle from, const FrameView& frame, ChatLineSink& show) {
  ChatBody chat;
  if (!ReadChat(frame.body, chat) || chat.text.find('\0') != std::string_view::npos) return -1;
  if (room.hosting && !SpeaksForItself(room, from, chat.speaker)) return -1;
  const Player* own = FindPlayer(room.world.players, room.world.ownPlayerId);
  const Player* speaker = FindPlayer(room.world.players, chat.speaker);
  if (own == nullptr || speaker == nullptr) return -1;
  if (Addressed(chat.team, *own) && !SilencedInBattle(Running(room), *speaker, *own)) {
    show.ShowChatLine(MakeChatRecord(chat.speaker, chat.team, chat.text));
  }
  if (room.hosting) SendChat(room, chat.text, chat.speaker, chat.team);
  return 0;
}

void SubmitChatInput(const ChatRoom& room, std::string_view typed, ChatMode mode, ChatLineSink& show) {
  const uint16_t own = room.world.ownPlayerId;
  const Player* p = FindPlayer(room.world.players, own);
  const uint8_t team = mode == ChatMode::kTeam && p != nullptr ? p->team : kChatEverybody;
  const ChatRecord record = MakeChatRecord(own, team, typed);
  SendChat(room, record.text, own, team);
  show.ShowChatLine(record);
}

}  // namespace bkm
