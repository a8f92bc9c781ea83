// Stands in for zel-app.exe beside the launcher in the Windows tests: writes its arguments, one per
// line, to "zel-app-args.txt" in its own folder and sets the event "Local\QuorvaneLauncherStandIn".
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "win_api/reg.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 2;
  wchar_t self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, n);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  std::string text;
  for (int i = 1; i < argc; ++i) text += win_api::wide_to_string(argv[i], std::wcslen(argv[i])) + "\n";
  LocalFree(argv);
  const std::wstring record = folder + L"zel-app-args.txt";
  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }
  if (HANDLE done = OpenEventW(EVENT_MODIFY_STATE, FALSE, L"Local\\QuorvaneLauncherStandIn")) {
    SetEvent(done);
    CloseHandle(done);
  }
  return 0;
}
