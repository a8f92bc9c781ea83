/*
 * Starts the program. It reads the command line, hands a start route to an already running
 * instance if that instance accepts it, and otherwise runs the toolkit application over the real
 * Windows backend. run_main_window wraps App's boot, update, title and subscription in lambdas
 * that also call the matching MainWindowHooks member when one is set, so the fixture program and
 * the real program open the window the same way. The exit status is 0 after a forwarded route, 2
 * when the executor cannot be created, 3 when app_main catches an exception, and otherwise
 * whatever run_application returns.
 */
#include "win/main_window.h"

#include <windows.h>

#include <shellapi.h>

#include "core_model/text.h"
#include "ui/application.h"
#include "ui/win/runtime_window.h"
#include "win/route_listener.h"
#include "win/windows_backend.h"
#include "win_api/panel_route.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/program.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

namespace zel_app {

std::vector<std::string> command_line_arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    // Entry 0 of the split command line is the program path, which the loop skips by starting at
    // 1. A failed split yields no arguments. The array is freed once after every entry has been
    // converted, because the views point into it.
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) return arguments;
    for (int i = 1; i < count; ++i) {
        std::u16string_view text(reinterpret_cast<const char16_t*>(list[i]), wcslen(list[i]));
        arguments.push_back(core_model::utf16_to_utf8_lossy(text));
    }
    LocalFree(list);
    return arguments;
}

int run_main_window(BackendHandle backend, std::optional<std::string> start_route, RouteSource routes,
                    MainWindowHooks hooks) {
    // The toolkit's runtime is the process-wide one; created here first so a failure ends the start.
    if (!BackendExecutor::create()) return 2;
    auto boot = [backend, route = std::move(start_route), after = hooks.after_boot] {
        auto [app, task] = App::create(backend, route);
        // The hook's task is batched with App's own start task, so both run and neither replaces
        // the other.
        if (after) task = ui::Task::batch({std::move(task), after(app)});
        return std::pair<App, ui::Task>(std::move(app), std::move(task));
    };
    auto subscription = [routes = std::move(routes), more = hooks.more_subscriptions](const App& app) {
        // Without extra subscriptions, the app's own set is returned as is rather than as a batch
        // of one.
        if (!more) return app_subscription(app, routes);
        return ui::Subscription::batch({app_subscription(app, routes), more(app)});
    };
    auto update = [after = hooks.after_update](App& app, const Message& message) {
        ui::Task task = app.update(message);
        if (after) after(app, message);
        return task;
    };
    auto title = [decorate = hooks.title](const App& app) {
        return decorate ? decorate(app, app.title()) : app.title();
    };
    auto program = std::make_unique<ui::Application<App, Message>>(
        ui::application<App, Message>(std::move(boot), std::move(update), app_view)
            .title(std::move(title))
            .theme(app_theme)
            .subscription(std::move(subscription)));
    ui::win::WindowOptions options;  // 1160 x 820, at least 840 x 610, placed by Windows
    options.icon = ui::ImageHandle::from_rgba(kIconSize, kIconSize, app_icon_rgba());
    options.class_name = kMainWindowClass;
    return ui::win::run_application(std::move(program), std::move(options), window_settings());
}

int app_main() {
    win_api::harden_dll_search_path();
    try {
        std::optional<std::string> route = start_route_from_arguments(command_line_arguments());
        // A route that a running instance takes ends this process at once with status 0. With no
        // route, or when sending fails, this process opens its own window and the route is opened
        // there once the state exists.
        if (route && win_api::send_route_to_running_instance(*route)) return 0;
        return run_main_window(std::make_shared<WindowsBackend>(), std::move(route), route_listener);
    } catch (...) {
        // The program has no console: a start that fails says so by its exit status alone.
        return 3;
    }
}

}  // namespace zel_app
