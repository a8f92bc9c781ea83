// What the personalization values mean, the writer's table and the wallpaper naming rules.
#include "win_api/personalization.h"

#include <algorithm>
#include <set>
#include <string>

#include "core_model/text.h"

namespace win_api {
namespace {

// Pieces of a text split at runs of Unicode white space, ends ignored.
std::vector<std::string_view> split_white_space(std::string_view text) {
    // start holds the byte offset of the piece in progress, or npos when there is none. at keeps
    // the offset from before decode_utf8_at advances pos, so each piece ends just before its white
    // space. For example, " 12  34 " gives "12" and "34".
    std::vector<std::string_view> pieces;
    std::size_t pos = 0;
    std::size_t start = std::string_view::npos;
    while (pos < text.size()) {
        std::size_t at = pos;
        char32_t c = core_model::decode_utf8_at(text, pos);
        if (core_model::is_white_space(c)) {
            if (start != std::string_view::npos) pieces.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = at;
        }
    }
    // Flushes a last piece that runs to the end of the text with no white space after it.
    if (start != std::string_view::npos) pieces.push_back(text.substr(start));
    return pieces;
}

std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Letting i reach path.size() flushes the last part. Empty parts left by leading, trailing or
    // doubled separators are skipped, so "a\\/b/" gives "a" and "b". Both slash kinds split.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

DwordWrite dword(std::string_view key, std::string_view name, std::uint32_t data, std::string_view area) {
    return DwordWrite{key, name, data, area};
}

}  // namespace

ThemeSettings theme_settings_from(std::optional<std::uint32_t> apps_light, std::optional<std::uint32_t> system_light,
                                  std::optional<std::uint32_t> transparency) {
    // Each of the three values goes through on_unless_zero on its own.
    return ThemeSettings{on_unless_zero(apps_light), on_unless_zero(system_light), on_unless_zero(transparency)};
}

// Only 1 and 2 choose a non-default layout. A missing value or any other number gives Default.
StartLayout start_layout_from(std::optional<std::uint32_t> value) {
    if (value == 1u) return StartLayout::MorePins;
    if (value == 2u) return StartLayout::MoreRecommendations;
    return StartLayout::Default;
}

SearchBoxMode search_box_mode_from(std::optional<std::uint32_t> value) {
    // A missing value, or 3 and above, gives IconAndLabel. The values 0 to 2 are cast straight to
    // SearchBoxMode, so the numbering of the enumerators decides what each stored number means.
    if (!value || *value >= 3) return SearchBoxMode::IconAndLabel;
    return static_cast<SearchBoxMode>(*value);
}

// A missing value counts as centered. Otherwise only 1 is centered.
bool taskbar_centered_from(std::optional<std::uint32_t> task_bar_al) { return !task_bar_al || *task_bar_al == 1; }

// Extensions show only when the value is present and equal to 0. A missing value compares unequal,
// so extensions are then reported hidden.
bool file_extensions_shown_from(std::optional<std::uint32_t> hide_file_ext) { return hide_file_ext == 0u; }

// Only 1 means shown. Both a missing value and 2, which plan_personalization_write writes for off,
// mean hidden.
bool hidden_files_shown_from(std::optional<std::uint32_t> hidden) { return hidden == 1u; }

bool classic_menu_from(bool key_exists, const std::optional<std::string>& default_value) {
    // The classic menu is reported only when the key exists and its default value is present and
    // is the empty string.
    return key_exists && default_value && default_value->empty();
}

// Red is the low byte, so 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
Rgb rgb_from_colorref(std::uint32_t colorref) {
    return Rgb{static_cast<std::uint8_t>(colorref & 0xFF), static_cast<std::uint8_t>((colorref >> 8) & 0xFF),
               static_cast<std::uint8_t>((colorref >> 16) & 0xFF)};
}

std::uint32_t colorref_from_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return std::uint32_t(red) | (std::uint32_t(green) << 8) | (std::uint32_t(blue) << 16);
}

// Expects exactly three decimal numbers separated by white space, such as "0 99 204". Text that is
// absent, a different count of pieces, a non-number or any value above 255 gives black.
Rgb parse_background_color(const std::optional<std::string>& text) {
    if (!text) return Rgb{0, 0, 0};
    auto pieces = split_white_space(*text);
    if (pieces.size() != 3) return Rgb{0, 0, 0};
    Rgb rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = parse_unsigned_decimal(pieces[i]);
        if (!value || *value > 255) return Rgb{0, 0, 0};
        rgb[i] = static_cast<std::uint8_t>(*value);
    }
    return rgb;
}

std::uint32_t wallpaper_position(WallpaperFit fit) {
    switch (fit) {
        case WallpaperFit::Fill: return 4;
        case WallpaperFit::Fit: return 3;
        case WallpaperFit::Stretch: return 2;
        case WallpaperFit::Tile: return 1;
        case WallpaperFit::Center: return 0;
        case WallpaperFit::Span: return 5;
    }
    // Reached only for a value outside the named enumerators.
    return 0;
}

// The inverse of wallpaper_position. Any position above 5 gives nullopt.
std::optional<WallpaperFit> wallpaper_fit_from_position(std::uint32_t position) {
    switch (position) {
        case 0: return WallpaperFit::Center;
        case 1: return WallpaperFit::Tile;
        case 2: return WallpaperFit::Stretch;
        case 3: return WallpaperFit::Fit;
        case 4: return WallpaperFit::Fill;
        case 5: return WallpaperFit::Span;
        default: return std::nullopt;
    }
}

// Returns the style text first and the tile text second. Only Tile sets the tile text to "1", so
// Tile and Center differ only in that text.
WallpaperStyleTexts wallpaper_style_texts(WallpaperFit fit) {
    switch (fit) {
        case WallpaperFit::Fill: return {"10", "0"};
        case WallpaperFit::Fit: return {"6", "0"};
        case WallpaperFit::Stretch: return {"2", "0"};
        case WallpaperFit::Tile: return {"0", "1"};
        case WallpaperFit::Center: return {"0", "0"};
        case WallpaperFit::Span: return {"22", "0"};
    }
    return {"0", "0"};
}

WallpaperFit wallpaper_fit_from_registry(bool key_exists, const std::optional<std::string>& tile_wallpaper,
                                         const std::optional<std::string>& wallpaper_style) {
    // Tile "1" wins over any style. A missing key, a missing style, or an unrecognised style such
    // as "0" gives Center.
    if (!key_exists) return WallpaperFit::Center;
    if (tile_wallpaper == "1") return WallpaperFit::Tile;
    if (!wallpaper_style) return WallpaperFit::Center;
    if (*wallpaper_style == "10") return WallpaperFit::Fill;
    if (*wallpaper_style == "22") return WallpaperFit::Span;
    if (*wallpaper_style == "2") return WallpaperFit::Stretch;
    if (*wallpaper_style == "6") return WallpaperFit::Fit;
    return WallpaperFit::Center;
}

std::string_view wallpaper_fit_label(WallpaperFit fit) {
    switch (fit) {
        case WallpaperFit::Fill: return "Fill";
        case WallpaperFit::Fit: return "Fit";
        case WallpaperFit::Stretch: return "Stretch";
        case WallpaperFit::Tile: return "Tile";
        case WallpaperFit::Center: return "Center";
        case WallpaperFit::Span: return "Span";
    }
    return "Center";
}

// Splits at the first underscore only. "name_1920x1080" gives label "name" and suffixed true.
// "img_big" and "a_b_1x2" keep the whole stem with suffixed false, because "big" has no 'x' and
// "b_1" does not parse as a number.
WallpaperLabel wallpaper_label(std::string_view stem) {
    std::size_t underscore = stem.find('_');
    if (underscore != std::string_view::npos) {
        std::string_view rest = stem.substr(underscore + 1);
        std::size_t x = rest.find('x');
        if (x != std::string_view::npos) {
            if (parse_unsigned_decimal(rest.substr(0, x)) && parse_unsigned_decimal(rest.substr(x + 1))) {
                return WallpaperLabel{std::string(stem.substr(0, underscore)), true};
            }
        }
    }
    return WallpaperLabel{std::string(stem), false};
}

bool is_wallpaper_extension(std::string_view extension) {
    // The extension is compared without a leading dot and in ASCII lower case, so "JPG" is
    // accepted.
    std::string lower = core_model::ascii_lower(extension);
    return lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "bmp";
}

std::vector<std::string> pick_builtin_wallpapers(std::vector<WallpaperCandidate> candidates) {
    // Unsuffixed candidates sort first, then candidates sort by label, then by path components.
    // Comparing components makes "\" and "/" equal. The first candidate kept for each label is
    // therefore an unsuffixed one whenever such a candidate exists.
    std::stable_sort(candidates.begin(), candidates.end(), [](const WallpaperCandidate& a, const WallpaperCandidate& b) {
        if (a.suffixed != b.suffixed) return !a.suffixed;
        if (a.label != b.label) return a.label < b.label;
        return path_components(a.path) < path_components(b.path);
    });
    std::set<std::string> seen;
    std::vector<std::string> paths;
    for (auto& candidate : candidates) {
        if (seen.insert(candidate.label).second) paths.push_back(std::move(candidate.path));
    }
    return paths;
}

// The index is widened before adding 1, so 0xFFFFFFFF gives "Monitor 4294967296" rather than
// wrapping to 0.
std::string monitor_label(std::uint32_t index) { return "Monitor " + std::to_string(std::uint64_t(index) + 1); }

Result<PersonalizationWrite> plan_personalization_write(const PersonalizationOption& option) {
    using K = PersonalizationOption;
    const std::uint32_t v = option.value;
    // Switches that store the opposite sense map any non-zero request to "on".
    const bool on = option.value != 0;
    switch (option.kind) {
        case K::AppsLightTheme: return PersonalizationWrite{dword(kThemesPersonalizeKey, "AppsUseLightTheme", v, kImmersiveColorSet)};
        case K::SystemLightTheme: return PersonalizationWrite{dword(kThemesPersonalizeKey, "SystemUsesLightTheme", v, kImmersiveColorSet)};
        case K::Transparency: return PersonalizationWrite{dword(kThemesPersonalizeKey, "EnableTransparency", v, kImmersiveColorSet)};
        case K::TaskbarAlignment: return PersonalizationWrite{dword(kExplorerAdvancedKey, "TaskbarAl", v, kShellState)};
        case K::TaskbarAutoHide: return PersonalizationWrite{TaskbarAutoHideWrite{on}};
        case K::TaskbarEndTask: return PersonalizationWrite{dword(kTaskbarDeveloperSettingsKey, "TaskbarEndTask", v, kShellState)};
        case K::ShowSecondsInClock: return PersonalizationWrite{dword(kExplorerAdvancedKey, "ShowSecondsInSystemClock", v, kShellState)};
        case K::SearchBoxMode: return PersonalizationWrite{dword(kSearchSettingsKey, "SearchboxTaskbarMode", v, kShellState)};
        case K::StartLayout: return PersonalizationWrite{dword(kExplorerAdvancedKey, "Start_Layout", v, kShellState)};
        case K::StartRecommendations: return PersonalizationWrite{dword(kExplorerAdvancedKey, "Start_IrisRecommendations", v, kShellState)};
        case K::LockScreenTips: return PersonalizationWrite{dword(kContentDeliveryManagerKey, "SubscribedContent-338387Enabled", v, kShellState)};
        // HideFileExt stores the opposite sense, so a request of 1 writes 0.
        case K::ShowFileExtensions: return PersonalizationWrite{dword(kExplorerAdvancedKey, "HideFileExt", on ? 0u : 1u, kShellState)};
        // Hidden uses 1 for on and 2 for off, which hidden_files_shown_from reads back.
        case K::ShowHiddenFiles: return PersonalizationWrite{dword(kExplorerAdvancedKey, "Hidden", on ? 1u : 2u, kShellState)};
        case K::ClassicContextMenu: return PersonalizationWrite{ClassicMenuWrite{on}};
        case K::Animations: return PersonalizationWrite{AnimationsWrite{on}};
        case K::AccentOnTitleBars: return PersonalizationWrite{dword(kDwmKey, "ColorPrevalence", v, kImmersiveColorSet)};
        case K::AccentOnTaskbar: return PersonalizationWrite{dword(kThemesPersonalizeKey, "ColorPrevalence", v, kImmersiveColorSet)};
        case K::SolidBackground:
            // For this kind, value carries red. It is narrowed to 8 bits when passed, so a request
            // of 300 becomes 44.
            return PersonalizationWrite{SolidBackgroundWrite{colorref_from_rgb(option.value, option.green, option.blue)}};
    }
    // Reached only for a kind value outside the enumerators.
    return fail("Unknown personalization option " + std::to_string(static_cast<unsigned>(option.kind)));
}

Status check_wallpaper_monitor(const std::optional<std::string>& monitor) {
    // A missing monitor is accepted. A given monitor must be non-empty and must not contain a NUL.
    if (monitor && (monitor->empty() || monitor->find('\0') != std::string::npos)) return fail(kInvalidMonitorPath);
    return Ok{};
}

std::string wallpaper_missing_text(std::string_view image) {
    return "Wallpaper file does not exist: " + std::string(image);
}

}  // namespace win_api
