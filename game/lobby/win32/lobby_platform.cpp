#include "game/lobby/win32/lobby_platform.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

namespace bkm {

bool WinsockNameLookup::LookUp(const char* host, uint32_t& address, int& error) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int result = getaddrinfo(host, nullptr, &hints, &found);
  if (result != 0 || found == nullptr) {
    error = result != 0 ? result : WSAHOST_NOT_FOUND;
    return false;
  }
  address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace bkm
