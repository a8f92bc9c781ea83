#pragma once
// The settings route channel: another process (a second zel-app, or zel-launcher) hands a
// settings-catalogue id to the running zel-app by WM_COPYDATA to a message-only window.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

namespace win_api {

inline constexpr std::uintptr_t kRoutePayloadKind = 1;  // COPYDATASTRUCT::dwData
inline constexpr std::size_t kMaxRouteBytes = 256;
inline constexpr char kRouteWindowClass[] = "Quorvane.SettingsRoute.1";

// Takes the route text and answers whether it was taken (the listener only queues it).
using RouteHandler = std::function<bool(const std::string& route)>;
// Answers whether a text is a known settings-catalogue id. A route is untrusted text from
// another process: only a known id is handed on.
using KnownRouteCheck = std::function<bool(std::string_view route)>;

// The route text of a WM_COPYDATA payload when it is well formed: kind 1, data present, 1 to 256
// bytes of strict UTF-8.
std::optional<std::string> route_from_payload(std::uintptr_t kind, const void* data, std::size_t size);

// Installs the calling thread's route handler, replacing (and releasing) an earlier one. Every
// well-formed route reaches it; the handler decides what a route may open.
void set_route_handler(RouteHandler handler);
// The same with an id check in front of the handler: only ids it knows reach the handler, and
// without a check no route is accepted.
void set_route_handler(RouteHandler handler, KnownRouteCheck is_known_route);
// Removes the calling thread's handler.
void clear_route_handler();

// What the route window answers for one payload on the calling thread: true (1) only when the
// payload is well formed, passes the id check when one is installed, and the handler took it.
bool accept_route_payload(std::uintptr_t kind, const void* data, std::size_t size);

#ifdef _WIN32
inline constexpr wchar_t kRouteWindowClassW[] = L"Quorvane.SettingsRoute.1";
inline constexpr UINT kRouteSendTimeoutMs = 400;

// True only when a running instance's route window answered 1 within the time-out.
bool send_route_to_running_instance(std::string_view route);
// The window procedure of the class "Quorvane.SettingsRoute.1".
LRESULT CALLBACK route_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Libraries loaded later by name come from System32 only; a failure is ignored.
void harden_dll_search_path();
// Whether the search launcher is installed: "RestoreState" present under
// HKEY_CURRENT_USER "Software\Quorvane\Launcher".
bool launcher_restore_state_present();
#endif

}  // namespace win_api
