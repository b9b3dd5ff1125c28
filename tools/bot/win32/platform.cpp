#include "tools/bot/platform.h"

#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <cstdio>

#include "game/net/win32/winsock_port.h"

namespace bkm::bot {

namespace {

SOCKET Sock(SocketHandle s) { return static_cast<SOCKET>(s); }

int lastError = 0;

bool Fail() {
  lastError = WSAGetLastError();
  return false;
}

}  // namespace

bool StartSockets() {
  WSADATA data;
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketHandle OpenTcp() {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    Fail();
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
}

bool SetNonBlocking(SocketHandle s) {
  u_long on = 1;
  return ioctlsocket(Sock(s), FIONBIO, &on) == 0 || Fail();
}

bool SetTcpNoDelay(SocketHandle s) {
  BOOL on = TRUE;
  return setsockopt(Sock(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) == 0 ||
         Fail();
}

bool ConnectTcp(SocketHandle s, const SocketAddress& remote) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_addr.s_addr = remote.address;
  in.sin_port = htons(remote.port);
  if (connect(Sock(s), reinterpret_cast<sockaddr*>(&in), sizeof in) == 0) return true;
  Fail();
  return lastError == WSAEWOULDBLOCK;
}

int SendBytes(SocketHandle s, const void* data, size_t size) {
  int n = send(Sock(s), static_cast<const char*>(data), static_cast<int>(size), 0);
  if (n == SOCKET_ERROR) {
    Fail();
    return -1;
  }
  return n;
}

int ReceiveBytes(SocketHandle s, void* data, size_t size) {
  int n = recv(Sock(s), static_cast<char*>(data), static_cast<int>(size), 0);
  if (n == SOCKET_ERROR) {
    Fail();
    return -1;
  }
  return n;
}

bool HasBytesWaiting(SocketHandle s) {
  char probe;
  return recv(Sock(s), &probe, 1, MSG_PEEK) > 0;
}

bool ShutdownTcp(SocketHandle s) { return shutdown(Sock(s), SD_BOTH) == 0 || Fail(); }

void CloseTcp(SocketHandle s) { closesocket(Sock(s)); }

int ConnectError(SocketHandle s) {
  int error = 0;
  int length = sizeof error;
  getsockopt(Sock(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
  return error;
}

int LastSocketError() { return lastError; }

// select: a connection attempt that failed is reported in the exception set.
bool WaitForSockets(std::vector<Readiness>& sockets, int timeoutMs) {
  if (sockets.empty()) {
    Sleep(static_cast<DWORD>(timeoutMs));
    return false;
  }
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  for (const Readiness& r : sockets) {
    FD_SET(Sock(r.socket), &readable);
    FD_SET(Sock(r.socket), &failed);
    if (r.wantWrite) FD_SET(Sock(r.socket), &writable);
  }
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (select(0, &readable, &writable, &failed, &wait) <= 0) return false;
  for (Readiness& r : sockets) {
    r.readable = FD_ISSET(Sock(r.socket), &readable) != 0;
    r.writable = FD_ISSET(Sock(r.socket), &writable) != 0;
    r.failed = FD_ISSET(Sock(r.socket), &failed) != 0;
  }
  return true;
}

std::optional<uint32_t> LookUpHost(const std::string& name) { return WinsockHostLookup().LookUp(name); }

void PrintLine(const std::string& text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode)) {
    // A console shows the Japanese texts in any language of Windows.
    std::wstring wide(text.size() + 2, L'\0');
    int n = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    wide += L"\r\n";
    DWORD written;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace bkm::bot
