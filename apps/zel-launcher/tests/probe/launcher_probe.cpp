// Drives a running palette from outside for screenshots: types a query and waits for its final
// list, moves the selection, or switches the app theme and tells the palette.
//   launcher_probe type <text> | down <n> | theme light|dark
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

HWND palette() { return FindWindowW(L"ZelLauncherPalette.v1", nullptr); }

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

std::wstring text_of(HWND control) {
  wchar_t buffer[512] = {};
  send(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// The final list is in once the status line no longer says a search is running.
bool wait_settled(HWND window) {
  const HWND status = GetDlgItem(window, 1003);
  const ULONGLONG end = GetTickCount64() + 30000;
  while (GetTickCount64() < end) {
    const std::wstring text = text_of(status);
    if (text.find(L"Searching") == std::wstring::npos && !text.empty()) return true;
    Sleep(50);
  }
  return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 64;
  const std::wstring command = argv[1];
  if (command == L"theme") {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return 2;
    const DWORD light = std::wcscmp(argv[2], L"light") == 0 ? 1 : 0;
    RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&light), sizeof light);
    RegCloseKey(key);
    if (HWND window = palette()) send(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    return 0;
  }
  const HWND window = palette();
  if (!window) return 3;
  if (command == L"type") {
    send(GetDlgItem(window, 1001), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    return wait_settled(window) ? 0 : 4;
  }
  if (command == L"down") {
    const HWND edit = GetDlgItem(window, 1001);
    for (int i = 0, n = _wtoi(argv[2]); i < n; ++i) PostMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
    send(window, WM_NULL, 0, 0);
    return 0;
  }
  return 64;
}
