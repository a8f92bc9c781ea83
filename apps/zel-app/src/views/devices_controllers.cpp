// The Game Controllers tab of the Devices page and its stick and trigger tester.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "core_model/shared_rules.h"
#include "zel_app/devices_page.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;

namespace {

constexpr TooltipPosition kAbove = TooltipPosition::Top;
constexpr float kCanvasHeight = 170;

// Every heading in this file uses this helper, so headings share one font and a 1.3 line height.
ui::Text semibold(std::string text) { return ui::text(std::move(text)).font(semibold_font()).line_height(1.3f); }

// Formats with a caller-chosen number of decimals. For example, fixed(0.256f, 2) gives "0.26" and
// fixed(3.14159f, 1) gives "3.1". The 64-byte buffer bounds the output, and snprintf truncates
// anything longer.
std::string fixed(float value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    return buffer;
}

// Wraps a status badge so its explanation shows above it, matching every other tooltip in this
// file.
Element tipped_badge(std::string text, Tone tone, std::string tip) {
    return with_tooltip(status_badge(std::move(text), tone), std::move(tip), kAbove);
}

}  // namespace

// ---- Stick and trigger tester ---------------------------------------------------------------------

StickGeometry stick_geometry(ui::Size size, const StickPreview& p) {
    // Worked example on a 300 × 170 canvas: the centre is (150, 85) and the radius is 170 / 2 − 9
    // = 76. With outer 0.98 the outer ring is about 74.5.
    StickGeometry g;
    g.center = {size.width / 2, size.height / 2};
    // The radius comes from the shorter side, less a 9-pixel margin so strokes stay inside the
    // canvas. It is floored at zero, so a tiny frame never yields a negative radius.
    g.radius = std::max(std::min(size.width, size.height) / 2 - 9, 0.0f);
    g.outer_ring = g.radius * p.outer;
    // inner_ring stays empty when the inner deadzone is zero or negative, so no deadzone ring is
    // drawn in that case.
    if (p.inner > 0) g.inner_ring = g.radius * p.inner;
    // The divisor is at least 1. Input inside the unit circle plots as-is, and longer input is
    // pulled back onto the rim. For example, x = y = 1 has magnitude 1.414 and plots at about
    // 0.707 of the radius along each axis.
    float magnitude = std::max(std::sqrt(p.x * p.x + p.y * p.y), 1.0f);
    // Y is subtracted because screen y grows downward while stick y grows upward.
    g.raw_dot = {g.center.x + g.radius * p.x / magnitude, g.center.y - g.radius * p.y / magnitude};
    auto [fx, fy] = core_model::apply_radial_deadzone(p.x, p.y, p.inner, p.outer);
    // The filtered output is used without the magnitude clamp, so it relies on
    // apply_radial_deadzone keeping its result within the rim.
    g.filtered_dot = {g.center.x + g.radius * fx, g.center.y - g.radius * fy};
    return g;
}

// Draw order matters: crosshair, rim, outer and inner rings, hollow raw dot, then the filled
// filtered dot. The filtered dot stays visible when the two overlap.
void stick_preview_canvas(ui::Frame& frame, const StickPreview& preview) {
    const ColorRoles& colors = color_roles(preview.dark);
    StickGeometry g = stick_geometry(frame.size(), preview);
    const ui::Point c = g.center;
    const float r = g.radius;
    frame.line({c.x - r, c.y}, {c.x + r, c.y}, colors.muted, 1);
    frame.line({c.x, c.y - r}, {c.x, c.y + r}, colors.muted, 1);
    frame.circle(c, r, std::nullopt, colors.secondary_text, 1.25f);
    frame.circle(c, g.outer_ring, std::nullopt, colors.warning, 1.5f);
    if (g.inner_ring) frame.circle(c, *g.inner_ring, std::nullopt, colors.primary, 1.5f);
    frame.circle(g.raw_dot, 6, std::nullopt, colors.text, 2);
    frame.circle(g.filtered_dot, 3.5f, colors.primary);
}

// The cursor position is ignored; the preview only reflects the stick values it was built with.
void StickPreviewCanvas::draw(ui::Frame& frame, std::optional<ui::Point>) const { stick_preview_canvas(frame, preview_); }

std::string two_decimals(float value) { return fixed(value, 2); }

// The filtered numbers for the caption go through the same apply_radial_deadzone call as
// stick_geometry, so the text matches the filled dot.
ui::Element stick_plot(std::string title, float x, float y, float inner, float outer, bool dark) {
    auto [fx, fy] = core_model::apply_radial_deadzone(x, y, inner, outer);
    Element drawing =
        with_tooltip(ui::canvas(std::make_shared<StickPreviewCanvas>(StickPreview{x, y, inner, outer, dark}))
                         .width(Length::fill())
                         .height(Length(kCanvasHeight)),
                     "Hollow dot shows raw input. Filled dot shows filtered output. The inner ring marks the deadzone "
                     "and the outer colored ring marks full output.",
                     kAbove);
    return panel(ui::column(semibold(std::move(title)), std::move(drawing),
                            ui::row(body_text("Raw " + two_decimals(x) + ", " + two_decimals(y)),
                                    body_text("Filtered " + two_decimals(fx) + ", " + two_decimals(fy)))
                                .spacing(8))
                     .spacing(6));
}

ui::Element trigger_bar_row(std::string label, float value, std::string tip) {
    // Only the bar is sanitised. NaN fills as 0 and values outside 0..1 are clamped, but the
    // numeric label shows the raw value, so 1.2 gives a full bar labelled "1.20".
    float shown = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    Element bar = with_tooltip(ui::progress_bar(0, 1, shown).girth(6).style(progress_bar_style_fn(Tone::Accent)),
                               std::move(tip), kAbove);
    return ui::row(body_text(std::move(label)).width(Length(50)), std::move(bar), body_text(fixed(value, 2)).width(Length(40)))
        .spacing(6)
        .align_y(ui::Alignment::Center);
}

// The threshold comes first and the travel last. Both rows use the same travel, so the Output row
// differs from Raw only by apply_axis_deadzone.
ui::Element trigger_bars(float threshold, std::string title, float travel) {
    return ui::column(semibold(std::move(title)), trigger_bar_row("Raw", travel, "Raw trigger travel."),
                      trigger_bar_row("Output", core_model::apply_axis_deadzone(travel, threshold),
                                      "Trigger output after applying the configured threshold."))
        .spacing(6);
}

// ---- Game Controllers -----------------------------------------------------------------------------

core_model::ControllerDeadzoneConfig shown_deadzones(const App& app, const std::string& controller_id) {
    // A saved entry for this controller wins. Otherwise fixed defaults are returned without being
    // stored, so a new controller still shows and edits sensible values.
    auto found = app.deadzones.find(controller_id);
    if (found != app.deadzones.end()) return found->second;
    return core_model::ControllerDeadzoneConfig{0.24f, 0.98f, 0.26f, 0.98f, 0.12f};
}

std::uint8_t deadzone_percent(float fraction) {
    // The fraction is rounded, then capped into a byte. For example, 0.24 gives 24, 3.0 gives 300
    // and caps to 255, and −0.1 gives 0.
    float percent = std::round(fraction * 100.0f);
    // Not a number falls through both tests to 0.
    if (percent >= 255.0f) return 255;
    if (percent > 0.0f) return static_cast<std::uint8_t>(percent);
    return 0;
}

std::string drift_text(const App& app, const std::string& controller_id) {
    auto found = app.controller_drift.find(controller_id);
    // Until Reset drift has been used there is no measurement entry, so an instruction is shown
    // instead of numbers.
    if (found == app.controller_drift.end()) return "Release both sticks and select Reset drift to measure resting input.";
    const DriftMeasurement& drift = found->second;
    // Sampling lasts until the measurement's end time on the monotonic clock. After that, the same
    // peaks stay on screen without the "Sampling" prefix.
    const bool sampling = app.clock().monotonic_now() < drift.ends;
    // The recommended deadzone is the peak plus two percentage points, capped at 100. For example,
    // a left peak of 0.031 shows "3.1%" and recommends "5.1%".
    float left = drift.peak_left * 100.0f;
    float right = drift.peak_right * 100.0f;
    return std::string(sampling ? "Sampling · " : "") + "Peak drift: left " + fixed(left, 1) + "%, right " +
           fixed(right, 1) + "% · Recommended deadzone: left " + fixed(std::min(left + 2.0f, 100.0f), 1) + "%, right " +
           fixed(std::min(right + 2.0f, 100.0f), 1) + "%";
}

unsigned deadzone_columns(float window_width) {
    // This is the same layout rule as display_grid_columns with a 60-pixel inset: two columns once
    // the content width reaches 734, otherwise one, and never more than two.
    float columns = std::floor((content_width(window_width) - 60.0f + 14.0f) / 344.0f);
    return columns >= 2.0f ? 2u : 1u;
}

ui::Element deadzone_slider_row(const win_api::ControllerReading& reading, std::string label, std::uint8_t field,
                                int min, int max, float fraction, std::string tip) {
    // The label shows the unclamped percent, but the slider position is clamped into min..max. An
    // outer value of 0.5 shows "50%" with the slider resting at 60.
    const int percent = deadzone_percent(fraction);
    // The handler is keyed by controller id and field index; controller_card passes 0 to 3 for the
    // four rows.
    SliderHandler handler = deadzone_changed(reading.id, field);
    // Dragging only sends change messages. Releasing the slider sends SaveDeadzonesTick, so a save
    // is requested once per drag rather than on every step.
    Element slider = with_tooltip(ui::slider(min, max, std::clamp(percent, min, max),
                                             [handler](int v) { return ui::AnyMessage(handler(v)); })
                                      .step(1)
                                      .height(16)
                                      .on_release(Message(Message::SaveDeadzonesTick{})),
                                  std::move(tip), kAbove);
    return ui::row(ui::text(std::move(label)).line_height(1.3f).width(Length(130)), std::move(slider),
                   ui::text(std::to_string(percent) + "%").font(semibold_font()).width(Length(44)))
        .spacing(10)
        .align_y(ui::Alignment::Center);
}

ui::Element pressed_button_badges(const std::vector<std::string>& names) {
    std::vector<Element> badges;
    badges.reserve(names.size());
    for (const auto& name : names)
        badges.push_back(tipped_badge(name, Tone::Accent, "This controller button is currently pressed."));
    return ui::WrappingRow(std::move(badges)).spacing(6).line_spacing(6);
}

// A read failure of the stored file takes precedence over a write failure. A write failure is only
// reported while there are unsaved changes.
std::optional<std::string> deadzone_save_problem(const App& app) {
    if (app.deadzone_store_error)
        return "Deadzone changes are not being saved: the saved deadzones could not be read (" +
               *app.deadzone_store_error + "). Repair or remove controller_deadzones.json.";
    if (app.deadzones_dirty && app.deadzone_save_error)
        return "Deadzone changes are not saved yet: " + *app.deadzone_save_error + ". Quorvane keeps trying.";
    return std::nullopt;
}

namespace {

Element controller_card(const App& app, const win_api::ControllerReading& reading, bool dark) {
    const core_model::ControllerDeadzoneConfig config = shown_deadzones(app, reading.id);
    // XInput is identified solely by having an XInput slot. That slot also addresses the rumble
    // request below.
    const bool xinput = reading.xinput_slot.has_value();

    ui::Row badges = ui::row().spacing(6);
    // This badge's tooltip is the reading's kind text rather than a fixed explanation.
    badges.push(tipped_badge(xinput ? "XInput Gamepad" : "HID / DirectInput", Tone::Accent, reading.kind));
    badges.push(tipped_badge("Slot " + std::to_string(reading.index), Tone::Neutral, "Controller slot reported by Windows."));
    if (reading.battery)
        badges.push(tipped_badge("Battery · " + *reading.battery, Tone::Success, "Battery level reported by the controller."));
    ui::Row header = ui::row(ui::column(semibold(reading.name).size(16), std::move(badges)).spacing(6).width(Length::fill()))
                         .spacing(10)
                         .align_y(ui::Alignment::Center);
    // Test Rumble is offered only for XInput controllers, because the request needs the slot
    // number.
    if (xinput)
        header.push(with_tooltip(action_button("Test Rumble", request_message(app, BackendRequest::TestRumble{*reading.xinput_slot})),
                                 "Briefly run the vibration motors on this XInput controller.", kAbove));

    // Both sticks share the dark flag. Each stick uses its own inner and outer config values, and
    // both triggers share one threshold.
    std::vector<Element> sticks;
    sticks.push_back(stick_plot("Left Stick", reading.left_x, reading.left_y, config.left_inner, config.left_outer, dark));
    sticks.push_back(stick_plot("Right Stick", reading.right_x, reading.right_y, config.right_inner, config.right_outer, dark));
    std::vector<Element> triggers;
    triggers.push_back(trigger_bars(config.trigger_threshold, "Left trigger", reading.left_trigger));
    triggers.push_back(trigger_bars(config.trigger_threshold, "Right trigger", reading.right_trigger));

    Element drift = panel(ui::column(
        ui::row(ui::column(semibold("Drift tester"), body_text(drift_text(app, reading.id))).spacing(2).width(Length::fill()),
                with_tooltip(action_button("Reset drift", Message(Message::ResetControllerDrift{reading.id})),
                             "Clear both peaks and measure for two seconds. Leave both sticks untouched during sampling.",
                             kAbove))
            .spacing(10)
            .align_y(ui::Alignment::Center)));

    // The four rows use field indexes 0 to 3 in order. The outer-ceiling row starts from
    // left_outer and allows 60 to 100; the others allow 0 to 45.
    std::vector<Element> rows;
    rows.push_back(deadzone_slider_row(reading, "Left inner", 0, 0, 45, config.left_inner, "Set the left stick's inner deadzone."));
    rows.push_back(deadzone_slider_row(reading, "Right inner", 1, 0, 45, config.right_inner, "Set the right stick's inner deadzone."));
    rows.push_back(deadzone_slider_row(reading, "Outer ceiling", 2, 60, 100, config.left_outer, "Set where both sticks reach full output."));
    rows.push_back(deadzone_slider_row(reading, "Trigger threshold", 3, 0, 45, config.trigger_threshold,
                                       "Set how far either trigger must move before producing output."));
    ui::Column tuning = ui::column(semibold("Deadzone tuning")).spacing(10);
    // Edits that are not on disk are said where the deadzones are set, not only in the status line.
    if (auto problem = deadzone_save_problem(app)) tuning.push(callout(Tone::Danger, body_text(*problem)));
    tuning.push(grid(deadzone_columns(app.window_width), std::move(rows), 10));

    // Stick plots and trigger bars are always in two columns. Only the tuning grid follows the
    // window width.
    Element tester = ui::column(grid(2, std::move(sticks), 12), body_text("Hollow dot · Raw input    Filled dot · Filtered output"),
                                grid(2, std::move(triggers), 16), std::move(drift), panel(std::move(tuning)))
                         .spacing(12);

    ui::Row buttons_line = ui::row(section_caption("Buttons")).spacing(8).align_y(ui::Alignment::Center);
    if (reading.pov_degrees)
        buttons_line.push(status_badge("POV · " + std::to_string(*reading.pov_degrees) + "°", Tone::Neutral));
    // With nothing held a plain line is shown instead of an empty wrapping row.
    Element pressed = reading.pressed_buttons.empty() ? Element(body_text("No buttons pressed"))
                                                      : pressed_button_badges(reading.pressed_buttons);
    return card(ui::column(std::move(header), std::move(tester), std::move(buttons_line), std::move(pressed)).spacing(14));
}

}  // namespace

ui::Element game_controllers_tab(const App& app, const PageSnapshot& data) {
    Element intro = card(
        ui::row(ui::column(semibold("Preview Deadzone & Drift Tester").size(16),
                           body_text("Windows has no global OS-wide XInput deadzone. Games apply their own settings. Copy "
                                     "the recommended values into your game, or open joy.cpl for legacy DirectInput "
                                     "calibration."))
                    .spacing(4)
                    .width(Length::fill()),
                with_tooltip(action_button("Open joy.cpl ↗", request_message(app, BackendRequest::OpenInWindows{"joy.cpl"})),
                             "Open the Windows Game Controllers control panel.", kAbove))
            .spacing(12)
            .align_y(ui::Alignment::Center));
    ui::Column page = ui::column(std::move(intro)).spacing(14);

    // Live readings from the app replace the page snapshot once they exist. Until then the
    // snapshot's controller list is shown.
    const std::vector<win_api::ControllerReading>* readings = &data.controllers;
    if (app.controller_readings) {
        // A failed live read ends the page after the intro card with the error text. Snapshot
        // controllers are not shown in its place.
        if (!*app.controller_readings) {
            page.push(empty_state("Controller input unavailable · " + app.controller_readings->error()));
            return page;
        }
        readings = &app.controller_readings->value();
    }
    const bool dark = effective_dark_theme(app) == ThemeChoice::Dark;
    // Disconnected readings are skipped. An empty list and a list of only disconnected controllers
    // both end in the same empty-state message.
    bool any = false;
    for (const auto& reading : *readings) {
        if (!reading.connected) continue;
        any = true;
        page.push(controller_card(app, reading, dark));
    }
    if (!any)
        page.push(empty_state(
            "No game controllers connected. Connect a USB or Bluetooth controller to see its live input."));
    return page;
}

}  // namespace zel_app
