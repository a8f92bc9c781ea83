// zel-app: the control panel's main window.
#include <windows.h>

#include "win/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return zel_app::app_main(); }
