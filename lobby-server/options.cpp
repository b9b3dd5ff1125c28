#include "lobby-server/options.h"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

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
  const char* help;
};

template <typename Number>
Option NumberOption(const char* name, Number LobbyConfig::*field, uint64_t lo, uint64_t hi, const char* help) {
  return {name, [field, lo, hi](LobbyConfig& c, const std::string& v) { return ReadNumber(v, c.*field, lo, hi); },
          help};
}

Option TextOption(const char* name, std::string LobbyConfig::*field, const char* help) {
  return {name,
          [field](LobbyConfig& c, const std::string& v) {
            c.*field = v;
            return !v.empty();
          },
          help};
}

const std::vector<Option>& Options() {
  constexpr uint64_t kPort = std::numeric_limits<uint16_t>::max();
  constexpr uint64_t kHour = 3600 * 1000;
  static const std::vector<Option> options = {
      NumberOption("--port", &LobbyConfig::port, 0, kPort, "the game's lobby port (2236; 0: any free port)"),
      NumberOption("--http", &LobbyConfig::httpPort, 0, kPort, "the room list's web page and JSON (8236)"),
      TextOption("--db", &LobbyConfig::database, "the visitor counters' SQLite file (lobby.sqlite)"),
      TextOption("--bind", &LobbyConfig::bindAddress, "the address both ports listen on (0.0.0.0)"),
      NumberOption("--room-port", &LobbyConfig::roomPort, 1, kPort, "where a registering host must answer (4913)"),
      NumberOption("--probe-timeout-ms", &LobbyConfig::probeTimeoutMs, 1, 60000,
                   "how long the connect back to a host may take (3000)"),
      NumberOption("--max-connections", &LobbyConfig::maxConnections, 1, 1000000, "connections in all (5000)"),
      NumberOption("--max-per-address", &LobbyConfig::maxConnectionsPerAddress, 1, 1000000,
                   "connections from one address (16)"),
      NumberOption("--max-rooms", &LobbyConfig::maxRooms, 1, 65000, "registered rooms (1000)"),
      NumberOption("--handshake-timeout-ms", &LobbyConfig::handshakeTimeoutMs, 1, kHour,
                   "time for a new peer to say its name (10000)"),
      NumberOption("--idle-timeout-ms", &LobbyConfig::idleTimeoutMs, 1, 24 * kHour,
                   "time a player without a room may stay silent (1800000)"),
      NumberOption("--frame-timeout-ms", &LobbyConfig::frameTimeoutMs, 1, kHour,
                   "time to finish a begun frame (10000)"),
      NumberOption("--send-stall-timeout-ms", &LobbyConfig::sendStallTimeoutMs, 1, kHour,
                   "time a peer may take nothing of what is sent to it (30000)"),
      NumberOption("--frames-per-second", &LobbyConfig::framesPerSecond, 1, 100000,
                   "frames one peer may send a second, sustained (10)"),
      NumberOption("--frames-burst", &LobbyConfig::framesBurst, 1, 100000, "frames one peer may send at once (40)"),
      NumberOption("--max-queued-bytes", &LobbyConfig::maxQueuedBytes, 4096, size_t{1} << 32,
                   "bytes that may wait to be sent to one peer (4194304)"),
      NumberOption("--max-queued-bytes-total", &LobbyConfig::maxQueuedBytesTotal, 65536, size_t{1} << 40,
                   "bytes that may wait to be sent to all peers together (268435456)"),
      NumberOption("--list-interval-ms", &LobbyConfig::listIntervalMs, 0, kHour,
                   "a peer's list requests closer together are not answered (1000)"),
      NumberOption("--list-rebuild-ms", &LobbyConfig::listRebuildMs, 1, 60000,
                   "the shared room list is encoded at most this often (250)"),
      NumberOption("--connects-per-second", &LobbyConfig::connectsPerSecond, 1, 1000000,
                   "new connections of one address a second, sustained (10)"),
      NumberOption("--connects-burst", &LobbyConfig::connectsBurst, 1, 1000000,
                   "new connections of one address at once (20)"),
      NumberOption("--wrong-entries", &LobbyConfig::wrongEntriesPerWindow, 1, 1000000,
                   "wrong entry passwords of one address for one room before its entries there are refused (5)"),
      NumberOption("--wrong-entry-window-ms", &LobbyConfig::wrongEntryWindowMs, 1, 24 * kHour,
                   "the window of --wrong-entries (60000)"),
      NumberOption("--max-rooms-per-address", &LobbyConfig::maxRoomsPerAddress, 1, 65000,
                   "registered rooms of one address (1)"),
      NumberOption("--max-probes", &LobbyConfig::maxConcurrentProbes, 1, 100000,
                   "connect backs under way at once, one per address (64)"),
      NumberOption("--accept-pause-ms", &LobbyConfig::acceptPauseMs, 1, 60000,
                   "accepting rests this long when it fails, e.g. out of descriptors (500)"),
      NumberOption("--http-timeout-ms", &LobbyConfig::httpRequestTimeoutMs, 1, 600000,
                   "a whole web request, from its connection to its answer (5000)"),
      NumberOption("--max-http-connections", &LobbyConfig::maxHttpConnections, 1, 1000000,
                   "web connections at once (256)"),
      NumberOption("--max-http-per-address", &LobbyConfig::maxHttpConnectionsPerAddress, 1, 1000000,
                   "web connections of one address at once (8)"),
  };
  return options;
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& given) {
  ParsedOptions parsed;
  std::vector<std::string> arguments = given;
  std::vector<std::string> origins(given.size());  // "FILE:LINE: " for what came from a file
  // Each file read adds its settings in its place; a file that names
  // itself, directly or not, would read for ever.
  int filesRead = 0;
  for (size_t i = 0; i < arguments.size(); i += 2) {
    const std::string name = arguments[i];
    const std::string origin = origins[i];
    if (name == "--help" || name == "--version") {
      (name == "--help" ? parsed.help : parsed.version) = true;
      return parsed;
    }
    if (i + 1 >= arguments.size()) {
      parsed.error = origin + name + " needs a value";
      return parsed;
    }
    const std::string value = arguments[i + 1];
    if (name == "--config") {
      std::vector<std::string> fromFile, fileOrigins;
      if (++filesRead > 8 || !ReadConfigFile(value, fromFile, parsed.error, &fileOrigins)) {
        if (parsed.error.empty()) parsed.error = origin + "too many configuration files: " + value;
        return parsed;
      }
      parsed.configFiles.push_back(value);
      const auto at = static_cast<std::ptrdiff_t>(i);
      arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
      arguments.insert(arguments.begin() + at, fromFile.begin(), fromFile.end());
      origins.erase(origins.begin() + at, origins.begin() + at + 2);
      for (std::string& o : fileOrigins) o += ": ";
      origins.insert(origins.begin() + at, fileOrigins.begin(), fileOrigins.end());
      i -= 2;
      continue;
    }
    const Option* option = nullptr;
    for (const Option& o : Options()) {
      if (name == o.name) option = &o;
    }
    if (option == nullptr) {
      parsed.error = origin + "unknown option " + name;
      return parsed;
    }
    if (!option->apply(parsed.config, value)) {
      parsed.error = origin + "bad value for " + name + ": " + value;
      return parsed;
    }
  }
  return parsed;
}

bool ReadConfigFile(const std::string& path, std::vector<std::string>& arguments, std::string& error,
                    std::vector<std::string>* origins) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = line.substr(0, line.find('#'));
    for (char& c : line) {
      if (c == '=') c = ' ';
    }
    std::istringstream words(line);
    std::string name, value, extra;
    if (!(words >> name)) continue;
    const std::string where = path + ":" + std::to_string(number);
    if (!(words >> value) || (words >> extra)) {
      error = where + ": expected a name and one value";
      return false;
    }
    arguments.push_back("--" + name);
    arguments.push_back(value);
    if (origins) origins->insert(origins->end(), 2, where);
  }
  return true;
}

std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const Option& o : Options()) names.push_back(o.name);
  return names;
}

std::string Usage() {
  std::string text =
      "usage: bkm-lobby [--config FILE] [--name value ...]\n"
      "The lobby server of the game: rooms register here and players find them.\n"
      "A settings file holds the same settings, one `name value` per line; later\n"
      "options override earlier ones. SIGTERM or SIGINT stops the server cleanly.\n\n"
      "  --config FILE  settings from FILE (e.g. the sample bkm-lobby.conf)\n"
      "  --help         this text\n"
      "  --version      the version of bkm-lobby\n";
  for (const Option& o : Options()) {
    std::string name = o.name;
    name.resize(24, ' ');
    text += "  " + name + " " + o.help + "\n";
  }
  return text;
}

}  // namespace bkm::lobby
