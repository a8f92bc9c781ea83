#pragma once
// The pieces of the Personalize page: colour swatches and sliders, the wallpaper preview and the
// built-in wallpaper tiles, the pick-list choices, the toggle rows and the fonts list with its
// preview cards. Pure functions of their inputs, so the page and its tests build them alike.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/page_snapshot.h"

namespace zel_app {

using Rgb = std::array<std::uint8_t, 3>;

// ---- Solid background colour ------------------------------------------------------------------
struct ColorPreset {
    std::string_view name;
    Rgb color;
};
inline constexpr std::array<ColorPreset, 8> kColorPresets = {{
    {"Charcoal", {30, 34, 40}},
    {"Slate", {84, 99, 120}},
    {"Blue", {31, 92, 154}},
    {"Teal", {24, 112, 111}},
    {"Forest", {41, 101, 67}},
    {"Plum", {101, 61, 107}},
    {"Sand", {205, 182, 149}},
    {"Ivory", {243, 238, 226}},
}};

// A size x size square filled with the colour, with the hairline border and corner radius 6.
ui::Element boxed_element(Rgb color, float size);
// One swatch button per preset, in order, 6 apart and wrapping; the preset equal to `current` is
// drawn selected; a press sends the preset's colour only while `enabled`.
ui::Element color_preset_swatches(std::span<const ColorPreset> presets, Rgb current, bool enabled);
// One slider row per label (channel 0, 1, 2 = red, green, blue), 6 apart. The sliders always move.
ui::Element color_channel_sliders(std::span<const std::string_view> labels, Rgb current);
// "#RRGGBB" in upper-case hexadecimal.
std::string hex_color(Rgb color);

// ---- Wallpapers -------------------------------------------------------------------------------
// The thumbnail of `path` from the App's cache at width x height, or the text that stands in.
ui::Element wallpaper_preview(const App& app, const std::string& path, float width, float height);
// One 140-wide tile per path, 8 apart and wrapping; the tile whose path equals the trimmed
// `current` carries "✓"; a press sends the path only while `enabled`.
ui::Element builtin_wallpaper_list(const std::vector<std::string>& paths, std::string_view current, const App& app,
                                   bool enabled);
// The last component of a Windows or portable path (empty when the path ends in a separator).
std::string_view path_file_name(std::string_view path);
// The file name without its last extension.
std::string_view path_file_stem(std::string_view path);

// ---- Pick-list choices ------------------------------------------------------------------------
using LabeledChoice = PickOption;
std::vector<LabeledChoice> collect_fit_labels(std::span<const std::uint8_t> values);
std::vector<LabeledChoice> collect_start_layout_labels(std::span<const std::uint8_t> values);
std::vector<LabeledChoice> collect_search_box_labels(std::span<const std::uint8_t> values);
// Each text numbered from `first` upwards.
std::vector<LabeledChoice> collect_option_labels(std::span<const std::string> texts, std::uint32_t first);

inline constexpr std::array<std::uint8_t, 6> kFitOrder = {0, 1, 2, 3, 4, 5};
inline constexpr std::array<std::uint8_t, 4> kSearchBoxOrder = {0, 1, 3, 2};
inline constexpr std::array<std::uint8_t, 3> kStartLayoutOrder = {1, 0, 2};

// ---- Switches ---------------------------------------------------------------------------------
// The label, then the toggle's switch (tooltip: its description), 12 apart; journalled request.
ui::Element personalize_toggle_row(const win_api::PersonalizationSettings& settings, PersonalizeToggle toggle,
                                   bool can_act);
// A switch with its own label writing one option at once (not journalled).
ui::Element personalize_option_switch(std::string label, bool on, OptionMaker option, bool can_act, std::string tip);

// ---- Fonts ------------------------------------------------------------------------------------
struct FontMatch {
    const win_api::FontEntry* font = nullptr;
    const std::optional<FontDescriptor>* family = nullptr;
};
// The pairs, in entry order (as far as the shorter list), whose name or file holds the lower-cased
// query.
std::vector<FontMatch> collect_matching_fonts(const std::vector<win_api::FontEntry>& fonts,
                                              const std::vector<std::optional<FontDescriptor>>& families,
                                              std::string_view query);
// One card per match, for at most `count` matches.
std::vector<ui::Element> font_preview_card(std::span<const FontMatch> matches, std::size_t count);
// The badge of a font file: its extension upper-cased, or "FONT".
std::string font_file_badge(std::string_view file);
// The toolkit font a descriptor draws in.
ui::Font descriptor_font(const FontDescriptor& descriptor);
// Cards per row of the Fonts tab: 1 or 2 by the content width.
unsigned font_grid_columns(float window_width);

inline constexpr const char* kFontSample = "The quick brown fox jumps over the lazy dog. 0123456789";
inline constexpr const char* kPreviewUnavailable = "Preview unavailable";

}  // namespace zel_app
