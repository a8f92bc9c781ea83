// The Devices page: its tab bar and the Device Manager, Bluetooth, Mouse & Touchpad and Printers
// tabs (the Game Controllers tab is in devices_controllers.cpp).
#include <algorithm>
#include <cmath>
#include <utility>

#include "zel_app/devices_page.h"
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
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;

namespace {

// Shared tooltip position: every tooltip in this file opens above its control.
constexpr TooltipPosition kAbove = TooltipPosition::Top;

ui::Text semibold(std::string text) { return ui::text(std::move(text)).font(semibold_font()).line_height(1.3f); }

// A status badge with a tooltip above it; used for the device, printer and Bluetooth badges.
Element tipped_badge(std::string text, Tone tone, std::string tip) {
    return with_tooltip(status_badge(std::move(text), tone), std::move(tip), kAbove);
}

// Gate for the device, radio and input controls, checked against the Devices section.
bool devices_can_act(const App& app) { return section_can_act(app, Section::Devices); }

// The toolkit's switch takes any message; no handler draws it disabled.
std::function<ui::AnyMessage(bool)> any_toggle(ToggleHandler handler) {
    // The typed handler is moved into the lambda, and each switch flip calls it with the new state
    // and wraps the result. Callers pass nullptr instead of this wrapper when acting is not
    // allowed.
    return [handler = std::move(handler)](bool on) { return ui::AnyMessage(handler(on)); };
}

// ---- Device Manager -------------------------------------------------------------------------

Element device_row(const App& app, const win_api::DeviceEntry& device) {
    // Hovering the device name shows its Plug and Play instance id.
    Element name = with_tooltip(semibold(device.name), device.instance_id, kAbove);
    // The second line joins class and manufacturer with " · " whether or not either is empty.
    Element block = ui::column(std::move(name), body_text(device.class_name + " · " + device.manufacturer))
                        .spacing(2)
                        .width(Length::fill());
    ui::Row row = ui::row(std::move(block)).spacing(8).align_y(ui::Alignment::Center);
    // The text comes from device_status_text and the tone from device_status_tone, so a problem
    // device always shows a danger badge.
    row.push(tipped_badge(device_status_text(device), device_status_tone(device),
                          "Device status reported by Windows Plug and Play."));
    if (device.is_protected)
        row.push(tipped_badge("Critical", Tone::Warning,
                              "This device is protected because changing its state can affect core Windows functions."));
    // Protected devices keep the button but get no message. Others request the opposite of the
    // current state, so an enabled device sends SetDeviceEnabled with false, through an elevated
    // request.
    std::optional<Message> message;
    if (!device.is_protected)
        message = request_message(
            app, BackendRequest::Elevated{core_model::AdminCommand::SetDeviceEnabled{device.instance_id, !device.enabled}});
    // Label and style follow the current state: an enabled device shows "Disable [Admin]" in the
    // danger ghost style.
    ui::Button button = action_button(device.enabled ? "Disable [Admin]" : "Enable [Admin]", std::move(message))
                            .style(device.enabled ? ui::ButtonStyleFn(danger_ghost_button_style)
                                                  : ui::ButtonStyleFn(ghost_button_style));
    row.push(with_tooltip(std::move(button),
                          device.is_protected
                              ? "This device is protected from changes."
                              : "Change the device’s Plug and Play state. Windows requires administrator approval.",
                          kAbove));
    return section_card(std::move(row));
}

// ---- Bluetooth ------------------------------------------------------------------------------

Element pair_button(const App& app) {
    // Sends the ms-settings:bluetooth URI through the backend, so pairing happens in Windows
    // settings; used both with and without a Bluetooth state.
    return with_tooltip(
        action_button("Pair New Device ↗", request_message(app, BackendRequest::OpenInWindows{"ms-settings:bluetooth"})),
        "Open Windows Bluetooth settings to pair a device.", kAbove);
}

// ---- Mouse & Touchpad -----------------------------------------------------------------------

Element input_toggle_row(const win_api::InputSettings& shown, std::string label, bool win_api::InputSettings::*field,
                         bool enabled, std::string tip) {
    // The pointer-to-member lets one row serve every boolean setting, reading shown.*field for the
    // switch position. When disabled, on_toggle gets nullptr.
    return with_tooltip(ui::toggler(shown.*field)
                            .label(std::move(label))
                            .text_size(14)
                            .size(16)
                            .spacing(12)
                            .width(Length::fill())
                            .on_toggle(enabled ? any_toggle(input_toggle_changed(shown, field)) : nullptr),
                        std::move(tip), kAbove);
}

// ---- Printers -------------------------------------------------------------------------------

Element printer_row(const App& app, const win_api::PrinterInfo& printer) {
    // The subtitle builds "Driver X · Port Y" from the printer's driver and port strings.
    Element block = ui::column(semibold(printer.name), body_text("Driver " + printer.driver + " · Port " + printer.port))
                        .spacing(2)
                        .width(Length::fill());
    ui::Row row = ui::row(std::move(block)).spacing(8).align_y(ui::Alignment::Center);
    row.push(tipped_badge(std::to_string(printer.jobs) + " jobs", Tone::Neutral, "Jobs currently in this printer’s queue."));
    // The spooler's status string chooses the badge tone through status_tone.
    row.push(tipped_badge(printer.status, status_tone(printer.status), "Status reported by the Windows print spooler."));
    // The default printer shows a badge; every other printer offers Set default, keyed by printer
    // name.
    if (printer.is_default) {
        row.push(tipped_badge("Default", Tone::Accent, "Windows currently uses this printer by default."));
    } else {
        row.push(with_tooltip(
            action_button("Set default", request_message(app, BackendRequest::SetDefaultPrinter{printer.name})),
            "Choose this printer for print dialogs that use the Windows default.", kAbove));
    }
    return section_card(std::move(row));
}

}  // namespace

// ---- Page frame -----------------------------------------------------------------------------------

ui::Element devices_view(const App& app, const PageSnapshot& data) {
    // One tab-bar entry: the tab it selects, its label and its tooltip.
    struct Tab {
        DevicesTab tab;
        const char* label;
        const char* tip;
    };
    // The order of this table is the order of the tab bar, independent of the switch below.
    static constexpr Tab kTabs[] = {
        {DevicesTab::Bluetooth, "Bluetooth", "Control the Bluetooth radio and review paired devices."},
        {DevicesTab::MouseTouchpad, "Mouse & Touchpad", "Adjust Windows pointer, wheel and key-repeat settings."},
        {DevicesTab::Printers, "Printers", "Inspect installed print queues and choose the default printer."},
        {DevicesTab::GameControllers, "Game Controllers",
         "See live stick, trigger, and button input from connected controllers."},
        {DevicesTab::DeviceManager, "Device Manager", "Inspect Plug and Play devices and their Windows status."},
    };
    std::vector<TabEntry> entries;
    for (const Tab& tab : kTabs)
        entries.push_back(TabEntry{Message(Message::DevicesTabSelected{tab.tab}), tab.label, app.devices_tab == tab.tab, tab.tip});

    Element content = [&]() -> Element {
        // While a load is in flight and no Devices page data exists yet, the reading placeholder
        // replaces every tab.
        if (section_load_in_flight(app) && !section_page_data(app, Section::Devices)) return empty_state(kReadingSettings);
        switch (app.devices_tab) {
            case DevicesTab::Bluetooth: return bluetooth_section(app, data);
            case DevicesTab::DeviceManager: return device_manager_tab(app, data);
            case DevicesTab::MouseTouchpad: return mouse_touchpad_tab(app, data);
            case DevicesTab::Printers: return printers_tab(app, data);
            case DevicesTab::GameControllers: return game_controllers_tab(app, data);
        }
        // Reached only for a devices_tab value outside the cases above, which then draws the
        // Bluetooth tab.
        return bluetooth_section(app, data);
    }();
    return ui::column(tab_bar(std::move(entries)), std::move(content)).spacing(14);
}

// ---- Device Manager -------------------------------------------------------------------------------

std::vector<const win_api::DeviceEntry*> collect_matching_devices(const std::vector<win_api::DeviceEntry>& devices,
                                                                  const App& app, std::string_view lowered_query) {
    // The toolbar filters "Problems" and "Disabled" each add one condition; any other value, such
    // as "All", adds none.
    const bool problems = app.list_filter == "Problems";
    const bool disabled = app.list_filter == "Disabled";
    std::vector<const win_api::DeviceEntry*> out;
    for (const auto& device : devices) {
        if (problems && !device.has_problem) continue;
        if (disabled && device.enabled) continue;
        // A device passes when the lowered query matches any one of its name, class, manufacturer
        // or instance id.
        if (matches_query(lowered_query, device.name) || matches_query(lowered_query, device.class_name) ||
            matches_query(lowered_query, device.manufacturer) || matches_query(lowered_query, device.instance_id))
            out.push_back(&device);
    }
    return out;
}

// A device without a problem shows its status as is. With code 22 and status "Disabled", the text
// is "Disabled · Code 22".
std::string device_status_text(const win_api::DeviceEntry& device) {
    if (!device.has_problem) return device.status;
    std::string code = std::to_string(device.problem_code);
    // "Problem code 10" already names its code; "Disabled" does not.
    if (device.status == "Problem code " + code) return device.status;
    return device.status + " · Code " + code;
}

// A problem outranks the enabled state: a problem device is Danger even when enabled, a disabled
// one Warning, otherwise Success.
Tone device_status_tone(const win_api::DeviceEntry& device) {
    if (device.has_problem) return Tone::Danger;
    return device.enabled ? Tone::Success : Tone::Warning;
}

ui::Element device_manager_tab(const App& app, const PageSnapshot& data) {
    // Rows are filtered, then paged with app.list_page. The head and pager get the filtered count,
    // not the total.
    auto matches = collect_matching_devices(data.devices, app, lowered_list_query(app));
    PageWindow window = page_window(matches.size(), app.list_page);
    ui::Column column = ui::column(list_toolbar(app, "Search devices", {"All", "Problems", "Disabled"}),
                                   paged_list_head(matches.size(), window.page, window.pages))
                            .spacing(8);
    for (std::size_t i = window.begin; i < window.end; ++i) column.push(device_row(app, *matches[i]));
    column.push(pager_row(matches.size(), window.page, window.pages));
    return column;
}

// ---- Bluetooth ------------------------------------------------------------------------------------

std::vector<const win_api::BluetoothDevice*> collect_paired_devices(const std::vector<win_api::BluetoothDevice>& devices) {
    // A device counts as paired when Windows remembers it or it is authenticated; other devices
    // are never listed.
    std::vector<const win_api::BluetoothDevice*> out;
    for (const auto& device : devices)
        if (device.remembered || device.authenticated) out.push_back(&device);
    return out;
}

std::vector<const win_api::BluetoothDevice*> sorted_paired_devices(const std::vector<win_api::BluetoothDevice>& devices) {
    auto paired = collect_paired_devices(devices);
    // Connected devices move to the front, and each group keeps its snapshot order because the
    // partition is stable.
    std::stable_partition(paired.begin(), paired.end(), [](const auto* d) { return d->connected; });
    return paired;
}

std::string bluetooth_title(const win_api::BluetoothDevice& device) {
    // A device with an empty name is titled by its address text.
    return device.name.empty() ? device.address_text : device.name;
}

unsigned bluetooth_columns(float window_width) {
    // With a content width of 700: (700 + 14) / 314 ≈ 2.27, floor 2, so two columns. With 600: 614
    // / 314 ≈ 1.96, floor 1, so one column. The result never exceeds two.
    float columns = std::floor((content_width(window_width) + 14.0f) / 314.0f);
    return columns >= 2.0f ? 2u : 1u;
}

ui::Element bluetooth_device_row(const App& app, const win_api::BluetoothDevice& device) {
    std::string title = bluetooth_title(device);
    std::optional<Message> remove;
    // The permission check uses the current section. Removal sends a confirmation request holding
    // the prompt and the backend request that runs once it is confirmed.
    if (section_can_act(app, app.section))
        remove = Message(Message::RequestConfirmation{"Remove the Bluetooth pairing for " + title + "?",
                                                      BackendRequest::RemoveBluetoothDevice{device.address}});
    Element names = ui::column(semibold(title), body_text(device.address_text)).spacing(2).width(Length::fill());
    Element button = with_tooltip(action_button("Remove", std::move(remove)).style(danger_ghost_button_style),
                                  "Review removal of the saved pairing from Windows.", kAbove);
    ui::Row badges = ui::row().spacing(6);
    if (device.connected) badges.push(tipped_badge("Connected", Tone::Success, "The device is currently connected."));
    if (device.remembered)
        badges.push(tipped_badge("Remembered", Tone::Neutral, "Windows remembers this Bluetooth device."));
    // The battery badge turns Danger at 20% or below: 20 → Danger, 21 → Accent.
    if (device.battery_percent)
        badges.push(tipped_badge("Battery " + std::to_string(*device.battery_percent) + "%",
                                 *device.battery_percent <= 20 ? Tone::Danger : Tone::Accent,
                                 "Battery level reported by the device."));
    // Name and Remove sit on the top row with the badges below. The badge row may be empty.
    return card(ui::column(ui::row(std::move(names), std::move(button)).spacing(8).align_y(ui::Alignment::Center),
                           std::move(badges))
                    .spacing(10));
}

std::vector<ui::Element> collect_bluetooth_rows(const App& app, const std::vector<const win_api::BluetoothDevice*>& paired) {
    std::vector<Element> rows;
    // Capacity is reserved once, since there is exactly one card per paired device.
    rows.reserve(paired.size());
    for (const auto* device : paired) rows.push_back(bluetooth_device_row(app, *device));
    return rows;
}

ui::Element bluetooth_section(const App& app, const PageSnapshot& data) {
    // Without a Bluetooth state, only a notice and the pair button are drawn; no radio control or
    // device list appears.
    if (!data.bluetooth)
        return card(ui::row(body_text("Bluetooth state unavailable.").width(Length::fill()), pair_button(app))
                        .spacing(8)
                        .align_y(ui::Alignment::Center));
    const win_api::BluetoothState& state = *data.bluetooth;
    auto paired = sorted_paired_devices(state.devices);
    // The connected count covers only paired devices, matching the list shown below.
    auto connected = std::count_if(paired.begin(), paired.end(), [](const auto* d) { return d->connected; });

    // The missing-radio case is checked first, so radio_on is read only when a radio exists.
    const char* radio = !state.radio_present ? "No radio available" : state.radio_on ? "On" : "Off";
    Element summary = ui::column(section_caption("Bluetooth"), semibold(radio).size(20),
                                 body_text(std::to_string(paired.size()) + " paired · " + std::to_string(connected) +
                                           " connected"))
                          .spacing(2)
                          .width(Length::fill());
    // Without a radio a warning badge replaces the switch. The switch gets a handler only when
    // Devices may act.
    Element radio_control = [&]() -> Element {
        if (!state.radio_present)
            return tipped_badge("No radio available", Tone::Warning, "Windows did not report a Bluetooth radio.");
        return with_tooltip(ui::toggler(state.radio_on)
                                .label("Bluetooth")
                                .text_size(14)
                                .size(16)
                                .spacing(12)
                                .on_toggle(devices_can_act(app) ? any_toggle(bluetooth_radio_toggle()) : nullptr),
                            "Turn the Windows Bluetooth radio on or off.", kAbove);
    }();
    Element header = card(ui::row(std::move(summary), std::move(radio_control), pair_button(app))
                              .spacing(14)
                              .align_y(ui::Alignment::Center),
                          true);
    // No paired devices gives a placeholder; otherwise cards fill a grid whose column count comes
    // from the window width.
    Element area = paired.empty() ? empty_state("No paired Bluetooth devices reported.")
                                  : grid(bluetooth_columns(app.window_width), collect_bluetooth_rows(app, paired), 14);
    return ui::column(std::move(header), section_header("Paired devices", ""), std::move(area)).spacing(14);
}

// ---- Mouse & Touchpad -----------------------------------------------------------------------------

win_api::InputSettings shown_input_settings(const App& app, const win_api::InputSettings& loaded) {
    // An existing draft replaces the loaded settings in full, so every control shows the draft's
    // values.
    return app.input_draft ? *app.input_draft : loaded;
}

bool input_draft_has_changes(const App& app, const win_api::InputSettings& loaded) {
    // Changes exist only when a draft exists and differs from the loaded settings; a draft equal
    // to them enables nothing.
    return app.input_draft && *app.input_draft != loaded;
}

ui::Element input_slider_row(const win_api::InputSettings& shown, std::string label, int min, int max,
                             std::uint32_t value, bool enabled, std::string description,
                             std::uint32_t win_api::InputSettings::*field) {
    // The special wording applies only when the label is exactly "Scroll wheel lines" and the
    // value equals kWheelScrollOneScreen; every other value is shown as a number.
    std::string value_text = label == "Scroll wheel lines" && value == win_api::kWheelScrollOneScreen
                                 ? std::string("One screen at a time")
                                 : std::to_string(value);
    Element heading = ui::row(ui::text(std::move(label)).line_height(1.3f).width(Length::fill()),
                              semibold(std::move(value_text)))
                          .spacing(8);
    // The stored value is clamped into the slider's range. With min 1 and max 20, 25 → 20 and 0 →
    // 1. The comparison against max is done unsigned, before the value is cast to int.
    int position = value > static_cast<std::uint32_t>(max) ? max : std::max(static_cast<int>(value), min);
    // Without permission, a progress bar at the same position shows the value read-only. Otherwise
    // a slider in steps of 1 reports each new value.
    Element control = [&]() -> Element {
        if (!enabled)
            return ui::progress_bar(static_cast<float>(min), static_cast<float>(max), static_cast<float>(position))
                .girth(6)
                .style(progress_bar_style_fn(Tone::Accent));
        // The handler is built from the shown settings and the field, and the slider lambda wraps
        // its result as an AnyMessage.
        SliderHandler handler = input_value_changed(shown, field);
        return ui::slider(min, max, position, [handler](int v) { return ui::AnyMessage(handler(v)); }).step(1).height(16);
    }();
    return ui::column(std::move(heading), with_tooltip(std::move(control), std::move(description), kAbove)).spacing(6);
}

ui::Element mouse_touchpad_tab(const App& app, const PageSnapshot& data) {
    // Without loaded input settings, neither card nor the apply bar is drawn.
    if (!data.input_settings) return empty_state("Mouse and keyboard settings unavailable");
    const win_api::InputSettings& loaded = *data.input_settings;
    // The controls read from shown while loaded stays the baseline for change detection.
    const win_api::InputSettings shown = shown_input_settings(app, loaded);
    const bool enabled = devices_can_act(app);
    using IS = win_api::InputSettings;

    Element pointer = card(
        ui::column(section_header("Mouse & Touchpad", "Pointer, scrolling and touch gestures"),
                   input_slider_row(shown, "Mouse speed", 1, 20, shown.mouse_speed, enabled,
                                    "Adjust how far the pointer moves for a given mouse movement.", &IS::mouse_speed),
                   input_toggle_row(shown, "Enhance pointer precision", &IS::enhance_pointer_precision, enabled,
                                    "Apply pointer acceleration based on how quickly you move the mouse."),
                   input_slider_row(shown, "Scroll wheel lines", 1, 12, shown.wheel_scroll_lines, enabled,
                                    "Set how many lines scroll per wheel notch.", &IS::wheel_scroll_lines),
                   divider(),
                   input_toggle_row(shown, "Touchpad tap-to-click", &IS::tap_to_click, enabled, "Tap the touchpad to click."),
                   input_toggle_row(shown, "Touchpad natural scroll", &IS::natural_scroll, enabled,
                                    "Move content in the same direction as your fingers."))
            .spacing(14));
    Element keyboard = card(
        ui::column(section_header("Keyboard & AutoPlay", "Key repeat and removable media"),
                   input_slider_row(shown, "Keyboard repeat delay", 0, 3, shown.keyboard_delay, enabled,
                                    "Set how long a key must be held before it repeats. 0 is shortest and 3 is longest.",
                                    &IS::keyboard_delay),
                   input_slider_row(shown, "Keyboard repeat speed", 0, 31, shown.keyboard_speed, enabled,
                                    "Set how quickly a held key repeats. 0 is slowest and 31 is fastest.",
                                    &IS::keyboard_speed),
                   divider(),
                   input_toggle_row(shown, "AutoPlay", &IS::autoplay, enabled,
                                    "Allow Windows AutoPlay for inserted media and removable devices."))
            .spacing(14));

    // Apply carries a message only when the draft differs from the loaded values. It sends the
    // whole shown settings object.
    const bool changed = input_draft_has_changes(app, loaded);
    std::optional<Message> apply;
    if (changed) apply = request_message(app, BackendRequest::ApplyInputSettings{shown});
    Element apply_button =
        with_tooltip(action_button("Apply input settings", std::move(apply)).style(primary_button_style),
                     "Apply these values in Windows and record the previous settings in Undo History.", kAbove);
    return ui::column(two_up_grid(app, std::move(pointer), std::move(keyboard)),
                      pending_changes_bar(changed, std::move(apply_button)))
        .spacing(14);
}

// ---- Printers -------------------------------------------------------------------------------------

ui::Element printers_tab(const App& app, const PageSnapshot& data) {
    // An empty printer list shows only a notice, with no head or pager.
    if (data.printers.empty()) return empty_state("No printers available");
    // Printers are neither searched nor filtered; the whole snapshot list is paged with
    // app.list_page.
    PageWindow window = page_window(data.printers.size(), app.list_page);
    ui::Column column = ui::column(paged_list_head(data.printers.size(), window.page, window.pages)).spacing(8);
    for (std::size_t i = window.begin; i < window.end; ++i) column.push(printer_row(app, data.printers[i]));
    column.push(pager_row(data.printers.size(), window.page, window.pages));
    return column;
}

}  // namespace zel_app
