#pragma once
// Opening the one main window: the application core bound to the toolkit with the fixed window
// settings, run on the calling thread until the window closes. Shared by the program and the
// fixture program of the screenshot tests.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zel_app/backend.h"
#include "zel_app/subscriptions.h"

namespace zel_app {

// The window's class name (the route window is a class of its own).
inline constexpr wchar_t kMainWindowClass[] = L"Quorvane.MainWindow.1";

// What the fixture program adds to the window: a state change right after boot, further
// subscriptions, a look at each message once it is handled and the window title made from the
// state's own (the program itself uses none of them).
struct MainWindowHooks {
    std::function<ui::Task(App&)> after_boot;
    std::function<ui::Subscription(const App&)> more_subscriptions;
    std::function<void(const App&, const Message&)> after_update;
    std::function<std::string(const App&, std::string)> title;
};

// Runs the window over `backend`, opening `start_route` once the state exists; the process exit
// status: 0 after a normal end, non-zero when the runtime or the window could not be started.
int run_main_window(BackendHandle backend, std::optional<std::string> start_route, RouteSource routes,
                    MainWindowHooks hooks = {});

// The command line after the program path, as UTF-8.
std::vector<std::string> command_line_arguments();

// The program's entry: DLL search hardening, route forwarding, then the window.
int app_main();

}  // namespace zel_app
