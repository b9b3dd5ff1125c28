// Chat: one-line messages to everybody in the room or to one's own team. A
// line is sent to the host as CK_CHAT; the host shows it if it is meant for
// it and relays it to every other player it is meant for; each addressee's
// chat list shows it. Players out of a running battle talk only among
// themselves. Texts are Shift-JIS bytes, 1 to 255 of them on the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/catalog.h"
#include "game/net/frame.h"
#include "game/net/socket_port.h"
#include "game/session/session_state.h"
#include "game/world/world.h"

namespace bkm {

class ConnectionTable;
class Wire;

// A line as the chat list is given it (WM_USER+7 carries its address), and
// the form of a received line in memory: the text has its terminator.
struct ChatRecord {
  uint16_t speaker = 0;
  uint8_t team = kChatEverybody;  // the team addressed
  char text[kMaxChatBytes + 1] = {};
};

// A record of this text, cut on a character boundary to what fits.
ChatRecord MakeChatRecord(uint16_t speaker, uint8_t team, std::string_view text);


// The chat input's mode: to everybody or to the own team.
enum class ChatMode : uint8_t { kEverybody = 0, kTeam = 1 };
// WM_USER+8's value: 2 or more is everybody.
ChatMode ChatModeFrom(uintptr_t value);
ChatMode NextChatMode(ChatMode mode);
// The mode button's text: "全体(&C)" or "チーム(&C)".
const char* ChatModeButtonText(ChatMode mode);

// Colours of the chat list's lines (0x00BBGGRR): lines to a team blue, lines
// to everybody black.
constexpr uint32_t kChatTeamColour = 0xFF0000;
constexpr uint32_t kChatEverybodyColour = 0x000000;
// The chat list keeps the newest lines.
constexpr size_t kChatListLines = 1000;

// The chat list window as ShowChatLine uses it.
class ChatListView {
 public:
  virtual ~ChatListView() = default;
  // Appends a line in its colour and selects it (so that it scrolls into
  // view); its position, or -1 when the list could not take it.
  virtual int AddLine(const std::string& text, uint32_t colour) = 0;
  virtual void DeleteFirstLine() = 0;
  virtual void Repaint() = 0;
};

// The chat list's handler of WM_USER+7: "name : text" in the line's colour,
// unless the speaker or the own player is not in the room, or the speaker is
// out of a running battle (no hit points) and the own player is not. The
// oldest line goes once the list holds more than 1,000.
void ShowChatLine(const ChatRecord& record, const World& world, SessionState state, ChatListView& list);

// Where received lines are shown: the chat list (through WM_USER+7).
class ChatLineSink {
 public:
  virtual ~ChatLineSink() = default;
  virtual void ShowChatLine(const ChatRecord& record) = 0;
};

// The room as chat sees it for one call.
struct ChatRoom {
  Wire& wire;
  const World& world;
  SessionState state;
  bool hosting;
  SocketHandle hostSocket;           // a client's connection to its host
  const ConnectionTable* clients;    // the host's connections, in table order
};

// A client sends the line to its host; the host sends it to every client
// whose player it is meant for. -1 for an empty text or one over 255 bytes,
// and on the host for a speaker who is not in the room; send failures are
// not reported.
int SendChat(const ChatRoom& room, std::string_view text, uint16_t speaker, uint8_t team);

// CK_CHAT from `from`, in either role: shown when meant for the own player,
// and on the host relayed to the others. A body that does not hold exactly
// its text, a text with a zero byte in it, a speaker or own player not in
// the room, and on the host a speaker other than the player of the sending
// connection: dropped (-1).
int OnChatFrame(const ChatRoom& room, SocketHandle from, const FrameView& frame, ChatLineSink& show);

// Enter in the chat input: the typed text (cut to 255 bytes on a character
// boundary) to the own team in team mode when the own player is in the
// room, otherwise to everybody; sent (when not empty) and shown locally,
// since nobody receives his own line back.
void SubmitChatInput(const ChatRoom& room, std::string_view typed, ChatMode mode, ChatLineSink& show);

}  // namespace bkm
