// The Display page: the monitor diagram and tiles, the selected monitor's mode, scale, HDR and
// brightness with their Apply buttons, orientation and multi-monitor mode, the Windows colour
// links, and the per-app GPU preferences.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/styles.h"
#include "zel_app/system_pages.h"

namespace zel_app {

namespace {

using win_api::DisplayMode;
using win_api::MonitorInfo;

// Defaulted equality compares both the label and the degrees.
struct OrientationOption {
    const char* label;
    std::uint32_t degrees;
    bool operator==(const OrientationOption&) const = default;
};
// These four angles are the only ones the orientation picker offers. A rotation outside them
// leaves the picker with no selection.
constexpr OrientationOption kOrientations[] = {{"Landscape (0°)", 0},
                                               {"Portrait (90°)", 90},
                                               {"Landscape flipped (180°)", 180},
                                               {"Portrait flipped (270°)", 270}};

struct TopologyOption {
    const char* label;
    win_api::DisplayTopology topology;
    const char* tooltip;
};
// Each entry becomes a button that sends its topology straight away. No current topology is
// highlighted.
constexpr TopologyOption kTopologies[] = {
    {"Extend", win_api::DisplayTopology::Extend, "Spread the desktop across connected monitors."},
    {"Duplicate", win_api::DisplayTopology::Duplicate, "Show the same desktop on multiple monitors."},
    {"PC screen only", win_api::DisplayTopology::InternalOnly, "Show the desktop on the PC screen only."},
    {"Second screen only", win_api::DisplayTopology::ExternalOnly, "Show the desktop on the external screen only."},
};

// All tooltips here sit above their control, except the arrangement diagram, which follows the
// cursor.
ui::Element tip(ui::Element content, std::string text) {
    return with_tooltip(std::move(content), std::move(text), TooltipPosition::Top);
}

// Apply buttons pass an empty optional when there is nothing to apply, and a request message
// otherwise.
ui::Element primary_action(const char* label, std::optional<Message> message, const char* tip_text) {
    return tip(action_button(label, std::move(message)).style(primary_button_style), tip_text);
}

ui::Element control_row(ui::Element picker, ui::Element action, float spacing = 8) {
    return ui::row(std::move(picker), std::move(action)).spacing(spacing).align_y(ui::Alignment::Center);
}

// Builds a mode from the monitor's live width, height and refresh rate. The pickers compare
// against it to decide whether Apply has anything to send.
DisplayMode current_mode(const MonitorInfo& m) { return {m.width, m.height, m.refresh_hz}; }

// For example, a 2560 × 1440 monitor at 144 Hz reads "name · 2560 × 1440 at 144 Hz".
std::string monitor_summary(const MonitorInfo& m) {
    return m.name + " · " + std::to_string(m.width) + " × " + std::to_string(m.height) + " at " +
           std::to_string(m.refresh_hz) + " Hz";
}

std::string arrangement_tip(const App& app, const std::vector<MonitorInfo>& monitors) {
    // A hovered id not found in the current list falls through to the generic hint.
    if (app.hovered_monitor)
        for (const auto& m : monitors)
            if (m.id == *app.hovered_monitor) return monitor_summary(m) + ". Click to select this monitor.";
    return "Select a numbered monitor to review its display settings. The diagram follows the Windows desktop layout.";
}

ui::Element arrangement_card(const App& app, const std::vector<MonitorInfo>& monitors, const MonitorInfo& selected) {
    const std::size_t count = monitors.size();
    // The canvas program gets its own copy of the monitor list, plus the selected and hovered ids
    // it needs to highlight.
    auto program = std::make_shared<MonitorArrangement>();
    program->monitors = monitors;
    program->selected_id = selected.id;
    program->hovered_id = app.hovered_monitor;
    program->dark = effective_dark_theme(app) == ThemeChoice::Dark;
    ui::Element diagram =
        with_tooltip(ui::container(ui::canvas(std::move(program)).width(ui::Length::fill()).height(kArrangementHeight))
                         .padding(4)
                         .width(ui::Length::fill())
                         .style(panel_style),
                     arrangement_tip(app, monitors), TooltipPosition::FollowCursor);

    std::vector<ui::Element> tiles;
    // Tiles are numbered from 1 in list order. The primary monitor gets a star, and the selected
    // one is styled as chosen.
    for (std::size_t i = 0; i < count; ++i) {
        const MonitorInfo& m = monitors[i];
        std::string title = "Display " + std::to_string(i + 1) + (m.is_primary ? "  ★" : "");
        ui::Element face = ui::column(ui::text(std::move(title)).font(semibold_font()),
                                      body_text(std::to_string(m.width) + " × " + std::to_string(m.height) + " · " +
                                                std::to_string(m.refresh_hz) + " Hz"))
                               .spacing(1);
        tiles.push_back(tip(ui::button(std::move(face))
                                .padding({7, 14})
                                .style(choice_card_style_fn(m.id == selected.id))
                                .on_press(Message(Message::SelectMonitor{m.id})),
                            "Select " + monitor_summary(m) + "."));
    }
    // Pluralised by count: one monitor reads "1 display" and three read "3 displays".
    std::string badge = std::to_string(count) + " display" + (count == 1 ? "" : "s");
    return card(ui::column(row_pair(section_header("Monitor arrangement", "Select a monitor to change its settings"),
                                    status_badge(std::move(badge), Tone::Neutral)),
                           std::move(diagram), ui::WrappingRow(std::move(tiles)).spacing(8).line_spacing(8))
                    .spacing(12));
}

ui::Element mode_panel(const App& app, const MonitorInfo& m) {
    const DisplayMode current = current_mode(m);
    std::vector<DisplayMode> modes = sorted_display_modes(m.modes);
    // A pending choice is honoured only if this monitor lists it. A stale choice, for example one
    // left from another monitor, falls back to the current mode and leaves Apply empty.
    const bool choice_listed = app.display_mode_choice &&
                               std::find(modes.begin(), modes.end(), *app.display_mode_choice) != modes.end();
    const DisplayMode shown = choice_listed ? *app.display_mode_choice : current;
    std::optional<Message> apply;
    // Apply carries a request only when a listed choice differs from the current mode.
    if (choice_listed && shown != current)
        apply = request_message(app, BackendRequest::SetDisplayMode{m.device_name, shown});
    ui::PickList picker = ui::pick_list(std::move(modes), std::optional<DisplayMode>(shown), display_mode_label,
                                        [](const DisplayMode& mode) { return Message(Message::DisplayModeSelected{mode}); })
                              .placeholder("Resolution and refresh rate")
                              .padding({6, 10});
    return display_card(
        "Resolution & refresh rate", "Current · " + display_mode_label(current),
        control_row(tip(std::move(picker), "Select a supported resolution and refresh-rate combination for this monitor."),
                    primary_action("Apply mode", std::move(apply),
                                   "Try this resolution and refresh rate. The previous mode returns after 15 seconds "
                                   "unless you keep the change.")));
}

ui::Element scale_panel(const App& app, const MonitorInfo& m) {
    // Without reported scale steps, there is nothing to pick and the card says so instead.
    if (m.scale_steps.empty())
        return display_unavailable_card("Scale (DPI)", tip(body_text("Display scale options unavailable."),
                                                           "Windows did not report supported DPI scales for this monitor."));
    const auto& steps = m.scale_steps;
    const bool choice_listed =
        app.display_scale_choice && std::find(steps.begin(), steps.end(), *app.display_scale_choice) != steps.end();
    const std::uint32_t shown = choice_listed ? *app.display_scale_choice : m.scale_percent;
    std::optional<Message> apply;
    // All three conditions are needed for Apply: Windows allows scaling here, the choice is one of
    // the steps, and it differs from the current percent.
    if (m.scale_adjustable && choice_listed && shown != m.scale_percent)
        apply = request_message(app, BackendRequest::SetDisplayScale{m.adapter_luid_low, m.adapter_luid_high,
                                                                     m.source_id, shown});
    // The selected option is built from the shown percent. If the current scale is not among the
    // steps, the picker shows a label that is not in its list.
    ui::PickList picker =
        ui::pick_list(collect_scale_labels(steps), std::optional<ScaleOption>(ScaleOption{std::to_string(shown) + "%", shown}),
                      [](const ScaleOption& o) { return o.label; },
                      [](const ScaleOption& o) { return Message(Message::DisplayScaleSelected{o.percent}); })
            .padding({6, 10});
    return display_card(
        "Scale (DPI)", "Current · " + std::to_string(m.scale_percent) + "%",
        control_row(tip(std::move(picker), "Choose a supported scale for text, apps, and other items on this monitor."),
                    primary_action("Apply scale", std::move(apply),
                                   m.scale_adjustable
                                       ? "Set the chosen Windows scale on this monitor."
                                       : "Windows does not support changing scale through this interface for this display.")));
}

ui::Element hdr_panel(const App& app, const MonitorInfo& m) {
    if (!m.hdr_supported)
        return display_unavailable_card("HDR", tip(body_text("HDR is unavailable on this display."),
                                                   "Windows must report HDR support for this display and connection."));
    // The toggle handler stays empty when the Display section cannot act.
    ToggleHandler on_toggle;
    if (section_can_act(app, Section::Display))
        on_toggle = hdr_toggle(m.adapter_luid_low, m.adapter_luid_high, m.target_id);
    ui::Toggler toggle = ui::toggler(m.hdr_enabled).label("Use HDR").text_size(14).on_toggle(on_toggle);
    // Enabled and active are reported separately, so combinations such as "Enabled" with
    // "Inactive" can appear.
    ui::Element badges = ui::row(m.hdr_enabled ? status_badge("Enabled", Tone::Success) : status_badge("Not enabled", Tone::Neutral),
                                 m.hdr_active ? status_badge("Active", Tone::Success) : status_badge("Inactive", Tone::Neutral))
                             .spacing(6);
    return display_card("HDR", std::nullopt,
                        ui::column(tip(std::move(toggle),
                                       "Switch High Dynamic Range for this display. Windows 11 24H2 and later, including "
                                       "26H2, can report HDR separately from wide color gamut (WCG)."),
                                   std::move(badges))
                            .spacing(10));
}

ui::Element brightness_panel(const App& app, const MonitorInfo& m) {
    // A monitor without a readable brightness value gets the unavailable card, not a slider.
    if (!m.brightness)
        return display_unavailable_card(
            "Brightness", tip(body_text("Monitor brightness control unavailable."),
                              "The monitor and connection must expose a readable DDC/CI brightness control. Some monitors "
                              "allow DDC/CI in their own settings."));
    const std::uint32_t reported = *m.brightness;
    // The target is the pending choice, or the reported level, capped at 100. With 70 reported and
    // a choice of 85, Apply sends 85. With no choice there is nothing to apply, unless the monitor
    // reports above 100, which caps to 100 and differs.
    const std::uint32_t target = std::min<std::uint32_t>(app.display_brightness_choice.value_or(reported), 100);
    std::optional<Message> apply;
    if (target != reported) apply = request_message(app, BackendRequest::SetMonitorBrightness{m.device_name, target});
    ui::Element slider = tip(ui::slider(0, 100, int(target), display_brightness_changed()).step(1),
                             "Adjust the target brightness between 0% and 100%. Apply commits the level to the monitor.");
    return display_card("Brightness", "Monitor reports " + std::to_string(reported) + "%",
                        ui::row(std::move(slider),
                                ui::text(std::to_string(target) + "%").font(semibold_font()).width(ui::Length::fixed(44)),
                                primary_action("Apply brightness", std::move(apply),
                                               "Send the brightness level to this monitor using DDC/CI."))
                            .spacing(10)
                            .align_y(ui::Alignment::Center));
}

ui::Element selected_display_card(const App& app, const MonitorInfo& m) {
    ui::Element info = ui::column(section_caption("Selected display"),
                                  ui::text(m.name).font(semibold_font()).size(19).line_height(1.3f),
                                  body_text(display_mode_label(current_mode(m)) + "   ·   Scale " +
                                            std::to_string(m.scale_percent) + "%   ·   Rotation " +
                                            std::to_string(m.rotation_degrees) + "°"))
                           .spacing(2)
                           .width(ui::Length::fill());
    ui::Row header = ui::row(std::move(info),
                             tip(m.is_primary ? status_badge("★ Primary", Tone::Accent)
                                              : status_badge("Extended display", Tone::Neutral),
                                 "The primary display anchors the Windows desktop. Extended displays provide additional "
                                 "desktop space."))
                         .spacing(8)
                         .align_y(ui::Alignment::Center);
    // Set as primary is offered only on non-primary monitors, since the primary one already
    // anchors the desktop.
    if (!m.is_primary)
        header.push(primary_action("Set as primary", request_message(app, BackendRequest::SetPrimaryDisplay{m.device_name}),
                                   "Make this monitor the primary display for the Windows desktop."));
    // The four panels flow into one or two columns by window width, using a 40-pixel inset.
    return card(ui::column(std::move(header),
                           grid(display_grid_columns(app.window_width, 40),
                                ui::elements(mode_panel(app, m), scale_panel(app, m), hdr_panel(app, m),
                                             brightness_panel(app, m)),
                                12))
                    .spacing(16),
                true);
}

ui::Element advanced_card(const App& app, const MonitorInfo& m) {
    // A pending rotation choice wins over the monitor's current rotation.
    const std::uint32_t shown = app.display_rotation_choice.value_or(m.rotation_degrees);
    std::optional<OrientationOption> selected;
    // The selection is found by matching degrees. An angle outside the four options leaves the
    // picker empty while Apply still compares against the current rotation.
    for (const auto& o : kOrientations)
        if (o.degrees == shown) selected = o;
    std::optional<Message> apply;
    if (shown != m.rotation_degrees)
        apply = request_message(app, BackendRequest::SetDisplayRotation{m.device_name, shown});
    ui::PickList picker =
        ui::pick_list(std::vector<OrientationOption>(std::begin(kOrientations), std::end(kOrientations)), selected,
                      [](const OrientationOption& o) { return o.label; },
                      [](const OrientationOption& o) { return Message(Message::DisplayRotationSelected{o.degrees}); })
            .padding({6, 10});
    ui::Element orientation = display_card(
        "Orientation", "Current · " + std::to_string(m.rotation_degrees) + "°",
        control_row(tip(std::move(picker), "Choose the desktop orientation for this monitor."),
                    primary_action("Apply rotation", std::move(apply),
                                   "Try this orientation. Windows restores the previous orientation after 15 seconds "
                                   "unless you keep it.")));

    std::vector<ui::Element> topology;
    for (const auto& option : kTopologies)
        topology.push_back(
            tip(action_button(option.label, request_message(app, BackendRequest::SetDisplayTopology{option.topology})),
                option.tooltip));
    ui::Element multiple = display_card("Multiple displays", "Choose how the desktop spans monitors",
                                        ui::WrappingRow(std::move(topology)).spacing(6).line_spacing(6));

    ui::Element links = ui::WrappingRow(ui::elements(
                                            tip(action_button("Night Light ↗", request_message(app, BackendRequest::OpenInWindows{"ms-settings:nightlight"})),
                                                "Open Night Light in Windows Settings to change its schedule and colour temperature."),
                                            tip(action_button("Color Management ↗", request_message(app, BackendRequest::OpenInWindows{"colorcpl.exe"})),
                                                "Open Windows Color Management to review and assign colour profiles.")))
                            .spacing(8)
                            .line_spacing(8);
    // Orientation and multi-monitor panels share a responsive grid with a 36-pixel inset. The
    // Windows colour links sit below it.
    return card(ui::column(section_header("Advanced", "Orientation, multi-monitor mode and color tools"),
                           grid(display_grid_columns(app.window_width, 36),
                                ui::elements(std::move(orientation), std::move(multiple)), 12),
                           std::move(links))
                    .spacing(12));
}

// The subtitle line is added only when one is given. This lets display_card and
// display_unavailable_card share one layout.
ui::Element titled_panel(std::string title, std::optional<std::string> subtitle, ui::Element content) {
    ui::Column header = ui::column(ui::text(std::move(title)).font(semibold_font())).spacing(2);
    if (subtitle) header.push(body_text(std::move(*subtitle)));
    return panel(ui::column(std::move(header), std::move(content)).spacing(10));
}

}  // namespace

// For example, {2560, 1440, 144} gives "2560 × 1440  ·  144 Hz".
std::string display_mode_label(const DisplayMode& mode) {
    return std::to_string(mode.width) + " × " + std::to_string(mode.height) + "  ·  " + std::to_string(mode.refresh_hz) +
           " Hz";
}

// Keeps the input order. For example, {100, 125, 150} gives "100%", "125%" and "150%" paired with
// their percents.
std::vector<ScaleOption> collect_scale_labels(const std::vector<std::uint32_t>& steps) {
    std::vector<ScaleOption> out;
    out.reserve(steps.size());
    for (std::uint32_t percent : steps) out.push_back({std::to_string(percent) + "%", percent});
    return out;
}

// Works on a copy and orders by width, then height, then refresh rate. Entries that compare equal
// then end up adjacent and are collapsed. For example, 1920×1080@60, 1280×720@60 and 1920×1080@60
// become 1280×720@60 then 1920×1080@60.
std::vector<DisplayMode> sorted_display_modes(const std::vector<DisplayMode>& modes) {
    std::vector<DisplayMode> out = modes;
    auto key = [](const DisplayMode& m) { return std::tuple(m.width, m.height, m.refresh_hz); };
    std::sort(out.begin(), out.end(), [&](const DisplayMode& a, const DisplayMode& b) { return key(a) < key(b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

unsigned display_grid_columns(float window_width, float inset) {
    // Two columns once the content width reaches 688 + inset − 14: 714 for an inset of 40 and 710
    // for 36. Never more than two.
    const float columns = std::floor((content_width(window_width) - inset + 14) / 344);
    return columns >= 2 ? 2u : 1u;
}

ui::Element display_card(std::string title, std::optional<std::string> subtitle, ui::Element content) {
    return titled_panel(std::move(title), std::move(subtitle), std::move(content));
}

ui::Element display_unavailable_card(std::string title, ui::Element content) {
    return titled_panel(std::move(title), std::nullopt, std::move(content));
}

const std::vector<GpuPreferenceOption>& gpu_preference_options() {
    // Built once on first call, and the same list is returned each time. The values are 0, 1 and 2
    // in display order.
    static const std::vector<GpuPreferenceOption> options{{"Auto", 0}, {"Power saving", 1}, {"High performance", 2}};
    return options;
}

ui::Element gpu_preferences_editor(const App& app, const std::vector<win_api::GpuPreferenceEntry>& saved) {
    const auto& options = gpu_preference_options();
    // A value not in the option list yields no selection, so the picker shows nothing chosen for
    // it.
    auto option_of = [&](std::uint8_t value) -> std::optional<GpuPreferenceOption> {
        for (const auto& o : options)
            if (o.value == value) return o;
        return std::nullopt;
    };
    auto label_of = [](const GpuPreferenceOption& o) { return o.label; };

    const std::string_view trimmed = core_model::trim(app.gpu_app_path);
    std::optional<Message> add;
    // Add / Set carries a request only for a non-blank path. The trimmed path is what gets sent.
    if (!trimmed.empty())
        add = request_message(app, BackendRequest::SetGpuPreference{std::string(trimmed), app.gpu_preference_choice});
    ui::Element form = panel(
        ui::row(tip(ui::text_input("Executable path", app.gpu_app_path)
                        .padding({7, 10})
                        .on_input(text_message<Message::GpuAppPathChanged>()),
                    "Enter the full path to the app’s executable file."),
                tip(ui::pick_list(options, option_of(app.gpu_preference_choice), label_of,
                                  [](const GpuPreferenceOption& o) { return Message(Message::GpuPreferenceSelected{o.value}); })
                        .padding({6, 10}),
                    "Select automatic GPU assignment, power saving, or high performance."),
                primary_action("Add / Set", std::move(add), "Save the selected GPU preference for this executable."))
            .spacing(8)
            .align_y(ui::Alignment::Center));

    ui::Column column = ui::column(section_header("Per-app GPU preferences",
                                                  "Choose which graphics processor an app uses. Restart the app to apply."),
                                   std::move(form))
                            .spacing(10);
    if (saved.empty()) column.push(body_text("No per-app GPU preferences saved."));
    for (const auto& entry : saved) {
        // The path is copied so each row's picker lambda keeps its own value after the loop moves
        // on.
        const std::string path = entry.executable_path;
        ui::PickList picker =
            ui::pick_list(options, option_of(std::uint8_t(entry.preference)), label_of,
                          [path](const GpuPreferenceOption& o) {
                              // This picker builds Message::Request directly, unlike the buttons
                              // here, which go through request_message.
                              return Message(Message::Request{BackendRequest(BackendRequest::SetGpuPreference{path, o.value})});
                          })
                .padding({6, 10});
        // A divider precedes every saved entry, including the first, which separates the list from
        // the form.
        column.push(divider());
        column.push(
            ui::row(ui::text(path).width(ui::Length::fill()).wrapping(ui::Wrapping::WordOrGlyph),
                    tip(std::move(picker), "Set the preferred GPU for this executable. Restart the app to use the new preference."),
                    tip(action_button("Remove", request_message(app, BackendRequest::SetGpuPreference{path, 255}))
                            .style(danger_ghost_button_style),
                        "Remove the override and let Windows choose a GPU for this app."))
                .spacing(8)
                .align_y(ui::Alignment::Center));
    }
    return card(std::move(column));
}

ui::Element display_view(const App& app, const PageSnapshot& data) {
    // GPU preferences do not depend on a monitor, so their editor is still shown when no monitor
    // is selected.
    const std::optional<MonitorInfo> selected = selected_monitor(app);
    if (!selected)
        return ui::column(empty_state("No display information available."), gpu_preferences_editor(app, data.gpu_preferences))
            .spacing(14);
    return ui::column(arrangement_card(app, data.monitors, *selected), selected_display_card(app, *selected),
                      advanced_card(app, *selected), gpu_preferences_editor(app, data.gpu_preferences))
        .spacing(14);
}

}  // namespace zel_app
