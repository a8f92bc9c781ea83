// zel-launcher: the Windows-key search palette and its set-up roles.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "launcher_main.h"
#include "win_api/reg.h"

// Converts the command line into WTF-8 arguments, skipping the program name, and passes them to
// launcher_main with the real host.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::vector<std::string> arguments;
  int count = 0;
  // If parsing fails, launcher_main runs with no arguments.
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(win_api::path_from_wide(argv[i], wcslen(argv[i])));
    LocalFree(argv);
  }
  return zel_launcher::launcher_main(zel_launcher::windows_launcher_host(), arguments);
}
