#include "lobby-server/options.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace bkm::lobby
