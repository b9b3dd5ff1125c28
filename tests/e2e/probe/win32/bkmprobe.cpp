// A second process that looks at and drives the game's windows as a person
// would see them: titles, dialog fields, buttons, menu commands. The end-to-end
// scenarios call it; it prints what it read as UTF-8 and exits 0, or exits 1
// when the window or control is not there.
//
// WINDOW is a class name (the first top-level window of that class) or
// #HANDLE, a handle as `list` prints it, to tell two games apart. TITLE is
// a window's whole title or, the same way, #HANDLE.
//   bkmprobe list CLASS                   the handles of every top-level window of CLASS
//   bkmprobe titled PREFIX                the handles of every top-level window whose
//                                         title begins with PREFIX
//   bkmprobe title WINDOW                 title of the window
//   bkmprobe command WINDOW ID            posts the menu command ID to it
//   bkmprobe close WINDOW                 posts the close message
//   bkmprobe exists TITLE                 0 when a top-level window with that title exists
//   bkmprobe text TITLE ID                text of control ID of the window titled TITLE
//   bkmprobe settext TITLE ID TEXT        sets that control's text
//   bkmprobe click TITLE ID               clicks that button
//   bkmprobe client TITLE ID              where control ID's client area lies on the
//                                         screen: x y width height (ID 0: the window's)
//   bkmprobe message TITLE                the text of the message box titled TITLE
//   bkmprobe focus WINDOW                 brings the window to the foreground
//   bkmprobe capture WINDOW FILE          the client area as it is on the screen,
//                                         as a 24-bit bottom-up BMP file
//   bkmprobe rows TITLE ID                the lines of list view ID, one a line,
//                                         its columns separated by tabs
//   bkmprobe select TITLE ID ROW          selects line ROW of list view ID
//   bkmprobe choose TITLE ID INDEX        chooses item INDEX of combo box ID as the
//                                         user would (the dialog hears of it)
//   bkmprobe lines TITLE ID               the strings of list box ID, one a line
//   bkmprobe owned WINDOW TITLE           the handle of the window titled TITLE
//                                         that WINDOW owns (a game's own companion)
//   bkmprobe visible WINDOW               0 when the window is visible
//   bkmprobe iconic WINDOW                0 when the window is minimised
//   bkmprobe watch MS FINAL WINDOW...     the titles of the windows as they change,
//                                         one line each: milliseconds since the
//                                         start, the window's index, its title;
//                                         exits 0 once every title is FINAL, 1
//                                         after MS milliseconds. Polled from
//                                         here, so that no change is missed
//                                         however slowly processes start.
// A TITLE names the visible top-level window of that title if there is one.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cstring>
#include <string>

namespace {

void PrintUtf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
  std::fwrite(s.data(), 1, s.size(), stdout);
  std::fputc('\n', stdout);
}

HWND ByClass(const wchar_t* selector) {
  if (selector[0] == L'#') {
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(selector + 1, nullptr, 16)));
    return IsWindow(w) ? w : nullptr;
  }
  return FindWindowW(selector, nullptr);
}

BOOL CALLBACK PrintIfOfClass(HWND w, LPARAM cls) {
  wchar_t name[256] = L"";
  GetClassNameW(w, name, 256);
  if (wcscmp(name, reinterpret_cast<const wchar_t*>(cls)) == 0) {
    std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w)));
  }
  return TRUE;
}
BOOL CALLBACK PrintIfTitled(HWND w, LPARAM prefix) {
  wchar_t title[512] = L"";
  GetWindowTextW(w, title, 512);
  const wchar_t* p = reinterpret_cast<const wchar_t*>(prefix);
  if (IsWindowVisible(w) && wcsncmp(title, p, wcslen(p)) == 0) {
    std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w)));
  }
  return TRUE;
}

// The text of a message box: its static control that is not its icon.
BOOL CALLBACK PrintIfMessageText(HWND w, LPARAM found) {
  wchar_t name[32] = L"", text[1024] = L"";
  GetClassNameW(w, name, 32);
  GetWindowTextW(w, text, 1024);
  const bool icon = (GetWindowLongW(w, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
  if (wcscmp(name, L"Static") != 0 || icon || text[0] == L'\0') return TRUE;
  PrintUtf8(text);
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

// The first top-level window with this title of which `also` holds, or null.
struct TitleSearch {
  const wchar_t* title;
  bool (*also)(HWND w, HWND owner);
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindTitled(HWND w, LPARAM search) {
  auto& s = *reinterpret_cast<TitleSearch*>(search);
  wchar_t text[512] = L"";
  GetWindowTextW(w, text, 512);
  if (wcscmp(text, s.title) == 0 && s.also(w, s.owner)) {
    s.found = w;
    return FALSE;
  }
  return TRUE;
}

HWND FindTitled(const wchar_t* title, bool (*also)(HWND, HWND), HWND owner = nullptr) {
  TitleSearch search{title, also, owner, nullptr};
  EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Two games each have their lobby dialog; the hidden one is not what a
// person sees.
HWND ByTitle(const wchar_t* title) {
  if (title[0] == L'#') return ByClass(title);
  HWND visible = FindTitled(title, [](HWND w, HWND) { return IsWindowVisible(w) != FALSE; });
  return visible ? visible : FindWindowW(nullptr, title);
}

// A game's own companion: the window of that title that `owner` owns.
HWND OwnedBy(HWND owner, const wchar_t* title) {
  return FindTitled(title, [](HWND w, HWND o) { return GetWindow(w, GW_OWNER) == o; }, owner);
}

// Memory in the process that owns a window, for the messages of common
// controls whose structures must lie in that process.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND window, size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  }
  ~RemoteBuffer() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  bool Ok() const { return address_ != nullptr; }
  char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t n) {
    return WriteProcessMemory(process_, At(offset), data, n, nullptr) != 0;
  }
  bool Read(size_t offset, void* data, size_t n) { return ReadProcessMemory(process_, At(offset), data, n, nullptr) != 0; }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
  size_t size_;
};

constexpr size_t kCellChars = 1024;

std::wstring RemoteCell(HWND list, RemoteBuffer& remote, int row, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof item));
  item.cchTextMax = kCellChars;
  const wchar_t none = 0;
  remote.Write(0, &item, sizeof item);
  remote.Write(sizeof item, &none, sizeof none);
  SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.At(0)), SMTO_ABORTIFHUNG, 2000,
                      nullptr);
  std::wstring text(kCellChars, L'\0');
  remote.Read(sizeof item, text.data(), kCellChars * sizeof(wchar_t));
  text.resize(wcsnlen(text.c_str(), kCellChars));
  return text;
}

int PrintRows(HWND list) {
  RemoteBuffer remote(list, sizeof(LVITEMW) + kCellChars * sizeof(wchar_t));
  if (!remote.Ok()) return 1;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    std::wstring line;
    for (int column = 0; column < columns; ++column) {
      if (column) line += L'\t';
      line += RemoteCell(list, remote, row, column);
    }
    PrintUtf8(line.c_str());
  }
  return 0;
}

int SelectRow(HWND list, int row) {
  RemoteBuffer remote(list, sizeof(LVITEMW));
  if (!remote.Ok()) return 1;
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  remote.Write(0, &item, sizeof item);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At(0)), SMTO_ABORTIFHUNG, 2000,
                      &result);
  return result ? 0 : 1;
}

std::wstring WindowText(HWND w) {
  wchar_t buffer[4096] = L"";
  SendMessageTimeoutW(w, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buffer;
}

// What the window shows now, read back from the screen through its client DC.
bool CaptureClientArea(HWND window, const wchar_t* path) {
  RECT r;
  GetClientRect(window, &r);
  const int w = r.right, h = r.bottom;
  if (w <= 0 || h <= 0) return false;
  HDC screen = GetDC(window);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = dib != nullptr;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, dib);
    ok = BitBlt(memory, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  if (ok) {
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                          static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
    info.bmiHeader.biSizeImage = size;
    FILE* f = _wfopen(path, L"wb");
    ok = f != nullptr && std::fwrite(&file, sizeof file, 1, f) == 1 &&
         std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f) == 1 && std::fwrite(bits, size, 1, f) == 1;
    if (f) ok = (std::fclose(f) == 0) && ok;
  }
  if (dib) DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return ok;
}

int Fail(const char* what) {
  std::fprintf(stderr, "bkmprobe: %s\n", what);
  return 1;
}

// The strings of a list box; the system carries LB_GETTEXT across processes.
void PrintLines(HWND list) {
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, i, 0);
    if (length < 0) continue;
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    PrintUtf8(text.c_str());
  }
}

int WatchTitles(int timeout_ms, const wchar_t* final, wchar_t** selectors, int count) {
  std::wstring seen[16];
  if (count < 1 || count > 16) return Fail("usage: bkmprobe watch MS FINAL WINDOW... (at most 16)");
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const ULONGLONG now = GetTickCount64() - start;
    bool all_final = true;
    for (int i = 0; i < count; ++i) {
      HWND w = ByClass(selectors[i]);
      std::wstring title = w ? WindowText(w) : std::wstring();
      if (w && title != seen[i]) {
        seen[i] = title;
        std::printf("%llu %d ", now, i);
        PrintUtf8(title.c_str());
        std::fflush(stdout);
      }
      all_final = all_final && w && title == final;
    }
    if (all_final) return 0;
    if (now > static_cast<ULONGLONG>(timeout_ms)) return 1;
    Sleep(5);
  }
}

int ChooseItem(HWND dialog, HWND combo, int index) {
  if (SendMessageW(combo, CB_SETCURSEL, index, 0) == CB_ERR) return Fail("no such item");
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  return 0;
}

}  // namespace

int main() {
  // Wide arguments: Japanese window titles arrive intact whatever the code page.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return Fail("usage: bkmprobe VERB ARGS");
  const std::wstring verb = argv[1];
  if (verb == L"exists") return ByTitle(argv[2]) ? 0 : 1;

  if (verb == L"list") {
    EnumWindows(PrintIfOfClass, reinterpret_cast<LPARAM>(argv[2]));
    return 0;
  }
  if (verb == L"titled") {
    EnumWindows(PrintIfTitled, reinterpret_cast<LPARAM>(argv[2]));
    return 0;
  }
  if (verb == L"message") {
    HWND box = ByTitle(argv[2]);
    bool found = false;
    if (box) EnumChildWindows(box, PrintIfMessageText, reinterpret_cast<LPARAM>(&found));
    return found ? 0 : Fail("no message box with a text");
  }
  if (verb == L"capture") {
    HWND w = ByClass(argv[2]);
    if (!w || argc < 4) return Fail("usage: bkmprobe capture CLASS FILE");
    return CaptureClientArea(w, argv[3]) ? 0 : Fail("capture failed");
  }
  if (verb == L"visible") {
    HWND w = ByClass(argv[2]);
    return w != nullptr && IsWindowVisible(w) ? 0 : 1;
  }
  if (verb == L"iconic") {
    HWND w = ByClass(argv[2]);
    return w != nullptr && IsIconic(w) ? 0 : 1;
  }
  if (verb == L"watch") {
    if (argc < 5) return Fail("usage: bkmprobe watch MS FINAL WINDOW...");
    return WatchTitles(_wtoi(argv[2]), argv[3], argv + 4, argc - 4);
  }
  if (verb == L"owned") {
    HWND owner = ByClass(argv[2]);
    if (!owner || argc < 4) return Fail("usage: bkmprobe owned WINDOW TITLE");
    HWND found = OwnedBy(owner, argv[3]);
    if (found == nullptr) return Fail("no such owned window");
    std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(found)));
    return 0;
  }
  if (verb == L"title" || verb == L"command" || verb == L"close" || verb == L"focus") {
    HWND w = ByClass(argv[2]);
    if (!w) return Fail("no such window");
    if (verb == L"title") PrintUtf8(WindowText(w).c_str());
    if (verb == L"command" && argc > 3) PostMessageW(w, WM_COMMAND, _wtoi(argv[3]), 0);
    if (verb == L"close") PostMessageW(w, WM_CLOSE, 0, 0);
    if (verb == L"focus") SetForegroundWindow(w);
    return 0;
  }

  if (argc < 4) return Fail("usage: bkmprobe text|settext|click|client|rows|select|choose|lines TITLE ID");
  HWND dialog = ByTitle(argv[2]);
  if (!dialog) return Fail("no such dialog");
  HWND control = _wtoi(argv[3]) == 0 ? dialog : GetDlgItem(dialog, _wtoi(argv[3]));
  if (!control) return Fail("no such control");
  if (verb == L"text") {
    PrintUtf8(WindowText(control).c_str());
  } else if (verb == L"settext" && argc > 4) {
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]), SMTO_ABORTIFHUNG, 2000, nullptr);
  } else if (verb == L"click") {
    PostMessageW(control, BM_CLICK, 0, 0);
  } else if (verb == L"client") {
    RECT r;
    GetClientRect(control, &r);
    POINT origin{0, 0};
    ClientToScreen(control, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right, r.bottom);
  } else if (verb == L"rows") {
    return PrintRows(control);
  } else if (verb == L"select" && argc > 4) {
    return SelectRow(control, _wtoi(argv[4]));
  } else if (verb == L"choose" && argc > 4) {
    return ChooseItem(dialog, control, _wtoi(argv[4]));
  } else if (verb == L"lines") {
    PrintLines(control);
  } else {
    return Fail("unknown verb");
  }
  return 0;
}
