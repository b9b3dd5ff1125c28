// The lobby client's host-name look-up on Windows Sockets.
#pragma once

#include "game/lobby/lobby_ports.h"

namespace bkm {

class WinsockNameLookup : public NameLookup {
 public:
  bool LookUp(const char* host, std::vector<uint32_t>& addresses, int& error) override;
};

}  // namespace bkm
