#include "game/lobby/win32/lobby_platform.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace bkm {

bool WinsockNameLookup::LookUp(const char* host, std::vector<uint32_t>& addresses, int& error) {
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
  addresses.clear();
  for (const addrinfo* a = found; a != nullptr && addresses.size() < kMaxLobbyAddresses; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) addresses.push_back(address);
  }
  freeaddrinfo(found);
  if (addresses.empty()) error = WSAHOST_NOT_FOUND;
  return !addresses.empty();
}

}  // namespace bkm
