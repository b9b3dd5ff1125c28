// The entry point: start-up in its fixed order, the message loop, shut-down.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <cstring>
#include <ctime>

#include "common/version_info.h"
#include "common/win32/wide_text.h"
#include "game/input/win32/winmm_joystick.h"
#include "game/resources/resource.h"
#include "game/shell/win32/app.h"
#include "game/base/win32/profile_settings.h"

#ifndef BKM_LOBBY_HOST_DEFAULT
#define BKM_LOBBY_HOST_DEFAULT "localhost"
#endif

namespace bkm {

namespace {

// Constructed before the entry point runs, destroyed after it returns.
App g_app;

void LoadSettingsFile(GameContext& ctx) {
  ProfileSettingsStore store(SettingsFilePath());
  DataProtection protection;
  LoadSettings(store, protection, BKM_LOBBY_HOST_DEFAULT, ctx.plain.settings);
}

void SaveSettingsFile(const GameContext& ctx) {
  ProfileSettingsStore store(SettingsFilePath());
  DataProtection protection;
  SaveSettings(store, protection, ctx.plain.settings);
}

void LoadStartMap(GameContext& ctx) {
  World& world = ctx.world;
  if (LoadMapFile(PathFromCp932(ctx.plain.settings.map), world.map) == 0) world.map = EmptyMap();
  RefreshPristineCopy(world);
}

bool CreateMainWindow(App& app) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = app.Instance();
  wc.hIcon = LoadIconW(app.Instance(), MAKEINTRESOURCEW(IDI_GAME));
  wc.hCursor = static_cast<HCURSOR>(LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
  wc.lpszClassName = L"BrakmorWnd";
  if (!RegisterClassExW(&wc)) return false;
  HWND window = CreateWindowExW(0, L"BrakmorWnd", L"BrakmorWnd",
                                WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS | WS_MINIMIZE,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                LoadMenuW(app.Instance(), MAKEINTRESOURCEW(IDM_MAIN)), app.Instance(), &app);
  if (window == nullptr) return false;
  app.ctx.plain.mainWindow = window;
  PostMessageW(window, kMsgFirstShow, 0, 0);
  return true;
}

// The five modeless windows: the main window's four companions, each with
// its procedure and its state, then the lobby; on a failure every window made
// so far is destroyed, the main window last.
bool CreateCompanions(App& app) {
  struct Companion {
    int resource;
    WindowHandle* slot;
    DLGPROC procedure;
    void* state;
  };
  GamePlain& p = app.ctx.plain;
  const Companion companions[] = {
      {IDD_MINIMAP, &p.miniMapWindow, MiniMapProc, &app.miniMap},
      {IDD_RESULT, &p.resultWindow, ResultWindowProc, &app.results},
      {IDD_CHAT_LIST, &p.chatListWindow, ChatListProc, &app.chatList},
      {IDD_CHAT_INPUT, &p.chatInputWindow, ChatInputProc, &app.chatInput},
  };
  for (size_t i = 0; i < std::size(companions); ++i) {
    const Companion& c = companions[i];
    HWND w = CreateDialogParamW(app.Instance(), MAKEINTRESOURCEW(c.resource), app.MainWindow(), c.procedure,
                                reinterpret_cast<LPARAM>(c.state));
    if (w == nullptr) {
      for (size_t j = i; j-- > 0;) DestroyWindow(static_cast<HWND>(*companions[j].slot));
      DestroyWindow(app.MainWindow());
      return false;
    }
    *c.slot = w;
  }
  // The lobby dialog, a top-level window of its own, receives the lobby
  // socket's notices.
  HWND lobby = app.lobbyDialog.Create(app.Instance(), app.lobby);
  if (lobby == nullptr) {
    for (const Companion& c : companions) DestroyWindow(static_cast<HWND>(*c.slot));
    DestroyWindow(app.MainWindow());
    return false;
  }
  p.lobbyWindow = lobby;
  app.lobbySockets.SetWindow(lobby);
  return true;
}

bool TakenByDialogsOrAccelerators(App& app, MSG& msg) {
  const GamePlain& p = app.ctx.plain;
  if (p.chatInputWindow && IsDialogMessageW(static_cast<HWND>(p.chatInputWindow), &msg)) return true;
  if (p.resultWindow && IsDialogMessageW(static_cast<HWND>(p.resultWindow), &msg)) return true;
  if (TranslateAcceleratorW(app.MainWindow(), app.accelerators, &msg) != 0) return true;
  // After the accelerators, so that the game's keys work in the lobby too;
  // Tab, Enter and Esc then move and close as in any dialog.
  return p.lobbyWindow && IsDialogMessageW(static_cast<HWND>(p.lobbyWindow), &msg);
}

int RunMessageLoop(App& app) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TakenByDialogsOrAccelerators(app, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

int Run(HINSTANCE instance) {
  App& app = g_app;
  GameContext& ctx = app.ctx;
  GamePlain& p = ctx.plain;

  std::memset(&p, 0, sizeof p);
  ctx.world.random.Seed(static_cast<uint32_t>(std::time(nullptr)));
  const uint8_t version[4] = {1, 0, 0, 4};
  std::memcpy(p.version, version, sizeof version);
  ReadVersionInfo(p.productName, p.versionText, p.legalNotice);
  p.lobbySocket = kNoSocket;
  p.instance = instance;
  ctx.world.ownPlayerId = kNoPlayerId;
  ctx.world.watchedPlayerId = kNoPlayerId;
  WinmmJoystick joystick;
  p.joystickId = ProbeJoystick(joystick, p.input.joystick);

  app.accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDA_MAIN));
  if (app.accelerators == nullptr) return -1;
  LoadSettingsFile(ctx);
  LoadObjectPictures(&app.graphics.objectPictures);
  LoadTankPictures(&app.graphics.bodyPictures, &app.graphics.barrelPictures);
  app.audio.engine.LoadSoundEffects();
  LoadStartMap(ctx);

  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 0), &wsa);
  // The result window's (and the lobby's) report list views.
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  if (!CreateMainWindow(app)) return -1;
  if (!CreateCompanions(app)) return -1;
  SendMessageW(static_cast<HWND>(p.miniMapWindow), kMsgMiniMapInit, 0, 0);
  // Without a device or a thread the game runs silent.
  app.audio.engine.Open();

  const int result = RunMessageLoop(app);

  app.audio.engine.Close();
  FreeShotTable(ctx.world.shots);
  ReleaseGraphics(app.graphics);
  WSACleanup();
  SaveSettingsFile(ctx);
  return result;
}

}  // namespace

}  // namespace bkm

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return bkm::Run(instance); }
