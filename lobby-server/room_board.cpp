/*
 * Holds the latest room list and renders it as JSON or as an HTML page. Publish swaps in a
 * complete immutable list under a mutex and Snapshot hands out a shared reference to it, so a
 * reader can render without holding the lock. The two renderers are plain functions of the list
 * and counters passed to them and touch no shared state. Room texts are converted from CP932 to
 * UTF-8 in both, and escaped afterwards for HTML.
 */
#include "lobby-server/room_board.h"

#include <nlohmann/json.hpp>

#include "lobby-server/text_encoding.h"

namespace bkm::lobby {

namespace {

// Bilingual form for the page; its cases must stay in step with StateName, and an unlisted state
// leaves the cell empty.
const char* StateLabel(uint32_t state) {
  switch (state) {
    case 1: return "開始前 (before battle)";
    case 2: return "ゲーム中 (in battle)";
    case 3: return "結果画面 (result)";
    default: return "";
  }
}

// Works bytewise, since bytes of a multibyte UTF-8 character never equal the ASCII ones matched
// here. Dropping '\r' makes CRLF a single break: "a<b\r\nc" becomes "a&lt;b<br>c".
std::string Html(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      case '\r': break;
      case '\n': out += "<br>"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

const char* StateName(uint32_t state) {
  switch (state) {
    case 1: return "before battle";
    case 2: return "in battle";
    case 3: return "result";
    default: return "";
  }
}

void RoomBoard::Publish(std::vector<PublicRoom> rooms) {
  // Allocated before locking, so readers wait only for the pointer swap.
  auto snapshot = std::make_shared<const std::vector<PublicRoom>>(std::move(rooms));
  std::lock_guard<std::mutex> lock(mutex_);
  rooms_ = std::move(snapshot);
}

// The returned list stays unchanged and alive for its holder even when Publish replaces it
// meanwhile.
RoomSnapshot RoomBoard::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rooms_;
}

std::string RoomsJson(const std::vector<PublicRoom>& rooms, const LobbyCounters& counters) {
  nlohmann::json list = nlohmann::json::array();
  for (const PublicRoom& r : rooms) {
    list.push_back({{"name", Utf8FromCp932(r.name)},
                    {"comment", Utf8FromCp932(r.comment)},
                    {"creator", Utf8FromCp932(r.creator)},
                    {"players", r.players},
                    {"maxPlayers", r.maxPlayers},
                    {"state", StateName(r.state)},
                    {"locked", r.locked}});
  }
  // The room count comes from the counters, not from the length of the list.
  const nlohmann::json shown = {{"rooms", counters.rooms},         {"connections", counters.connections},
                                 {"inLobby", counters.lobbyPlayers},     {"today", counters.today},
                                 {"thisMonth", counters.thisMonth}, {"thisYear", counters.thisYear}};
  // Compact output with UTF-8 left unescaped; with the replace handler an invalid byte becomes
  // U+FFFD, where the default handler would throw.
  return nlohmann::json{{"rooms", list}, {"counters", shown}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string RoomsPage(const std::vector<PublicRoom>& rooms, const LobbyCounters& counters) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"refresh\" content=\"30\"><title>Brakmor ロビー</title>"
      "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}"
      "td,th{border:1px solid #999;padding:.3em .6em;vertical-align:top}</style></head><body>\n"
      "<h1>Brakmor ロビー</h1>\n";
  // The line the game's lobby window shows.
  page += "<p id=\"counters\">" + std::to_string(counters.rooms) + " 部屋| 接続数 " +
          std::to_string(counters.connections) + "人| ロビー内 " + std::to_string(counters.lobbyPlayers) + "人| 本日 " +
          std::to_string(counters.today) + "人| 月間 " + std::to_string(counters.thisMonth) + "人| 年間 " +
          std::to_string(counters.thisYear) + "人</p>\n";
  if (rooms.empty()) {
    page += "<p id=\"no-rooms\">部屋はありません (no rooms)</p>\n";
  } else {
    page += "<table id=\"rooms\"><thead><tr><th>部屋名</th><th>作成者</th><th>人数</th><th>状態</th><th>鍵</th>"
            "<th>コメント</th></tr></thead><tbody>\n";
    for (const PublicRoom& r : rooms) {
      // Html must wrap each room text, as hosts could otherwise put markup into the page.
      page += "<tr><td class=\"name\">" + Html(Utf8FromCp932(r.name)) + "</td><td>" +
              Html(Utf8FromCp932(r.creator)) + "</td><td>" + std::to_string(r.players) + "/" +
              std::to_string(r.maxPlayers) + "</td><td>" + StateLabel(r.state) + "</td><td>" +
              (r.locked ? "○" : "") + "</td><td class=\"comment\">" + Html(Utf8FromCp932(r.comment)) +
              "</td></tr>\n";
    }
    page += "</tbody></table>\n";
  }
  page += "</body></html>\n";
  return page;
}

}  // namespace bkm::lobby
