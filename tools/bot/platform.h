// The little of the platform that the practice bots need: non-blocking TCP
// client sockets, waiting for them, the name look-up and the console. POSIX
// sockets in posix/, Windows Sockets in win32/; error codes are the Windows
// Sockets numbers on both, as the room session's socket port has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/net/socket_port.h"

namespace bkm::bot {

// Once, before the first socket.
bool StartSockets();

SocketHandle OpenTcp();  // kNoSocket on failure
bool SetNonBlocking(SocketHandle s);
bool SetTcpNoDelay(SocketHandle s);
// True also when the connection is under way.
bool ConnectTcp(SocketHandle s, const SocketAddress& remote);
// Bytes taken, or -1.
int SendBytes(SocketHandle s, const void* data, size_t size);
// Bytes received, 0 when the peer closed, or -1.
int ReceiveBytes(SocketHandle s, void* data, size_t size);
// Whether a readable socket has bytes waiting (false: the peer closed or the
// connection failed).
bool HasBytesWaiting(SocketHandle s);
bool ShutdownTcp(SocketHandle s);
void CloseTcp(SocketHandle s);
// The error of a connection attempt that has ended (0: connected).
int ConnectError(SocketHandle s);
int LastSocketError();

struct Readiness {
  SocketHandle socket;
  bool wantWrite;  // also report when the socket can take bytes (or has connected)
  bool readable = false;
  bool writable = false;
  bool failed = false;  // hung up or in error
};
// Waits up to `timeoutMs` for any of the sockets; false when none is ready.
bool WaitForSockets(std::vector<Readiness>& sockets, int timeoutMs);

std::optional<uint32_t> LookUpHost(const std::string& name);

// One line on the standard output; `text` is Shift-JIS, as the game's texts
// are, and is shown in the console's own encoding.
void PrintLine(const std::string& text);

}  // namespace bkm::bot
