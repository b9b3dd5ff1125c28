// The Windows Sockets error code that the core tells apart (socket_port.h)
// for a POSIX errno value, for the socket ports on POSIX sockets (the native
// tests' and the bots'), so that the core sees one platform's codes.
#pragma once

#include <cerrno>

#include "game/net/socket_port.h"

namespace bkm {

inline int WinsockErrorOfErrno(int e) {
  switch (e) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS: return kWouldBlock;
    case ECONNREFUSED: return kConnectionRefused;
    case EHOSTUNREACH: return kHostUnreachable;
    case EADDRINUSE: return 10048;
    case ECONNRESET: return 10054;
    case ENOTCONN: return 10057;
    case ETIMEDOUT: return 10060;
    case EBADF: return 10038;
    default: return 10000 + e;  // not one the core tells apart
  }
}

}  // namespace bkm
