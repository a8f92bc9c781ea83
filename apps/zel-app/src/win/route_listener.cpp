/*
 * Receives settings routes from other processes on a detached thread of their own. route_listener
 * makes an unbounded channel, starts the thread with the sending end and returns the receiving end
 * as the subscription's route source. The thread registers the route window class, installs a
 * handler that turns each route into an OpenSettingRoute message, with is_known_route as its
 * filter, and then pumps messages for its message-only window. The set of catalogue ids is built
 * once and shared by every route check.
 */
#include "win/route_listener.h"

#include <windows.h>

#include <set>
#include <thread>

#include "core_model/settings_catalog.h"
#include "win_api/error_text.h"
#include "win_api/panel_route.h"
#include "win_api/privacy.h"

namespace zel_app {

namespace {

const std::set<std::string, std::less<>>& catalogue_ids() {
    // A function-local static is built on the first call, with the language making that
    // initialisation thread-safe, and reused afterwards. The std::less<> comparator lets a
    // string_view be looked up without building a string.
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> all;
        for (auto& entry : core_model::build_settings_catalog()) all.insert(std::move(entry.id));
        return all;
    }();
    return ids;
}

}  // namespace

bool is_known_route(std::string_view route) {
    if (catalogue_ids().contains(route)) return true;
    constexpr std::string_view kPrivacy = "privacy.";
    // A "privacy." route is accepted only when the text after that prefix passes the
    // capability-key check. For example, "privacy.camera" is checked as "camera".
    return route.starts_with(kPrivacy) && win_api::is_valid_capability_key(route.substr(kPrivacy.size()));
}

bool route_to_message(const ui::Sender<Message>& sender, const std::string& route) {
    return sender.send(Message(Message::OpenSettingRoute{route}));
}

win_api::Status serve_routes(ui::Sender<Message> sender) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (!module) return win_api::fail(win_api::last_error_text());
    // Built before the window exists, so the first route is answered without delay.
    (void)catalogue_ids();
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = win_api::route_window_proc;
    window_class.hInstance = module;
    window_class.lpszClassName = win_api::kRouteWindowClassW;
    if (!RegisterClassW(&window_class)) return win_api::fail(win_api::last_error_text());
    // The handler is installed before the window is created, so the first message the window
    // receives already finds it.
    win_api::set_route_handler([sender = std::move(sender)](const std::string& route) { return route_to_message(sender, route); },
                               is_known_route);
    HWND window = CreateWindowExW(0, win_api::kRouteWindowClassW, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module,
                                  nullptr);
    if (!window) {
        // The error text is read before clear_route_handler runs, so any later call cannot change
        // the last error it reports. The handler is removed so that none stays installed for a
        // window that does not exist.
        const std::string error = win_api::last_error_text();
        win_api::clear_route_handler();
        return win_api::fail(error);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    win_api::clear_route_handler();
    return win_api::Ok{};
}

void route_thread_main(ui::Sender<Message> sender) {
    try {
        (void)serve_routes(std::move(sender));
    } catch (...) {
        // Routes are not received from here on; senders fall back to opening a window themselves.
    }
}

ui::Receiver<Message> route_listener() {
    auto [sender, receiver] = ui::unbounded_channel<Message>();
    try {
        std::thread(route_thread_main, std::move(sender)).detach();
    } catch (...) {
        // No listener: the sender is released here and the route source ends.
    }
    return std::move(receiver);
}

}  // namespace zel_app
