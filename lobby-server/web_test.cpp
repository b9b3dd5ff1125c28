// The lobby's web side: the JSON of the room list, and the page as a real
// headless browser shows it. A registered room appears with its comment;
// its password never does.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lobby-server/testing/lobby_peer.h"
#include "lobby-server/testing/test_server.h"

namespace bkm::lobby {
namespace {

using testing::LobbyPeer;
using testing::RoomPort;
using testing::TestServer;

// Shift-JIS bytes of "戦車部屋" and of "初心者歓迎", as the game sends them.
const char kRoomName[] = "\x90\xED\x8E\xD4\x95\x94\x89\xAE";
const char kComment[] = "\x8F\x89\x90\x53\x8E\xD2\x8A\xBD\x8C\x7D <b>&</b>";

std::unique_ptr<LobbyPeer> Host(uint16_t port, const char* name, const char* comment, const char* password) {
  auto host = std::make_unique<LobbyPeer>(port);
  EXPECT_TRUE(host->Identify("host"));
  host->Send(CK_LOBBY_REGISTER);
  EXPECT_TRUE(host->NextOf(CK_LOBBY_REGISTER));
  RoomSetting s{};
  s.maxIn = 6;
  std::strcpy(s.name, name);
  std::strcpy(s.comment, comment);
  std::strcpy(s.password, password);
  std::strcpy(s.mngPassword, "mngsecret");
  Body body;
  BuildLobbyRoomSetting(body, s);
  host->Send(CK_LOBBY_ROOM_SETTING, body);
  Body state;
  BuildLobbyRoomState(state, 3, 1);
  host->Send(CK_LOBBY_ROOM_STATE, state);
  // The list comes after the setting and the state: once it is back, both are in.
  EXPECT_TRUE(host->RequestList().ok);
  return host;
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Bound());
    hosts.push_back(Host(server.Port(), kRoomName, kComment, "pw-hidden"));
    hosts.push_back(Host(server.Port(), "open room", "come in", ""));
  }
  RoomPort roomPort{true};
  TestServer server{TestServer::Config(roomPort.Port()), ::testing::TempDir() + "/web-" + std::to_string(getpid())};
  std::vector<std::unique_ptr<LobbyPeer>> hosts;
};

TEST_F(WebTest, TheJsonListsTheRoomsInUtf8WithoutPasswords) {
  httplib::Client client("127.0.0.1", server.HttpPort());
  auto response = client.Get("/rooms.json");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(response->body.find("pw-hidden"), std::string::npos);
  EXPECT_EQ(response->body.find("mngsecret"), std::string::npos);
  const auto json = nlohmann::json::parse(response->body);
  ASSERT_EQ(json["rooms"].size(), 2u);
  const auto& first = json["rooms"][0];
  EXPECT_EQ(first["name"], "戦車部屋");
  EXPECT_EQ(first["comment"], "初心者歓迎 <b>&</b>");
  EXPECT_EQ(first["players"], 3);
  EXPECT_EQ(first["maxPlayers"], 6);
  EXPECT_EQ(first["state"], "before battle");
  EXPECT_EQ(first["locked"], true);
  EXPECT_EQ(json["rooms"][1]["locked"], false);
  // The counters of the game's lobby window: both hosts are in their rooms.
  const auto& counters = json["counters"];
  EXPECT_EQ(counters["rooms"], 2);
  EXPECT_EQ(counters["connections"], 2);
  EXPECT_EQ(counters["inLobby"], 0);
  EXPECT_EQ(counters["today"], 1) << "both hosts come from one address";

  EXPECT_EQ(client.Post("/rooms.json", "x", "text/plain")->status, 405) << "read-only";
}

// The browser's path on this machine, or empty.
std::string FindOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// What the browser made of the page: its DOM after loading.
std::string DumpDom(const std::string& browser, const std::string& url) {
  char profile[] = "/tmp/bkm-chromium-XXXXXX";
  if (mkdtemp(profile) == nullptr) return "";
  std::string command = "timeout 60 " + browser +
                        " --headless --disable-gpu --no-first-run --disable-background-networking"
                        " --disable-component-update --disable-sync --user-data-dir=" +
                        profile;
  if (geteuid() == 0) command += " --no-sandbox";
  command += " --dump-dom '" + url + "' 2>/dev/null";
  std::string dom;
  if (FILE* out = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0) dom.append(chunk, n);
    pclose(out);
  }
  std::system(("rm -rf " + std::string(profile)).c_str());
  return dom;
}

TEST_F(WebTest, AHeadlessBrowserShowsTheRoomsAndNoPassword) {
  const std::string browser = FindOnPath("chromium");
  ASSERT_NE(browser, "") << "chromium is not on PATH (scripts/setup.sh installs it)";
  const std::string dom = DumpDom(browser, "http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/");
  ASSERT_NE(dom.find("<table id=\"rooms\">"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td class=\"name\">戦車部屋</td>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("初心者歓迎 &lt;b&gt;&amp;&lt;/b&gt;"), std::string::npos) << "the comment, as text" << dom;
  EXPECT_NE(dom.find("open room"), std::string::npos);
  EXPECT_NE(dom.find("3/6"), std::string::npos);
  EXPECT_NE(dom.find("2 部屋| 接続数 2人| ロビー内 0人| 本日 1人"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("pw-hidden"), std::string::npos);
  EXPECT_EQ(dom.find("mngsecret"), std::string::npos);
}

}  // namespace
}  // namespace bkm::lobby
