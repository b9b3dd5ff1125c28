// The room host on Windows Sockets: accept, read and close notifications
// arrive as WM_USER+1 messages and reach the same core as natively.
#include "game/net/room_host.h"
#include "game/net/win32/winsock_port.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/net/message_kind.h"
#include "game/net/testing/frame_bytes.h"
#include "game/net/testing/room_host_rig.h"
#include "game/world/player_list.h"
#include "game/world/world.h"

namespace bkm {
namespace {

using testing::FrameBytes;

class Kinds : public FrameDispatcher {
 public:
  DispatchResult OnFrame(SocketHandle, const FrameView& f) override {
    kinds.push_back(f.kind);
    return DispatchResult::kKeepReading;
  }
  std::vector<uint16_t> kinds;
};

RoomHost* g_host = nullptr;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgRoomSocket && g_host) {
    const SocketNotice notice = DecodeSocketNotice(wParam, lParam);
    g_host->OnRoomSocketEvent(notice.socket, notice.event, notice.error);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

template <typename Done>
bool PumpUntil(Done done) {
  DWORD deadline = GetTickCount() + 3000;
  while (!done()) {
    if (GetTickCount() > deadline) return false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(1);
  }
  return true;
}

TEST(WinsockPortTest, AHostAcceptsGreetsReadsAndLetsGoThroughWindowMessages) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BkmNetTestWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  WinsockPort sockets(window, kMsgRoomSocket);
  testing::RoomHostRig rig(sockets);
  Kinds kinds;
  std::unique_ptr<RoomHost> made = rig.MakeHost(kinds);
  RoomHost& host = *made;
  g_host = &host;
  ASSERT_EQ(host.OpenRoomSocket(), 1);

  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(sockets.LocalPort(rig.roomSocket));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_TRUE(PumpUntil([&] { return host.Connections().Size() == 1; }));
  // The client's socket is probed when it goes quiet and the system holds
  // little of what waits for it.
  const SOCKET accepted = static_cast<SOCKET>(host.Connections().Entries()[0].socket);
  DWORD keepAlive = 0, sendBuffer = 0;
  int length = sizeof keepAlive;
  ASSERT_EQ(getsockopt(accepted, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&keepAlive), &length), 0);
  EXPECT_EQ(keepAlive, 1u);
  length = sizeof sendBuffer;
  ASSERT_EQ(getsockopt(accepted, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&sendBuffer), &length), 0);
  EXPECT_GE(sendBuffer, static_cast<DWORD>(RoomHost::kSendBufferBytes));
  EXPECT_LE(sendBuffer, static_cast<DWORD>(2 * RoomHost::kSendBufferBytes));
  EXPECT_TRUE(sockets.SetKeepAlive(host.Connections().Entries()[0].socket, RoomHost::kKeepAliveIdleMs,
                                   RoomHost::kKeepAliveIntervalMs));

  std::vector<uint8_t> expected = FrameBytes(0xFFFF, CK_VERSION, {1, 0, 0, 4});
  std::vector<char> got(expected.size());
  DWORD timeout = 3000;
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  int n = 0;
  while (n < static_cast<int>(got.size())) {
    int r = recv(client, got.data() + n, static_cast<int>(got.size()) - n, 0);
    ASSERT_GT(r, 0);
    n += r;
  }
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.end()), expected);

  auto frame = FrameBytes(0, CK_SEND_NAME, std::vector<uint8_t>(65, 0));
  send(client, reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), 0);
  ASSERT_TRUE(PumpUntil([&] { return kinds.kinds.size() == 1; }));
  EXPECT_EQ(kinds.kinds[0], CK_SEND_NAME);

  closesocket(client);
  ASSERT_TRUE(PumpUntil([&] { return host.Connections().Size() == 0; }));

  // The host closes first, so its side of this connection lingers in
  // TIME_WAIT; the room must still open again on its port at once.
  uint16_t roomPort = sockets.LocalPort(rig.roomSocket);
  SOCKET second = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(connect(second, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_TRUE(PumpUntil([&] { return host.Connections().Size() == 1; }));
  host.CloseRoom();
  EXPECT_EQ(rig.roomSocket, kNoSocket);
  closesocket(second);
  std::unique_ptr<RoomHost> again = rig.MakeHost(kinds, roomPort);
  g_host = again.get();
  EXPECT_EQ(again->OpenRoomSocket(), 1);
  // ... and a second room on a port in use is refused.
  SocketHandle open = rig.roomSocket;
  std::unique_ptr<RoomHost> rival = rig.MakeHost(kinds, roomPort);
  EXPECT_EQ(rival->OpenRoomSocket(), 0);
  rig.roomSocket = open;
  again->CloseRoom();
  g_host = nullptr;
  DestroyWindow(window);
  WSACleanup();
}

}  // namespace
}  // namespace bkm
