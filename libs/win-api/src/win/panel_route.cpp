// The settings route sender, the route window's procedure and the start-up helpers.
#include "win_api/panel_route.h"

#include "win_api/reg.h"

namespace win_api {

bool send_route_to_running_instance(std::string_view route) {
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kRouteWindowClassW, nullptr);
    if (!window) return false;
    DWORD process_id = 0;
    if (GetWindowThreadProcessId(window, &process_id) != 0 && process_id != 0) {
        // Lets the receiving instance bring its window forward; a refusal does not stop the send.
        (void)AllowSetForegroundWindow(process_id);
    }
    COPYDATASTRUCT data{};
    data.dwData = kRoutePayloadKind;
    data.cbData = static_cast<DWORD>(route.size());
    data.lpData = const_cast<char*>(route.data());
    DWORD_PTR reply = 0;
    LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                       SMTO_ABORTIFHUNG | SMTO_BLOCK, kRouteSendTimeoutMs, &reply);
    return sent != 0 && reply == 1;
}

LRESULT CALLBACK route_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_COPYDATA || lparam == 0) return DefWindowProcW(window, message, wparam, lparam);
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    // No exception may unwind through the system's dispatch: a route that fails to queue is refused.
    try {
        return accept_route_payload(data->dwData, data->lpData, data->cbData) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void harden_dll_search_path() { (void)SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

bool launcher_restore_state_present() {
    auto key = reg_open_existing(HKEY_CURRENT_USER, "Software\\Quorvane\\Launcher", KEY_READ);
    if (!key) return false;
    return reg_get_string(*key, "RestoreState").has_value();
}

}  // namespace win_api
