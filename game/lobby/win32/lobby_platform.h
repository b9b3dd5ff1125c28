// The lobby client's platform ports on Win32: the host-name look-up of
// Windows Sockets and the system's millisecond tick.
#pragma once

#include "game/lobby/lobby_ports.h"

namespace bkm {

class WinsockNameLookup : public NameLookup {
 public:
  bool LookUp(const char* host, uint32_t& address, int& error) override;
};

class TickClock : public MillisecondClock {
 public:
  uint32_t NowMs() override;
};

}  // namespace bkm
