#pragma once
// The Personalize page's values (theme, taskbar, Start, File Explorer, accent colour, wallpaper),
// the built-in and per-monitor wallpapers, and the one-option writer's payload.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace win_api
