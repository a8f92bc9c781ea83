// The Personalize page: Appearance & Wallpaper, Taskbar & Effects and Fonts, and the pieces they are
// built from (colour swatches and sliders, wallpaper previews and tiles, pick-list choices, toggle
// rows, font cards).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core_model/text.h"
#include "ui/font_database.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/personalize_view.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;
using R = BackendRequest;

namespace {

// The default size for plain(), used by toggle labels and value read-outs.
constexpr float kTextSize = 14;

ui::Text plain(std::string text, float size = kTextSize) { return ui::text(std::move(text)).size(size).line_height(1.3f); }

// Every PersonalizeToggle value has a case. The empty return after the switch covers a value
// outside the enumeration.
std::string_view toggle_description(PersonalizeToggle toggle) {
    switch (toggle) {
        case PersonalizeToggle::AppTheme:
            return "Set the light or dark preference for apps that follow the Windows app theme.";
        case PersonalizeToggle::SystemTheme: return "Set the light or dark preference for Windows shell surfaces.";
        case PersonalizeToggle::Transparency: return "Enable translucent surfaces where Windows supports them.";
        case PersonalizeToggle::Taskbar: return "Switch taskbar icons between centered and left-aligned.";
        case PersonalizeToggle::Extensions: return "Show known file extensions in File Explorer.";
        case PersonalizeToggle::Hidden: return "Show files and folders marked hidden in File Explorer.";
        case PersonalizeToggle::ClassicContextMenu:
            return "Use the classic File Explorer context menu. Restarting Explorer applies the change immediately.";
    }
    return "";
}

std::string_view fit_label(std::uint8_t value) {
    // The stored value is used as an index into the table, so 5 gives "Span" and 6 gives an empty
    // label. This avoids reading past the table.
    static constexpr std::string_view kLabels[] = {"Fill", "Fit", "Stretch", "Tile", "Center", "Span"};
    return value < std::size(kLabels) ? kLabels[value] : std::string_view();
}
std::string_view start_layout_label(std::uint8_t value) {
    static constexpr std::string_view kLabels[] = {"Default", "More pins", "More recommendations"};
    return value < std::size(kLabels) ? kLabels[value] : std::string_view();
}
std::string_view search_box_label(std::uint8_t value) {
    static constexpr std::string_view kLabels[] = {"Hidden", "Search icon only", "Search box", "Search icon and label"};
    return value < std::size(kLabels) ? kLabels[value] : std::string_view();
}

// The order of values is kept, and each choice carries its raw value, so a picked label maps back
// to the setting it came from.
std::vector<LabeledChoice> labelled(std::span<const std::uint8_t> values, std::string_view (*label)(std::uint8_t)) {
    std::vector<LabeledChoice> out;
    out.reserve(values.size());
    for (std::uint8_t value : values) out.push_back(LabeledChoice{std::string(label(value)), value});
    return out;
}

Element tip(Element content, std::string text) { return with_tooltip(std::move(content), std::move(text), TooltipPosition::Top); }

// The column gets spacing 12 before it is wrapped in a card.
Element card_column(ui::Column content) { return card(std::move(content).spacing(12)); }

ui::Button primary(std::string label, std::optional<Message> message) {
    return action_button(std::move(label), std::move(message)).style(primary_button_style);
}

// A widget with one more setting only when the condition holds. The builders work on temporaries,
// so the result is moved into a new widget rather than assigned back onto itself.
template <class W, class F>
W set_if(W widget, bool condition, F&& set) {
    // When the condition is false, the widget is returned untouched. The control is still drawn,
    // just without a handler.
    if (!condition) return widget;
    return W(set(std::move(widget)));
}

Message option_request(win_api::PersonalizationOption option) {
    // Every option is sent as an ApplySolidColor request carrying the PersonalizationOption. This
    // includes the search box mode and the Start layout set through option_request below.
    return Message(Message::Request{BackendRequest(R::ApplySolidColor{option})});
}

}  // namespace

// ---- Solid background colour ------------------------------------------------------------------

Element boxed_element(Rgb color, float size) {
    // A fixed square of empty space; the colour comes entirely from the outline style built from
    // the three channels.
    return ui::container(ui::space(Length::fixed(size), Length::fixed(size)))
        .style(outline_style_fn(color[0], color[1], color[2]));
}

std::string hex_color(Rgb color) {
    // Eight bytes hold "#", six hex digits and the terminator. {0, 120, 215} becomes "#0078D7".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", unsigned(color[0]), unsigned(color[1]), unsigned(color[2]));
    return buffer;
}

Element color_preset_swatches(std::span<const ColorPreset> presets, Rgb current, bool enabled) {
    std::vector<Element> swatches;
    swatches.reserve(presets.size());
    for (const ColorPreset& preset : presets) {
        // Selection needs exact equality of all three channels. A colour tuned on the sliders that
        // matches no preset leaves every swatch unselected.
        bool selected = preset.color == current;
        Message press(Message::SolidColorChanged{preset.color[0], preset.color[1], preset.color[2]});
        // With enabled false, the swatches keep their selected styling but have no on_press.
        auto button = set_if(ui::button(boxed_element(preset.color, 22)).padding(3).style(choice_card_style_fn(selected)),
                             enabled, [&](ui::Button&& b) -> ui::Button&& { return std::move(b).on_press(press); });
        swatches.push_back(tip(std::move(button), std::string(preset.name)));
    }
    return ui::WrappingRow(std::move(swatches)).spacing(6).line_spacing(6);
}

Element color_channel_sliders(std::span<const std::string_view> labels, Rgb current) {
    ui::Column rows;
    // The loop is bounded by both the label count and 3. Extra labels are ignored, and fewer
    // labels mean fewer sliders.
    for (unsigned channel = 0; channel < labels.size() && channel < 3; ++channel) {
        // The slider covers 0 to 255 in steps of 1. Its handler is built from the whole current
        // colour and the channel index.
        auto slider = ui::slider(0, 255, current[channel], solid_color_changed(current, channel)).step(1).height(16);
        rows.push(ui::row(body_text(std::string(labels[channel])).width(Length::fixed(44)),
                          tip(std::move(slider), "Adjust this channel of the desktop color."),
                          plain(std::to_string(current[channel])).font(semibold_font()).width(Length::fixed(32)))
                      .spacing(8)
                      .align_y(ui::Alignment::Center));
    }
    return std::move(rows).spacing(6);
}

// ---- Wallpapers -------------------------------------------------------------------------------

std::string_view path_file_name(std::string_view path) {
    // Both separators count, so "C:\\Walls\\a.jpg" gives "a.jpg". A path with no separator is
    // returned whole.
    std::size_t cut = path.find_last_of("\\/");
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    // "C:" alone names a drive, not a file.
    if (name.size() == 2 && name[1] == ':') return {};
    return name;
}

std::string_view path_file_stem(std::string_view path) {
    // "C:\\x\\photo.jpeg" gives "photo" and "archive.tar.gz" gives "archive.tar"; only the last
    // dot is cut.
    std::string_view name = path_file_name(path);
    std::size_t dot = name.rfind('.');
    // A leading dot (".hidden") is part of the stem.
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

Element wallpaper_preview(const App& app, const std::string& path, float width, float height) {
    std::string message;
    // Thumbnails are looked up by the exact path string, so the path must match the cache key
    // character for character.
    auto found = app.thumbnails.find(path);
    if (path.empty()) {
        message = "No wallpaper selected";
    } else if (found != app.thumbnails.end()) {
        // Both the stored entry and what it points to must be truthy. A cached but empty entry
        // falls through to kPreviewUnavailable.
        if (found->second && *found->second)
            return ui::container(ui::image(*found->second)
                                     .width(Length::fixed(width))
                                     .height(Length::fixed(height))
                                     .fit(ui::ImageFit::Cover)
                                     .radius(4))
                .width(Length::fixed(width))
                .height(Length::fixed(height));
        message = kPreviewUnavailable;
    } else {
        // A path with no cache entry at all reads as loading while a thumbnail fetch runs, and as
        // available after apply otherwise.
        message = app.thumbnails_in_flight ? "Loading preview…" : "Preview available after apply";
    }
    return ui::container(body_text(std::move(message)).align_x(ui::Alignment::Center))
        .center()
        .width(Length::fixed(width))
        .height(Length::fixed(height))
        .style(panel_style);
}

Element builtin_wallpaper_list(const std::vector<std::string>& paths, std::string_view current, const App& app,
                               bool enabled) {
    // Only the current wallpaper is trimmed before the comparison. Each listed path is compared
    // exactly as given.
    std::string_view trimmed = core_model::trim(current);
    std::vector<Element> tiles;
    tiles.reserve(paths.size());
    for (const std::string& path : paths) {
        bool selected = path == trimmed;
        // Only a valid UTF-8 path is shortened to its stem; any other path is shown as it stands.
        std::string name = core_model::is_valid_utf8(path) ? std::string(path_file_stem(path)) : path;
        ui::Row name_row = ui::row(plain(std::move(name), 12));
        if (selected)
            name_row.push(ui::text("✓").size(12).line_height(1.3f).font(semibold_font()).style(accent_text_style));
        auto content = ui::column(wallpaper_preview(app, path, 126, 71), std::move(name_row).spacing(4)).spacing(4);
        auto button = set_if(ui::button(std::move(content)).width(Length::fixed(140)).padding(6).style(choice_card_style_fn(selected)),
                             enabled, [&](ui::Button&& b) -> ui::Button&& {
                                 // A tile sends the same WallpaperPathChanged as typing in the
                                 // path field. Picking a tile changes the draft, and Apply
                                 // wallpaper still has to be pressed.
                                 return std::move(b).on_press(Message(Message::WallpaperPathChanged{path}));
                             });
        // The tooltip holds the full path, which the tile label shortens.
        tiles.push_back(tip(std::move(button), path));
    }
    return ui::WrappingRow(std::move(tiles)).spacing(8).line_spacing(8);
}

// ---- Pick-list choices ------------------------------------------------------------------------

std::vector<LabeledChoice> collect_fit_labels(std::span<const std::uint8_t> values) { return labelled(values, fit_label); }
std::vector<LabeledChoice> collect_start_layout_labels(std::span<const std::uint8_t> values) {
    return labelled(values, start_layout_label);
}
std::vector<LabeledChoice> collect_search_box_labels(std::span<const std::uint8_t> values) {
    return labelled(values, search_box_label);
}
// Values are numbered in sequence from first: {"a", "b"} with first 3 gives 3 and 4.
std::vector<LabeledChoice> collect_option_labels(std::span<const std::string> texts, std::uint32_t first) {
    std::vector<LabeledChoice> out;
    out.reserve(texts.size());
    for (const std::string& text : texts) out.push_back(LabeledChoice{text, first++});
    return out;
}

// ---- Switches ---------------------------------------------------------------------------------

Element personalize_toggle_row(const win_api::PersonalizationSettings& settings, PersonalizeToggle toggle,
                               bool can_act) {
    // The switch shows the current setting, and its handler is attached only when can_act holds.
    auto toggler = set_if(ui::toggler(personalize_toggle_value(toggle, settings)).size(16), can_act,
                          [&](ui::Toggler&& t) -> ui::Toggler&& { return std::move(t).on_toggle(personalization_toggle(toggle)); });
    return ui::row(plain(std::string(personalize_toggle_label(toggle))),
                   tip(std::move(toggler), std::string(toggle_description(toggle))))
        .spacing(12)
        .align_y(ui::Alignment::Center);
}

Element personalize_option_switch(std::string label, bool on, OptionMaker option, bool can_act, std::string tip_text) {
    auto toggler = set_if(ui::toggler(on).label(std::move(label)).text_size(14).size(16).spacing(12), can_act,
                          [&](ui::Toggler&& t) -> ui::Toggler&& { return std::move(t).on_toggle(solid_color_option_toggle(option)); });
    return tip(std::move(toggler), std::move(tip_text));
}

// ---- Fonts ------------------------------------------------------------------------------------

std::vector<FontMatch> collect_matching_fonts(const std::vector<win_api::FontEntry>& fonts,
                                              const std::vector<std::optional<FontDescriptor>>& families,
                                              std::string_view query) {
    std::vector<FontMatch> out;
    // Fonts and families are paired by index, and only up to the shorter list; entries past it in
    // the longer list are never matched.
    std::size_t n = std::min(fonts.size(), families.size());
    for (std::size_t i = 0; i < n; ++i)
        if (matches_query(query, fonts[i].name) || matches_query(query, fonts[i].file))
            out.push_back(FontMatch{&fonts[i], &families[i]});
    return out;
}

std::string font_file_badge(std::string_view file) {
    std::string_view name = path_file_name(file);
    std::size_t dot = name.rfind('.');
    // No dot, a leading dot, a trailing dot or invalid UTF-8 all give "FONT"; otherwise
    // "C:\\Fonts\\arial.ttf" gives "TTF".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size() || !core_model::is_valid_utf8(name))
        return "FONT";
    return core_model::to_upper(name.substr(dot + 1));
}

ui::Font descriptor_font(const FontDescriptor& descriptor) {
    ui::Font font;
    font.family = descriptor.family;
    // The descriptor's weight passes through ui::weight_step before it is cast to a FontWeight.
    font.weight = static_cast<ui::FontWeight>(ui::weight_step(descriptor.weight));
    // Out-of-range widths and styles (never from the database) fall back to the upright normal face.
    if (descriptor.stretch >= 1 && descriptor.stretch <= 9) font.stretch = static_cast<ui::FontStretch>(descriptor.stretch);
    if (descriptor.style <= 2) font.style = static_cast<ui::FontStyle>(descriptor.style);
    return font;
}

std::vector<Element> font_preview_card(std::span<const FontMatch> matches, std::size_t count) {
    std::vector<Element> cards;
    // count caps the cards. The matches passed in are already cut to one page, so the cap only
    // trims a longer span.
    std::size_t n = std::min(matches.size(), count);
    cards.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const win_api::FontEntry& font = *matches[i].font;
        const std::optional<FontDescriptor>& family = *matches[i].family;
        auto header = ui::row(plain(font.name).font(semibold_font()), status_badge(font_file_badge(font.file), Tone::Neutral))
                          .spacing(8)
                          .align_y(ui::Alignment::Center);
        // A font without a descriptor gets the unavailable text instead of a sample in its own
        // face.
        Element sample = family ? Element(plain(kFontSample, 19).font(descriptor_font(*family)))
                                : Element(body_text(kPreviewUnavailable));
        cards.push_back(card(ui::column(std::move(header), std::move(sample), body_text(font.file)).spacing(8)));
    }
    return cards;
}

unsigned font_grid_columns(float window_width) {
    float width = content_width(window_width);
    // A content width of 694 gives floor(708 / 354) = 2 columns, and 300 gives 0. The clamp below
    // lifts that to 1 and caps 1200's 3 at 2.
    auto columns = static_cast<unsigned>(std::floor((width + 14) / 354));
    return std::clamp(columns, 1u, 2u);
}

// ---- The page ---------------------------------------------------------------------------------

namespace {

Element tab_bar_of(const App& app) {
    struct Tab {
        PersonalizeTab tab;
        const char* label;
        const char* description;
    };
    static constexpr Tab kTabs[] = {
        {PersonalizeTab::AppearanceWallpaper, "Appearance & Wallpaper",
         "Choose Windows themes, accent options, and desktop backgrounds."},
        {PersonalizeTab::TaskbarEffects, "Taskbar & Effects", "Adjust taskbar, animation, and File Explorer preferences."},
        {PersonalizeTab::Fonts, "Fonts", "Browse and preview installed fonts."},
    };
    std::vector<TabEntry> entries;
    for (const Tab& tab : kTabs)
        entries.push_back(TabEntry{Message(Message::PersonalizeTabSelected{tab.tab}), tab.label,
                                   app.personalize_tab == tab.tab, tab.description});
    return tab_bar(std::move(entries));
}

Element wallpaper_card(const App& app, const win_api::PersonalizationSettings& s, bool can_act) {
    // While the wallpaper file dialog is open, the path field, the Browse button, the tiles and
    // Apply are all inert.
    bool editable = can_act && !app.wallpaper_dialog_open;

    // Monitor choices: "All monitors" (no monitor), then each connected monitor by position.
    std::vector<PickOption> monitor_choices{PickOption{"All monitors", 0}};
    std::optional<std::uint32_t> selected_monitor_choice;
    // Choice 0 means all monitors and is selected when no monitor is chosen. Monitor i gets value
    // i + 1.
    if (!app.wallpaper_monitor) selected_monitor_choice = 0;
    for (std::size_t i = 0; i < s.monitors.size(); ++i) {
        auto value = static_cast<std::uint32_t>(i + 1);
        monitor_choices.push_back(PickOption{s.monitors[i].label, value});
        // A chosen monitor that is no longer connected matches nothing. selected_monitor_choice
        // then stays empty, and Apply gets no message.
        if (!selected_monitor_choice && app.wallpaper_monitor && *app.wallpaper_monitor == s.monitors[i].monitor_path)
            selected_monitor_choice = value;
    }

    // The shown path is the draft if there is one. Otherwise it is the chosen monitor's current
    // wallpaper, and otherwise the desktop-wide wallpaper.
    std::string shown = s.wallpaper;
    if (app.wallpaper_path) {
        shown = *app.wallpaper_path;
    } else if (app.wallpaper_monitor) {
        for (const auto& monitor : s.monitors)
            if (monitor.monitor_path == *app.wallpaper_monitor) {
                shown = monitor.wallpaper;
                break;
            }
    }
    std::string trimmed(core_model::trim(shown));
    // A fit picked in the list overrides the one Windows reports.
    win_api::WallpaperFit fit = app.wallpaper_fit_choice.value_or(s.wallpaper_fit);

    std::optional<Message> apply;
    // Apply needs all three: editing allowed, a monitor choice that resolved, and a non-blank
    // path.
    if (editable && selected_monitor_choice && !trimmed.empty())
        apply = Message(Message::Request{BackendRequest(R::SetWallpaper{app.wallpaper_monitor, trimmed, fit})});

    std::string_view name = path_file_name(trimmed);
    // When no file name can be taken (an empty or "C:"-style name, or invalid UTF-8), the whole
    // trimmed path is shown.
    std::string file_line = !name.empty() && core_model::is_valid_utf8(name) ? std::string(name) : trimmed;

    // The field shows the path untrimmed, as typed; the preview and the request use the trimmed
    // copy.
    auto input = set_if(ui::text_input("Path to an image file", shown).padding({7, 10}).width(Length::fill()), editable,
                        [](ui::TextInput&& i) -> ui::TextInput&& { return std::move(i).on_input(text_message<Message::WallpaperPathChanged>()); });
    auto browse = action_button("Browse image…", editable ? std::optional(Message(Message::BrowseWallpaper{})) : std::nullopt);

    std::vector<std::string> monitor_paths;
    for (const auto& monitor : s.monitors) monitor_paths.push_back(monitor.monitor_path);
    // The paths are copied into the handler so it does not depend on the settings object. A choice
    // of 0 or a value out of range maps to no monitor, and value 2 maps to monitor_paths[1].
    auto on_monitor = [monitor_paths = std::move(monitor_paths)](const PickOption& choice) {
        std::optional<std::string> monitor;
        if (choice.value > 0 && choice.value <= monitor_paths.size()) monitor = monitor_paths[choice.value - 1];
        return Message(Message::WallpaperMonitorSelected{std::move(monitor)});
    };
    auto monitor_list = pick_list_field(std::move(monitor_choices), selected_monitor_choice, true, std::move(on_monitor),
                                        "Apply the image to one connected monitor or to all monitors.");
    auto fit_list = pick_list_field(
        collect_fit_labels(kFitOrder), static_cast<std::uint32_t>(fit), true,
        [](const PickOption& choice) { return Message(Message::WallpaperFitSelected{static_cast<std::uint8_t>(choice.value)}); },
        "Windows uses this image layout across the desktop. Span stretches one image across the monitors.");

    return card_column(ui::column(
        section_header("Wallpaper", "Choose an image and apply it to your desktop"),
        ui::container(wallpaper_preview(app, trimmed, 330, 186)).padding(4).style(panel_style),
        body_text(std::move(file_line)).wrapping(ui::Wrapping::WordOrGlyph),
        ui::column(body_text("Image path"),
                   ui::row(tip(std::move(input), "Enter the full local path to a wallpaper image."),
                           tip(std::move(browse), "Choose a local image in the Windows file picker."))
                       .spacing(8)
                       .align_y(ui::Alignment::Center))
            .spacing(4),
        ui::column(body_text("Target monitor"), std::move(monitor_list)).spacing(4),
        ui::column(body_text("Fit / Style"), std::move(fit_list)).spacing(4),
        ui::row(tip(primary("Apply wallpaper", std::move(apply)),
                    "Set the image and layout and record the change in Undo History.")),
        divider(), section_caption("Windows built-in wallpapers"),
        builtin_wallpaper_list(s.builtin_wallpapers, trimmed, app, editable)));
}

Element theme_card(const App& app, const win_api::PersonalizationSettings& s, bool can_act) {
    return card_column(ui::column(
        section_header("Theme & accent", "Light or dark mode and accent color"),
        personalize_toggle_row(s, PersonalizeToggle::AppTheme, can_act),
        personalize_toggle_row(s, PersonalizeToggle::SystemTheme, can_act), divider(),
        ui::row(boxed_element(s.accent_color, 26), ui::column(plain("Accent color"), body_text(hex_color(s.accent_color))).spacing(1))
            .spacing(10)
            .align_y(ui::Alignment::Center),
        personalize_option_switch("Show accent on title bars & borders", s.accent_on_title_bars,
                                  accent_on_title_bars_option, can_act,
                                  "Apply the Windows accent to supported window frames."),
        personalize_option_switch("Show accent on Start & taskbar", s.accent_on_taskbar, accent_on_taskbar_option,
                                  can_act, "Apply the Windows accent to Start and the taskbar."),
        ui::row(tip(action_button("Open Windows Colors ↗", request_message(app, R::OpenInWindows{"ms-settings:colors"})),
                    "Choose a custom accent in Windows Settings."))));
}

Element solid_color_card(const App& app, const win_api::PersonalizationSettings& s, bool can_act) {
    // A colour being edited takes precedence over the background colour Windows reports. Swatches,
    // sliders, preview box and Apply all use it.
    Rgb current = app.solid_color.value_or(s.background_color);
    static constexpr std::string_view kChannels[] = {"Red", "Green", "Blue"};
    win_api::PersonalizationOption option{win_api::PersonalizationOption::SolidBackground, current[0], current[1],
                                          current[2]};
    return card_column(ui::column(
        ui::row(section_header("Solid background color", "Use a plain color instead of an image"), ui::horizontal_space(),
                boxed_element(current, 30))
            .spacing(8)
            .align_y(ui::Alignment::Center),
        color_preset_swatches(kColorPresets, current, can_act), color_channel_sliders(kChannels, current),
        ui::row(tip(primary("Apply solid color", request_message(app, R::ApplySolidColor{option})),
                    "Use this color as the Windows desktop background."))));
}

Element appearance_tab(const App& app, const win_api::PersonalizationSettings& s, bool can_act) {
    auto side = ui::column(theme_card(app, s, can_act), solid_color_card(app, s, can_act)).spacing(14);
    // Wide windows put the wallpaper card beside the other two, at three parts to two; narrow
    // windows stack all three.
    if (two_columns(app.window_width))
        return ui::row(ui::container(wallpaper_card(app, s, can_act)).width(Length::fill_portion(3)),
                       std::move(side).width(Length::fill_portion(2)))
            .spacing(14);
    return ui::column(wallpaper_card(app, s, can_act), std::move(side)).spacing(14);
}

Element taskbar_tab(const App& app, const PageSnapshot& data, const win_api::PersonalizationSettings& s, bool can_act) {
    bool installed = data.launcher_installed;
    // Like every change, the core refuses the launcher set-up while a display state is on trial or
    // waiting to be rolled back; the button says so by being disabled then too.
    bool launcher_allowed = !app.busy && !app.display_trial && !app.display_rollback;
    auto launcher_button = action_button(installed ? "Restore Microsoft Search" : "Enable Quorvane Search",
                                         launcher_allowed ? std::optional(Message(Message::SetSearchLauncherEnabled{!installed}))
                                                          : std::nullopt);
    Element search_box = ui::space();
    // The search box picker exists only while the launcher is not installed; otherwise an empty
    // space fills its slot.
    if (!installed) {
        auto options = collect_search_box_labels(kSearchBoxOrder);
        std::optional<PickOption> current = current_option(options, static_cast<std::uint32_t>(s.search_box_mode));
        std::vector<std::string> labels;
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < options.size(); ++i) {
            labels.push_back(options[i].label);
            // The index is found by comparing each option with the current one. A mode missing
            // from kSearchBoxOrder leaves no index and no selected label, so the placeholder
            // shows.
            if (current && options[i] == *current) index = i;
        }
        // Always open: a choice made while the section cannot act is dropped by the core.
        auto list = ui::PickList(std::move(labels), current ? std::optional(current->label) : std::nullopt, index,
                                 [options](std::size_t i) {
                                     return ui::AnyMessage(option_request(
                                         {win_api::PersonalizationOption::SearchBoxMode, static_cast<std::uint8_t>(options[i].value)}));
                                 })
                        .placeholder(kPickPlaceholder)
                        .padding({6, 10})
                        .text_size(14)
                        .width(Length::fill());
        search_box = ui::column(body_text("Taskbar search box mode"), tip(std::move(list), "Choose how Windows Search appears on the taskbar."))
                         .spacing(4)
                         .width(Length::fill());
    }
    // Unlike the search box list, this picker is given can_act.
    auto start_layout = labeled_pick_list(
        "Start Menu Layout", collect_start_layout_labels(kStartLayoutOrder), static_cast<std::uint32_t>(s.start_layout), can_act,
        "Choose how much space Start gives to pinned apps and recommendations.", [](const PickOption& choice) {
            return option_request({win_api::PersonalizationOption::StartLayout, static_cast<std::uint8_t>(choice.value)});
        });

    auto taskbar = card_column(ui::column(
        section_header("Taskbar & Start menu", "Alignment, behavior and Start layout"),
        personalize_toggle_row(s, PersonalizeToggle::Taskbar, can_act),
        personalize_option_switch("Auto-hide taskbar", s.taskbar_auto_hide, taskbar_auto_hide_option, can_act,
                                  "Hide the taskbar until the pointer reaches its edge."),
        personalize_option_switch("End Task on taskbar right-click", s.taskbar_end_task, taskbar_end_task_option, can_act,
                                  "Add End Task to the right-click menu for running apps."),
        personalize_option_switch("Show seconds in system clock", s.show_seconds, show_seconds_in_clock_option, can_act,
                                  "Show seconds next to hours and minutes on the taskbar."),
        setting_row("Quorvane Search", "Tap the Windows key and type to search this PC and Quorvane settings.",
                    Element(std::move(launcher_button))),
        std::move(search_box), std::move(start_layout),
        personalize_option_switch("Start Recommendations", s.start_recommendations, start_recommendations_option, can_act,
                                  "Show recommendations in the Windows Start menu.")));

    auto effects = card_column(ui::column(
        section_header("File Explorer, lock screen & effects", "Files, visuals and animation"), section_caption("File Explorer"),
        personalize_toggle_row(s, PersonalizeToggle::Extensions, can_act),
        personalize_toggle_row(s, PersonalizeToggle::Hidden, can_act),
        personalize_toggle_row(s, PersonalizeToggle::ClassicContextMenu, can_act), divider(), section_caption("Lock screen"),
        personalize_option_switch("Lock Screen Fun Facts", s.lock_screen_tips, lock_screen_tips_option, can_act,
                                  "Show facts and tips on the Windows lock screen."),
        divider(), section_caption("Visual effects"), personalize_toggle_row(s, PersonalizeToggle::Transparency, can_act),
        personalize_option_switch("Client-area animations", s.animations, animations_option, can_act,
                                  "Allow Windows controls and app content to animate.")));
    return two_up_grid(app, std::move(taskbar), std::move(effects));
}

Element fonts_tab(const App& app, const PageSnapshot& data) {
    std::string query = lowered_list_query(app);
    std::vector<FontMatch> matches = collect_matching_fonts(data.fonts, data.font_families, query);
    // The matches are filtered by the lowered query first. The page window is then taken over the
    // filtered count, so the page count follows the search.
    PageWindow window = page_window(matches.size(), app.list_page);
    // The span covers only this page's matches, taken from window.begin to window.end.
    std::span<const FontMatch> shown(matches.data() + window.begin, window.end - window.begin);
    return ui::column(list_toolbar(app, "Search fonts", {}), paged_list_head(matches.size(), window.page, window.pages),
                      grid(font_grid_columns(app.window_width), font_preview_card(shown, kPageSize), 10),
                      pager_row(matches.size(), window.page, window.pages))
        .spacing(14);
}

}  // namespace

Element personalization_view(const App& app, const PageSnapshot& data) {
    Element content;
    bool stored = section_page_data(app, Section::Personalize) != nullptr;
    // The reading message appears only while nothing is stored for the section and its load is in
    // flight. Once data is stored, a reload keeps showing it.
    if (!stored && app.loads_in_flight.contains(section_load_key(app, Section::Personalize))) {
        content = empty_state(kReadingSettings);
    } else if (app.personalize_tab == PersonalizeTab::Fonts) {
        content = fonts_tab(app, data);
    } else if (!data.personalization) {
        content = empty_state("Personalization settings unavailable");
    } else {
        bool can_act = section_can_act(app, Section::Personalize);
        // Any tab other than Taskbar & Effects, including Appearance & Wallpaper, falls to the
        // appearance view.
        content = app.personalize_tab == PersonalizeTab::TaskbarEffects ? taskbar_tab(app, data, *data.personalization, can_act)
                                                                         : appearance_tab(app, *data.personalization, can_act);
    }
    // The tab bar is shown in every branch, including while loading, so the tabs can be switched
    // at any time.
    return ui::column(tab_bar_of(app), std::move(content)).spacing(14).width(Length::fill());
}

}  // namespace zel_app
