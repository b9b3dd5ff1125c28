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
  bool help = false;  // --help: print Usage() and do nothing else
  bool version = false;  // --version: print the version and do nothing else
  std::vector<std::string> configFiles;  // the files read, in order
};

// `--name value` pairs; every value is checked, and an unknown name or a bad
// value gives an error naming it (and, from a file, the file and line).
// `--config FILE` reads the file's settings at that point of the command
// line, so that later options override them.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The settings of a configuration file: one `name value` or `name = value`
// per line with the option names without their dashes; `#` starts a comment.
// As command-line arguments, or an error naming the line.
// `origins` gets "FILE:LINE" for each argument.
bool ReadConfigFile(const std::string& path, std::vector<std::string>& arguments, std::string& error,
                    std::vector<std::string>* origins = nullptr);

// Every option's name, --config, --help and --version left out.
std::vector<std::string> OptionNames();

// What --help prints.
std::string Usage();

}  // namespace bkm::lobby
