#include "lobby-server/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace bkm::lobby {
namespace {

TEST(OptionsTest, TheCommandLineSetsTheConfig) {
  const ParsedOptions p = ParseOptions({"--port", "2300", "--db", "x.sqlite", "--http", "0", "--max-per-address", "3"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.config.port, 2300);
  EXPECT_EQ(p.config.database, "x.sqlite");
  EXPECT_EQ(p.config.httpPort, 0);
  EXPECT_EQ(p.config.maxConnectionsPerAddress, 3u);
  EXPECT_EQ(p.config.roomPort, 4913) << "untouched values keep their defaults";
  EXPECT_EQ(ParseOptions({}).config.port, 2236);
}

TEST(OptionsTest, BadCommandLinesAreNamed) {
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--port", "65536"}, "bad value for --port: 65536"},
      {{"--port", "12ab"}, "bad value for --port: 12ab"},
      {{"--port", "-1"}, "bad value for --port: -1"},
      {{"--port"}, "--port needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
      {{"--db", ""}, "bad value for --db: "},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseOptions(c.arguments).error, c.error);
}

std::string ConfigFile(const char* name, const std::string& text) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(OptionsTest, AConfigurationFileSetsWhatLaterOptionsMayOverride) {
  const std::string path = ConfigFile("lobby.conf",
                                      "# the lobby\n"
                                      "port 2300\n"
                                      "  db = /var/lib/lobby.sqlite   # in the state folder\n"
                                      "\n"
                                      "max-rooms=12\n");
  ParsedOptions p = ParseOptions({"--http", "0", "--config", path, "--db", "here.sqlite"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.config.port, 2300);
  EXPECT_EQ(p.config.httpPort, 0);
  EXPECT_EQ(p.config.maxRooms, 12u);
  EXPECT_EQ(p.config.database, "here.sqlite") << "an option after the file wins";
  EXPECT_EQ(ParseOptions({"--db", "here.sqlite", "--config", path}).config.database, "/var/lib/lobby.sqlite");

  // The sample that comes with the server names every default.
  p = ParseOptions({"--config", BKM_LOBBY_SAMPLE_CONFIG});
  ASSERT_EQ(p.error, "");
  EXPECT_TRUE(p.config == LobbyConfig{}) << "every line shows the default";
  std::ifstream sample(BKM_LOBBY_SAMPLE_CONFIG);
  const std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  for (const std::string& name : OptionNames())
    EXPECT_NE(text.find("\n" + name.substr(2) + " "), std::string::npos) << name << " is missing from the sample";
}

TEST(OptionsTest, BadConfigurationFilesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"port 2300 2301\n", "expected a name and one value"},
      {"port\n", "expected a name and one value"},
      {"colour red\n", "bad.conf:1: unknown option --colour"},
      {"# a comment\n\nport 99999\n", "bad.conf:3: bad value for --port: 99999"},
  };
  for (const auto& c : cases) {
    const std::string path = ConfigFile("bad.conf", c.text);
    EXPECT_NE(ParseOptions({"--config", path}).error.find(c.error), std::string::npos) << c.text;
  }
  EXPECT_EQ(ParseOptions({"--config", "/nonexistent/lobby.conf"}).error, "cannot read /nonexistent/lobby.conf");
  // A file that reads itself ends instead of reading for ever.
  const std::string self = ::testing::TempDir() + "self.conf";
  ConfigFile("self.conf", "config " + self + "\n");
  EXPECT_NE(ParseOptions({"--config", self}).error, "");
}

TEST(OptionsTest, HelpNamesEveryOption) {
  EXPECT_TRUE(ParseOptions({"--port", "1", "--help"}).help);
  const std::string usage = Usage();
  for (const std::string& name : OptionNames()) EXPECT_NE(usage.find(name + " "), std::string::npos) << name;
  for (const char* name : {"--config", "--help", "--version"}) EXPECT_NE(usage.find(name), std::string::npos) << name;
  EXPECT_TRUE(ParseOptions({"--version"}).version);
}

}  // namespace
}  // namespace bkm::lobby
