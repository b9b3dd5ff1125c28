// The command line of bkm-lobby.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lobby-server/lobby_config.h"

namespace bkm::lobby {

struct ParsedOptions {
  LobbyConfig config;
  std::string error;  // empty when the command line was understood
};

// `--name value` pairs; every value is checked, and an unknown name or a bad
// value gives an error naming it.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

}  // namespace bkm::lobby
