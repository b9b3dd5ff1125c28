// A second process that looks at and drives the game's windows as a person
// would see them: titles, dialog fields, buttons, menu commands. The end-to-end
// scenarios call it; it prints what it read as UTF-8 and exits 0, or exits 1
// when the window or control is not there.
//
// WINDOW is a class name (the first top-level window of that class) or
// #HANDLE, a handle as `list` prints it, to tell two games apart.
//   bkmprobe list CLASS                   the handles of every top-level window of CLASS
//   bkmprobe title WINDOW                 title of the window
//   bkmprobe command WINDOW ID            posts the menu command ID to it
//   bkmprobe close WINDOW                 posts the close message
//   bkmprobe exists TITLE                 0 when a top-level window with that title exists
//   bkmprobe text TITLE ID                text of control ID of the window titled TITLE
//   bkmprobe settext TITLE ID TEXT        sets that control's text
//   bkmprobe click TITLE ID               clicks that button
//   bkmprobe focus WINDOW                 brings the window to the foreground
//   bkmprobe capture WINDOW FILE          the client area as it is on the screen,
//                                         as a 24-bit bottom-up BMP file
//   bkmprobe owned WINDOW TITLE           the handle of the window titled TITLE
//                                         that WINDOW owns (a game's own companion)
//   bkmprobe visible WINDOW               0 when the window is visible
//   bkmprobe lines DIALOG ID              the strings of list box ID, one a line
//   bkmprobe select DIALOG ID INDEX       selects item INDEX of combo box ID as the
//                                         user would (the dialog hears of it)
//   bkmprobe rows DIALOG ID COLUMNS       the rows of report list view ID, the
//                                         texts of its first COLUMNS columns
//                                         separated by tabs, one row a line
//
// DIALOG, for text, settext, click, select, lines and rows, is a title or
// #HANDLE.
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

void PrintHandle(HWND w);

BOOL CALLBACK PrintIfOfClass(HWND w, LPARAM cls) {
  wchar_t name[256] = L"";
  GetClassNameW(w, name, 256);
  if (wcscmp(name, reinterpret_cast<const wchar_t*>(cls)) == 0) PrintHandle(w);
  return TRUE;
}
HWND ByTitle(const wchar_t* title) { return title[0] == L'#' ? ByClass(title) : FindWindowW(nullptr, title); }

struct OwnedSearch {
  HWND owner;
  const wchar_t* title;
  HWND found;
};

BOOL CALLBACK FindOwned(HWND w, LPARAM search) {
  auto& s = *reinterpret_cast<OwnedSearch*>(search);
  wchar_t title[256] = L"";
  GetWindowTextW(w, title, 256);
  if (GetWindow(w, GW_OWNER) == s.owner && wcscmp(title, s.title) == 0) {
    s.found = w;
    return FALSE;
  }
  return TRUE;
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

void PrintHandle(HWND w) { std::printf("%llx\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w))); }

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

// A list view's texts live in its own process, and the system carries no
// pointer of a common control's message across: the item record and the
// text buffer are placed in that process for each LVM_GETITEMTEXTW.
bool PrintRows(HWND view, int columns) {
  DWORD pid = 0;
  GetWindowThreadProcessId(view, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return false;
  constexpr int kTextChars = 256;
  const SIZE_T size = sizeof(LVITEMW) + kTextChars * sizeof(wchar_t);
  auto* remote = static_cast<uint8_t*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  bool ok = remote != nullptr;
  const LRESULT rows = ok ? SendMessageW(view, LVM_GETITEMCOUNT, 0, 0) : 0;
  for (LRESULT row = 0; ok && row < rows; ++row) {
    std::wstring line;
    for (int column = 0; ok && column < columns; ++column) {
      LVITEMW item{};
      item.iSubItem = column;
      item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
      item.cchTextMax = kTextChars;
      wchar_t text[kTextChars] = L"";
      ok = WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
           SendMessageW(view, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote)) >= 0 &&
           ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof text, nullptr);
      text[kTextChars - 1] = L'\0';
      if (column > 0) line += L'\t';
      line += text;
    }
    if (ok) PrintUtf8(line.c_str());
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  return ok;
}

int Fail(const char* what) {
  std::fprintf(stderr, "bkmprobe: %s\n", what);
  return 1;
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
  if (verb == L"capture") {
    HWND w = ByClass(argv[2]);
    if (!w || argc < 4) return Fail("usage: bkmprobe capture CLASS FILE");
    return CaptureClientArea(w, argv[3]) ? 0 : Fail("capture failed");
  }
  if (verb == L"visible") {
    HWND w = ByClass(argv[2]);
    return w != nullptr && IsWindowVisible(w) ? 0 : 1;
  }
  if (verb == L"owned") {
    HWND owner = ByClass(argv[2]);
    if (!owner || argc < 4) return Fail("usage: bkmprobe owned WINDOW TITLE");
    OwnedSearch search{owner, argv[3], nullptr};
    EnumWindows(FindOwned, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) return Fail("no such owned window");
    PrintHandle(search.found);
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

  if (argc < 4) return Fail("usage: bkmprobe text|settext|click|select|lines|rows DIALOG ID");
  HWND dialog = ByTitle(argv[2]);
  if (!dialog) return Fail("no such dialog");
  HWND control = GetDlgItem(dialog, _wtoi(argv[3]));
  if (!control) return Fail("no such control");
  if (verb == L"text") {
    PrintUtf8(WindowText(control).c_str());
  } else if (verb == L"settext" && argc > 4) {
    SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]), SMTO_ABORTIFHUNG, 2000, nullptr);
  } else if (verb == L"click") {
    PostMessageW(control, BM_CLICK, 0, 0);
  } else if (verb == L"select" && argc > 4) {
    const int id = _wtoi(argv[3]);
    if (SendMessageW(control, CB_SETCURSEL, _wtoi(argv[4]), 0) == CB_ERR) return Fail("no such item");
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
  } else if (verb == L"lines") {
    PrintLines(control);
  } else if (verb == L"rows" && argc > 4) {
    if (!PrintRows(control, _wtoi(argv[4]))) return Fail("rows could not be read");
  } else {
    return Fail("unknown verb");
  }
  return 0;
}
