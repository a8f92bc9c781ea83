// Reading and writing the Personalize page's values, and setting the wallpaper.
#include "win_api/personalization.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "core_model/text.h"
#include "desktop_wallpaper.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

// Converts the area name to UTF-16 and broadcasts WM_SETTINGCHANGE with it as the lParam text; the
// 200 ms timeout with SMTO_ABORTIFHUNG keeps a hung top-level window from stalling the writer, and
// the send's result is ignored.
void broadcast_setting_change(std::string_view area) {
    std::wstring text = to_wide(area);
    (void)SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(text.c_str()),
                              SMTO_ABORTIFHUNG, 200, nullptr);
}

std::uint32_t app_bar_state() {
    APPBARDATA data{};
    data.cbSize = sizeof(APPBARDATA);
    return static_cast<std::uint32_t>(SHAppBarMessage(ABM_GETSTATE, &data));
}

// Creates the HKCU key if needed, writes the DWORD, then broadcasts under the plan's area name; a
// failed create or set returns before any broadcast.
Status write_dword(const DwordWrite& write) {
    auto key = reg_create_key(HKEY_CURRENT_USER, write.key);
    if (!key) return Error{key.error()};
    auto written = reg_set_dword(*key, write.value_name, write.data);
    if (!written) return written;
    // Closes the key handle before the broadcast, so the value is written and the handle released
    // by the time other windows react to the change.
    key->reset();
    broadcast_setting_change(write.broadcast);
    return Ok{};
}

Status write_classic_menu(bool on) {
    if (on) {
        auto key = reg_create_key(HKEY_CURRENT_USER, kClassicMenuServerKey);
        if (!key) return Error{key.error()};
        // Turning the menu on sets the default (unnamed) value of kClassicMenuServerKey;
        // read_personalization later reads that same value back through classic_menu_from.
        auto written = reg_set_string(*key, "", "", REG_SZ);
        if (!written) return written;
    } else {
        // Turning it off removes the whole tree at kClassicMenuClsidKey rather than only the value
        // written when turning it on.
        auto removed = reg_status_ignore_missing(RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(kClassicMenuClsidKey).c_str()));
        if (!removed) return removed;
    }
    broadcast_setting_change(kShellState);
    return Ok{};
}

Status write_taskbar_auto_hide(bool on) {
    // Clearing the last error first separates "no taskbar window" (null with error 0, which
    // carries on with a null hWnd) from a real failure of FindWindowW.
    SetLastError(0);
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar && GetLastError() != 0) return fail(last_error_text());
    // Only the auto-hide bit is changed and the other state bits are kept: from 0x2 with on=true,
    // (0x2 & ~0x1) | 0x1 = 0x3; from 0x3 with on=false, the result is 0x2.
    std::uint32_t state = (app_bar_state() & ~std::uint32_t(ABS_AUTOHIDE)) | (on ? ABS_AUTOHIDE : 0u);
    APPBARDATA set{};
    set.cbSize = sizeof(APPBARDATA);
    set.hWnd = taskbar;
    set.lParam = static_cast<LPARAM>(state);
    (void)SHAppBarMessage(ABM_SETSTATE, &set);
    // The return of ABM_SETSTATE is not relied on; the state is read again, and a bit that did not
    // move is reported as kAutoHideUnchanged.
    if (((app_bar_state() & ABS_AUTOHIDE) != 0) != on) return fail(kAutoHideUnchanged);
    return Ok{};
}

Status write_animations(bool on) {
    SetLastError(0);
    // The flag travels in the pointer argument itself, as 0 or 1. A FALSE return counts as failure
    // only when it also set a last error.
    if (!SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(on)),
                               SPIF_SENDCHANGE | SPIF_UPDATEINIFILE) &&
        GetLastError() != 0) {
        return fail(last_error_text());
    }
    return Ok{};
}

// Sets the colour first and then turns the wallpaper image off so that the plain colour shows; if
// Enable fails, the colour has already been changed.
Status write_solid_background(std::uint32_t colorref) {
    auto session = open_desktop_wallpaper();
    if (!session) return Error{session.error()};
    IDesktopWallpaper* wallpaper = session->wallpaper.get();
    HRESULT hr = wallpaper->SetBackgroundColor(static_cast<COLORREF>(colorref));
    if (FAILED(hr)) return fail(com_error_text(hr));
    hr = wallpaper->Enable(FALSE);
    if (FAILED(hr)) return fail(com_error_text(hr));
    return Ok{};
}

// A string of "Control Panel\Desktop" (or any HKCU key) when the key opens.
struct OpenedStrings {
    // Stays false when the key could not be opened or does not exist, and in that case key is left
    // default-constructed.
    bool key_exists = false;
    RegKey key;
};

// Both an open error and an absent key give key_exists false, so callers treat them the same and
// use their own defaults.
OpenedStrings open_hkcu_for_strings(std::string_view path) {
    OpenedStrings out;
    auto opened = reg_open_key(HKEY_CURRENT_USER, path, KEY_READ);
    if (opened && opened.value()) {
        out.key_exists = true;
        out.key = std::move(*opened.value());
    }
    return out;
}

// Adds a backslash only when the folder is not empty and does not already end in a separator:
// "C:\Windows" + "Web" gives "C:\Windows\Web", while "" + "x" gives "x".
std::wstring join_path(std::wstring_view folder, std::wstring_view name) {
    std::wstring path(folder);
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += name;
    return path;
}

}  // namespace

ThemeSettings read_theme_settings() {
    auto opened = reg_open_key(HKEY_CURRENT_USER, kThemesPersonalizeKey, KEY_READ);
    // An open error or a missing Personalize key gives default ThemeSettings rather than an error.
    if (!opened || !opened.value()) return ThemeSettings{};
    const RegKey& key = *opened.value();
    return theme_settings_from(reg_get_dword(key, "AppsUseLightTheme"), reg_get_dword(key, "SystemUsesLightTheme"),
                               reg_get_dword(key, "EnableTransparency"));
}

std::optional<std::uint32_t> read_hkcu_dword(std::string_view subkey, std::string_view value_name) {
    return reg_read_dword(HKEY_CURRENT_USER, subkey, value_name);
}

// Prefers the desktop wallpaper interface, and falls back to the Desktop registry values when the
// session fails to open, GetPosition fails or the position has no WallpaperFit mapping.
WallpaperFit read_wallpaper_fit() {
    if (auto session = open_desktop_wallpaper()) {
        DESKTOP_WALLPAPER_POSITION position{};
        if (SUCCEEDED(session->wallpaper->GetPosition(&position))) {
            if (auto fit = wallpaper_fit_from_position(static_cast<std::uint32_t>(position))) return *fit;
        }
    }
    OpenedStrings desktop = open_hkcu_for_strings(kDesktopKey);
    // With no Desktop key at all, the fit is reported as Center.
    if (!desktop.key_exists) return WallpaperFit::Center;
    return wallpaper_fit_from_registry(true, reg_get_string(desktop.key, "TileWallpaper"),
                                       reg_get_string(desktop.key, "WallpaperStyle"));
}

// Same order as read_wallpaper_fit: the interface's colour first, then the Colors "Background"
// string, and black when neither is available.
Rgb read_background_color() {
    if (auto session = open_desktop_wallpaper()) {
        COLORREF colour = 0;
        if (SUCCEEDED(session->wallpaper->GetBackgroundColor(&colour))) return rgb_from_colorref(colour);
    }
    OpenedStrings colors = open_hkcu_for_strings(kColorsKey);
    if (!colors.key_exists) return Rgb{0, 0, 0};
    return parse_background_color(reg_get_string(colors.key, "Background"));
}

// Several settings are optional and fall back, but a missing Explorer Advanced key, a classic-menu
// key that fails to open, or a failing system-parameter query fails the whole read.
Result<PersonalizationSettings> read_personalization() {
    PersonalizationSettings s;
    ThemeSettings theme = read_theme_settings();
    s.apps_light = theme.apps_light;
    s.system_light = theme.system_light;
    s.transparency = theme.transparency;

    auto advanced = reg_open_existing(HKEY_CURRENT_USER, kExplorerAdvancedKey, KEY_READ);
    if (!advanced) return Error{advanced.error()};

    // Starts at TRUE, so the default is what remains if the query fails without setting a last
    // error.
    BOOL animations = TRUE;
    SetLastError(0);
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0) && GetLastError() != 0) {
        return fail(last_error_text());
    }
    s.animations = animations != FALSE;

    s.start_layout = start_layout_from(reg_get_dword(*advanced, "Start_Layout"));
    s.start_recommendations = on_unless_zero(reg_get_dword(*advanced, "Start_IrisRecommendations"));
    s.lock_screen_tips = on_unless_zero(read_hkcu_dword(kContentDeliveryManagerKey, "SubscribedContent-338387Enabled"));
    s.taskbar_auto_hide = (app_bar_state() & ABS_AUTOHIDE) != 0;
    s.taskbar_end_task = on_when_nonzero(read_hkcu_dword(kTaskbarDeveloperSettingsKey, "TaskbarEndTask"));
    s.show_seconds = on_when_nonzero(reg_get_dword(*advanced, "ShowSecondsInSystemClock"));
    s.search_box_mode = search_box_mode_from(read_hkcu_dword(kSearchSettingsKey, "SearchboxTaskbarMode"));
    // A missing AccentColor value is read as colorref 0.
    s.accent_color = rgb_from_colorref(read_hkcu_dword(kDwmKey, "AccentColor").value_or(0));
    s.accent_on_title_bars = on_when_nonzero(read_hkcu_dword(kDwmKey, "ColorPrevalence"));
    s.accent_on_taskbar = on_when_nonzero(read_hkcu_dword(kThemesPersonalizeKey, "ColorPrevalence"));
    s.taskbar_centered = taskbar_centered_from(reg_get_dword(*advanced, "TaskbarAl"));
    s.show_file_extensions = file_extensions_shown_from(reg_get_dword(*advanced, "HideFileExt"));

    auto server = reg_open_key(HKEY_CURRENT_USER, kClassicMenuServerKey, KEY_READ);
    if (!server) return Error{server.error()};
    // When the server key is absent, classic_context_menu keeps its default value from
    // PersonalizationSettings.
    if (server.value()) {
        s.classic_context_menu = classic_menu_from(true, reg_get_string(*server.value(), ""));
    }

    wchar_t wallpaper[260] = {};
    SetLastError(0);
    // The buffer length of 260 is passed as the character count for the query.
    if (!SystemParametersInfoW(SPI_GETDESKWALLPAPER, 260, wallpaper, 0) && GetLastError() != 0) {
        return fail(last_error_text());
    }
    s.wallpaper = wide_to_string(wallpaper, 260);

    s.wallpaper_fit = read_wallpaper_fit();
    s.background_color = read_background_color();
    s.builtin_wallpapers = list_builtin_wallpapers();
    s.monitors = monitor_wallpapers();
    s.show_hidden_files = hidden_files_shown_from(reg_get_dword(*advanced, "Hidden"));
    return s;
}

// GetWindowsDirectoryW returns 0 on failure and the required size when the buffer is too small, so
// both 0 and any length of 260 or more fall back to "C:\Windows".
std::vector<std::string> list_builtin_wallpapers() {
    wchar_t buffer[260] = {};
    UINT length = GetWindowsDirectoryW(buffer, 260);
    std::wstring windows = (length == 0 || length >= 260) ? std::wstring(L"C:\\Windows") : std::wstring(buffer, length);
    return list_wallpapers_under(windows);
}

// Walks both roots depth-first with an explicit stack instead of recursion; since the last pushed
// folder is popped first, the 4K root is searched before the other one.
std::vector<std::string> list_wallpapers_under(std::wstring_view windows_folder) {
    std::vector<std::wstring> stack{join_path(windows_folder, L"Web\\Wallpaper"),
                                    join_path(windows_folder, L"Web\\4K\\Wallpaper")};
    std::vector<WallpaperCandidate> candidates;
    while (!stack.empty()) {
        std::wstring folder = std::move(stack.back());
        stack.pop_back();
        WIN32_FIND_DATAW entry{};
        HANDLE find = FindFirstFileExW(join_path(folder, L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0);
        // A folder that cannot be listed is skipped without an error, so a missing root only
        // removes its own wallpapers.
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            std::wstring_view name(entry.cFileName);
            if (name == L"." || name == L"..") continue;
            // Name-surrogate reparse points, such as junctions and symbolic links, are not
            // followed, which keeps the walk inside the real folder tree and stops it from
            // looping.
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(entry.dwReserved0)) {
                continue;
            }
            std::wstring path = join_path(folder, name);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                stack.push_back(std::move(path));
                continue;
            }
            // A name that is not valid Unicode has no valid stem and is left out.
            auto utf8 = core_model::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()));
            if (!utf8) continue;
            std::size_t dot = utf8->rfind('.');
            // rfind finds the last dot: "img0.jpg" gives the stem "img0" and the extension "jpg".
            // A name such as ".jpg" has its dot at 0 and so an empty stem, and it is skipped.
            if (dot == std::string::npos || dot == 0) continue;  // no extension
            if (!is_wallpaper_extension(std::string_view(*utf8).substr(dot + 1))) continue;
            WallpaperLabel label = wallpaper_label(std::string_view(*utf8).substr(0, dot));
            candidates.push_back(WallpaperCandidate{std::move(label.label), label.suffixed,
                                                    wide_to_string(path.data(), path.size())});
        } while (FindNextFileW(find, &entry));
        // Closes the search handle once the folder's entries are used up, before the next folder
        // is popped.
        FindClose(find);
    }
    // Every matching file found is passed on, and pick_builtin_wallpapers chooses from them.
    return pick_builtin_wallpapers(std::move(candidates));
}

// Gives an empty list when the session or the monitor count is unavailable. A monitor whose path
// cannot be read, is not valid UTF-16 or is empty is left out.
std::vector<MonitorWallpaper> monitor_wallpapers() {
    std::vector<MonitorWallpaper> monitors;
    auto session = open_desktop_wallpaper();
    if (!session) return monitors;
    IDesktopWallpaper* wallpaper = session->wallpaper.get();
    UINT count = 0;
    if (FAILED(wallpaper->GetMonitorDevicePathCount(&count))) return monitors;
    for (UINT index = 0; index < count; ++index) {
        CoTaskMemory<wchar_t> id;
        if (FAILED(wallpaper->GetMonitorDevicePathAt(index, id.put())) || !id) continue;
        auto path = core_model::utf16_to_utf8(reinterpret_cast<const char16_t*>(id.get()));
        if (!path || path->empty()) continue;
        MonitorWallpaper monitor;
        monitor.monitor_path = std::move(*path);
        // The label comes from the interface's index and not from the position in the list, so
        // after a skipped monitor the labels keep their original numbering.
        monitor.label = monitor_label(index);
        CoTaskMemory<wchar_t> image;
        // When the wallpaper cannot be read or converted, the monitor is still listed, with its
        // wallpaper field left at its default.
        if (SUCCEEDED(wallpaper->GetWallpaper(id.get(), image.put())) && image) {
            if (auto text = core_model::utf16_to_utf8(reinterpret_cast<const char16_t*>(image.get()))) {
                monitor.wallpaper = std::move(*text);
            }
        }
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

// plan_personalization_write turns the option into one write alternative, and the visitor sends it
// to the matching writer; a planning error returns before anything is written.
Status write_personalization(const PersonalizationOption& option) {
    auto plan = plan_personalization_write(option);
    if (!plan) return Error{plan.error()};
    return std::visit(
        [](const auto& write) -> Status {
            using W = std::decay_t<decltype(write)>;
            // The final else takes every alternative not matched above, so any new kind added to
            // the plan variant arrives at write_solid_background unless a branch is added for it
            // here.
            if constexpr (std::is_same_v<W, DwordWrite>) return write_dword(write);
            else if constexpr (std::is_same_v<W, ClassicMenuWrite>) return write_classic_menu(write.on);
            else if constexpr (std::is_same_v<W, TaskbarAutoHideWrite>) return write_taskbar_auto_hide(write.on);
            else if constexpr (std::is_same_v<W, AnimationsWrite>) return write_animations(write.on);
            else return write_solid_background(write.colorref);
        },
        plan.value());
}

Status set_wallpaper(const std::optional<std::string>& monitor, std::string_view image, WallpaperFit fit) {
    // A string containing a NUL is rejected before the file check, because a wide C string would
    // end at that character and name a different path.
    if (image.find('\0') != std::string_view::npos || !is_regular_file(to_wide(image))) {
        return fail(wallpaper_missing_text(image));
    }
    auto monitor_ok = check_wallpaper_monitor(monitor);
    if (!monitor_ok) return monitor_ok;

    std::wstring relative = to_wide(image);
    // First call with a zero-length buffer returns the size needed including the terminator; the
    // second returns the length without it, so a result of needed or more means the path did not
    // fit. For example, needed 20 and got 19 resizes the string to 19.
    DWORD needed = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return fail(last_error_text());
    std::wstring absolute(needed, L'\0');
    DWORD got = GetFullPathNameW(relative.c_str(), needed, absolute.data(), nullptr);
    if (got == 0 || got >= needed) return fail(last_error_text());
    absolute.resize(got);
    std::wstring monitor_path = monitor ? to_wide(*monitor) : std::wstring();

    std::string interface_error;
    if (auto session = open_desktop_wallpaper()) {
        IDesktopWallpaper* wallpaper = session->wallpaper.get();
        DESKTOP_WALLPAPER_POSITION old_position{};
        HRESULT hr = wallpaper->GetPosition(&old_position);
        bool moved = false;
        const auto wanted = static_cast<DESKTOP_WALLPAPER_POSITION>(wallpaper_position(fit));
        // The position is changed only when it differs, and moved records whether it was changed,
        // so a later failure of SetWallpaper can restore the old position.
        if (SUCCEEDED(hr) && old_position != wanted) {
            hr = wallpaper->SetPosition(wanted);
            moved = SUCCEEDED(hr);
        }
        if (SUCCEEDED(hr)) {
            hr = wallpaper->SetWallpaper(monitor ? monitor_path.c_str() : nullptr, absolute.c_str());
            if (FAILED(hr) && moved) (void)wallpaper->SetPosition(old_position);
        }
        if (SUCCEEDED(hr)) return Ok{};
        interface_error = com_error_text(hr);
    } else {
        interface_error = session.error();
    }
    // The registry fallback always applies to every monitor, so a request for one monitor fails
    // here with the interface's error.
    if (monitor) return fail(interface_error);

    // Every monitor: the classic values and the system call still work without the interface.
    auto desktop = reg_create_key(HKEY_CURRENT_USER, kDesktopKey);
    if (!desktop) return Error{desktop.error()};
    WallpaperStyleTexts texts = wallpaper_style_texts(fit);
    auto style = reg_set_string(*desktop, "WallpaperStyle", texts.wallpaper_style, REG_SZ);
    if (!style) return style;
    auto tile = reg_set_string(*desktop, "TileWallpaper", texts.tile_wallpaper, REG_SZ);
    if (!tile) return tile;
    // Applies the image after both style strings are written, so the system reads the new fit when
    // it applies the wallpaper.
    if (!SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, absolute.data(), SPIF_SENDCHANGE | SPIF_UPDATEINIFILE)) {
        return fail(last_error_text());
    }
    return Ok{};
}

}  // namespace win_api
