#pragma once
// The Personalize page's values (theme, taskbar, Start, File Explorer, accent colour, wallpaper),
// the built-in and per-monitor wallpapers, the one-option writer and the wallpaper setter.
// Everything lives in the current user's hive or behind the desktop wallpaper interface; the
// decisions (value meanings, the writer's table, wallpaper labels) are plain functions here.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win_api/result.h"
#include "win_api/setting_values.h"

namespace win_api {

enum class StartLayout : std::uint8_t { Default = 0, MorePins = 1, MoreRecommendations = 2 };

enum class SearchBoxMode : std::uint8_t { Hidden = 0, IconOnly = 1, SearchBox = 2, IconAndLabel = 3 };

// Also the order of the "Fit / Style" choices.
enum class WallpaperFit : std::uint8_t { Fill = 0, Fit = 1, Stretch = 2, Tile = 3, Center = 4, Span = 5 };

// One monitor as the desktop wallpaper interface lists it.
struct MonitorWallpaper {
    std::string monitor_path;  // device path; never empty
    std::string label;         // "Monitor {}" with the interface's index counted from 1
    std::string wallpaper;     // empty when the interface reports none
    bool operator==(const MonitorWallpaper&) const = default;
};

// Red, green, blue.
using Rgb = std::array<std::uint8_t, 3>;

struct PersonalizationSettings {
    std::string wallpaper;
    std::vector<std::string> builtin_wallpapers;
    std::vector<MonitorWallpaper> monitors;
    bool apps_light = true;
    bool system_light = true;
    bool transparency = true;
    bool taskbar_centered = true;
    bool taskbar_auto_hide = false;
    bool taskbar_end_task = false;
    bool show_seconds = false;
    bool start_recommendations = true;
    bool lock_screen_tips = true;
    bool show_file_extensions = false;
    bool show_hidden_files = false;
    bool classic_context_menu = false;
    bool animations = true;
    bool accent_on_title_bars = false;
    bool accent_on_taskbar = false;
    StartLayout start_layout = StartLayout::Default;
    SearchBoxMode search_box_mode = SearchBoxMode::IconAndLabel;
    WallpaperFit wallpaper_fit = WallpaperFit::Center;
    Rgb accent_color{0, 0, 0};
    Rgb background_color{0, 0, 0};
    bool operator==(const PersonalizationSettings&) const = default;
};

// The three theme flags, also read alone for the Overview page.
struct ThemeSettings {
    bool apps_light = true;
    bool system_light = true;
    bool transparency = true;
    bool operator==(const ThemeSettings&) const = default;
};

// One option to write: a kind byte, a value byte (0/1 for switches, the enumeration number for
// the search box and Start layout, red for the solid background) and the green and blue bytes
// used only by the solid background. The kind stays a plain byte so that any request byte can
// be carried and refused by the writer.
struct PersonalizationOption {
    enum Kind : std::uint8_t {
        AppsLightTheme = 0,
        SystemLightTheme = 1,
        Transparency = 2,
        TaskbarAlignment = 3,
        TaskbarAutoHide = 4,
        TaskbarEndTask = 5,
        ShowSecondsInClock = 6,
        SearchBoxMode = 7,
        StartLayout = 8,
        StartRecommendations = 9,
        LockScreenTips = 10,
        ShowFileExtensions = 11,
        ShowHiddenFiles = 12,
        ClassicContextMenu = 13,
        Animations = 14,
        AccentOnTitleBars = 15,
        AccentOnTaskbar = 16,
        SolidBackground = 17,
    };
    static constexpr std::uint8_t kKindCount = 18;

    Kind kind = AppsLightTheme;
    std::uint8_t value = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const PersonalizationOption&) const = default;
};

// ---- Where the values live (current user's hive) ----------------------------------------------

inline constexpr char kThemesPersonalizeKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr char kTaskbarDeveloperSettingsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced\\TaskbarDeveloperSettings";
inline constexpr char kContentDeliveryManagerKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\ContentDeliveryManager";
inline constexpr char kSearchSettingsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Search";
inline constexpr char kDwmKey[] = "Software\\Microsoft\\Windows\\DWM";
inline constexpr char kClassicMenuClsidKey[] = "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}";
inline constexpr char kClassicMenuServerKey[] =
    "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32";
inline constexpr char kColorsKey[] = "Control Panel\\Colors";

// Settings-change broadcast areas.
inline constexpr char kImmersiveColorSet[] = "ImmersiveColorSet";
inline constexpr char kShellState[] = "ShellState";

inline constexpr char kAutoHideUnchanged[] = "Windows did not change the taskbar auto-hide state";
inline constexpr char kInvalidMonitorPath[] = "Invalid wallpaper monitor path";

// ---- Reading: what a stored value means ------------------------------------------------------

// The theme flags; a missing key or value reads as on.
ThemeSettings theme_settings_from(std::optional<std::uint32_t> apps_light, std::optional<std::uint32_t> system_light,
                                  std::optional<std::uint32_t> transparency);
StartLayout start_layout_from(std::optional<std::uint32_t> value);
// 0 to 2 as stored; 3 and above, or missing, is icon and label.
SearchBoxMode search_box_mode_from(std::optional<std::uint32_t> value);
// Missing reads as centred; otherwise only 1 is centred.
bool taskbar_centered_from(std::optional<std::uint32_t> task_bar_al);
// "HideFileExt" present and 0.
bool file_extensions_shown_from(std::optional<std::uint32_t> hide_file_ext);
// "Hidden" present and 1.
bool hidden_files_shown_from(std::optional<std::uint32_t> hidden);
// The classic menu is forced by an "InprocServer32" key whose default value is an empty string.
bool classic_menu_from(bool key_exists, const std::optional<std::string>& default_value);

// Bytes 0, 1, 2 of a COLORREF (0x00BBGGRR) as red, green, blue; the top byte is dropped.
Rgb rgb_from_colorref(std::uint32_t colorref);
std::uint32_t colorref_from_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// "Control Panel\Colors" "Background": three decimal numbers 0..255 split at white space; any
// other shape (and no text) is black.
Rgb parse_background_color(const std::optional<std::string>& text);

// The desktop wallpaper interface's positions (DWPOS_*).
std::uint32_t wallpaper_position(WallpaperFit fit);
std::optional<WallpaperFit> wallpaper_fit_from_position(std::uint32_t position);
// The classic registry texts of a fit.
struct WallpaperStyleTexts {
    std::string_view wallpaper_style;
    std::string_view tile_wallpaper;
    bool operator==(const WallpaperStyleTexts&) const = default;
};
WallpaperStyleTexts wallpaper_style_texts(WallpaperFit fit);
// The fit read back from "Control Panel\Desktop" when the interface cannot tell: "TileWallpaper"
// of exactly "1" wins; then "WallpaperStyle"; anything else (or no key) is Center.
WallpaperFit wallpaper_fit_from_registry(bool key_exists, const std::optional<std::string>& tile_wallpaper,
                                         const std::optional<std::string>& wallpaper_style);
std::string_view wallpaper_fit_label(WallpaperFit fit);

// ---- Built-in wallpapers ---------------------------------------------------------------------

// A picture's name without a "_{width}x{height}" resolution suffix.
struct WallpaperLabel {
    std::string label;
    bool suffixed = false;
    bool operator==(const WallpaperLabel&) const = default;
};
WallpaperLabel wallpaper_label(std::string_view stem);
// "jpg", "jpeg", "png" or "bmp" in any ASCII letter case (the extension without its dot).
bool is_wallpaper_extension(std::string_view extension);

struct WallpaperCandidate {
    std::string label;
    bool suffixed = false;
    std::string path;
};
// One path per label: plain names before suffixed ones, then by label bytes, then by path
// components (either slash separates); the first of each label is kept.
std::vector<std::string> pick_builtin_wallpapers(std::vector<WallpaperCandidate> candidates);
// Monitor labels count from 1 by the interface's index, gaps included.
std::string monitor_label(std::uint32_t index);

// ---- Writing one option ---------------------------------------------------------------------

// A REG_DWORD in the current user's hive, then the broadcast of its area.
struct DwordWrite {
    std::string_view key;
    std::string_view value_name;
    std::uint32_t data = 0;
    std::string_view broadcast;
    bool operator==(const DwordWrite&) const = default;
};
// Creates the classic-menu server key with an empty default value, or deletes the CLSID tree.
struct ClassicMenuWrite {
    bool on = false;
    bool operator==(const ClassicMenuWrite&) const = default;
};
struct TaskbarAutoHideWrite {
    bool on = false;
    bool operator==(const TaskbarAutoHideWrite&) const = default;
};
// SPI_SETCLIENTAREAANIMATION; the call broadcasts itself.
struct AnimationsWrite {
    bool on = false;
    bool operator==(const AnimationsWrite&) const = default;
};
// The solid desktop colour through the desktop wallpaper interface, picture turned off.
struct SolidBackgroundWrite {
    std::uint32_t colorref = 0;
    bool operator==(const SolidBackgroundWrite&) const = default;
};
using PersonalizationWrite =
    std::variant<DwordWrite, ClassicMenuWrite, TaskbarAutoHideWrite, AnimationsWrite, SolidBackgroundWrite>;

// What writing an option does; a kind byte outside the 18 kinds is refused.
Result<PersonalizationWrite> plan_personalization_write(const PersonalizationOption& option);

// ---- Setting a wallpaper ---------------------------------------------------------------------

// The text checks of the setter: an empty or NUL-holding monitor, and an image text holding
// NUL (reported as a missing file).
Status check_wallpaper_monitor(const std::optional<std::string>& monitor);
std::string wallpaper_missing_text(std::string_view image);

#ifdef _WIN32
// ---- Windows --------------------------------------------------------------------------------

ThemeSettings read_theme_settings();
std::optional<std::uint32_t> read_hkcu_dword(std::string_view subkey, std::string_view value_name);
Result<PersonalizationSettings> read_personalization();

// Position through the desktop wallpaper interface, else the classic registry values.
WallpaperFit read_wallpaper_fit();
// Background colour through the desktop wallpaper interface, else "Control Panel\Colors".
Rgb read_background_color();

// The pictures under "{windows}\Web\Wallpaper" and "{windows}\Web\4K\Wallpaper", one per label.
std::vector<std::string> list_builtin_wallpapers();
std::vector<std::string> list_wallpapers_under(std::wstring_view windows_folder);
std::vector<MonitorWallpaper> monitor_wallpapers();

Status write_personalization(const PersonalizationOption& option);

// No monitor means every monitor; a monitor is a `monitor_path` of `monitor_wallpapers`.
Status set_wallpaper(const std::optional<std::string>& monitor, std::string_view image, WallpaperFit fit);
#endif

}  // namespace win_api
