#include "lobby-server/options.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>

namespace bkm::lobby {

namespace {

template <typename Number>
bool ReadNumber(const std::string& text, Number& out, uint64_t lo, uint64_t hi) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < lo || value > hi) return false;
  out = static_cast<Number>(value);
  return true;
}

struct Option {
  const char* name;
  std::function<bool(LobbyConfig&, const std::string&)> apply;
};

template <typename Number>
Option NumberOption(const char* name, Number LobbyConfig::*field, uint64_t lo, uint64_t hi) {
  return {name, [field, lo, hi](LobbyConfig& c, const std::string& v) { return ReadNumber(v, c.*field, lo, hi); }};
}

Option TextOption(const char* name, std::string LobbyConfig::*field) {
  return {name, [field](LobbyConfig& c, const std::string& v) {
            c.*field = v;
            return !v.empty();
          }};
}

const std::vector<Option>& Options() {
  constexpr uint64_t kPort = std::numeric_limits<uint16_t>::max();
  constexpr uint64_t kHour = 3600 * 1000;
  static const std::vector<Option> options = {
      NumberOption("--port", &LobbyConfig::port, 0, kPort),
      NumberOption("--http", &LobbyConfig::httpPort, 0, kPort),
      TextOption("--db", &LobbyConfig::database),
      TextOption("--bind", &LobbyConfig::bindAddress),
      NumberOption("--room-port", &LobbyConfig::roomPort, 1, kPort),
      NumberOption("--probe-timeout-ms", &LobbyConfig::probeTimeoutMs, 1, 60000),
      NumberOption("--max-connections", &LobbyConfig::maxConnections, 1, 1000000),
      NumberOption("--max-per-address", &LobbyConfig::maxConnectionsPerAddress, 1, 1000000),
      NumberOption("--max-rooms", &LobbyConfig::maxRooms, 1, 65000),
      NumberOption("--handshake-timeout-ms", &LobbyConfig::handshakeTimeoutMs, 1, kHour),
      NumberOption("--idle-timeout-ms", &LobbyConfig::idleTimeoutMs, 1, 24 * kHour),
  };
  return options;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& arguments) {
  ParsedOptions parsed;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    const std::string& name = arguments[i];
    const Option* option = nullptr;
    for (const Option& o : Options()) {
      if (name == o.name) option = &o;
    }
    if (option == nullptr) {
      parsed.error = "unknown option " + name;
      return parsed;
    }
    if (i + 1 >= arguments.size()) {
      parsed.error = name + " needs a value";
      return parsed;
    }
    if (!option->apply(parsed.config, arguments[i + 1])) {
      parsed.error = "bad value for " + name + ": " + arguments[i + 1];
      return parsed;
    }
  }
  return parsed;
}

}  // namespace bkm::lobby
