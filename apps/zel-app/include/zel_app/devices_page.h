#pragma once
// The Devices page's building blocks, beside `devices_view` (pages.h): the list filters, the rows
// and cards of each tab, and the controller tester's widgets with the plain maths behind them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/deadzone_store.h"
#include "ui/canvas.h"
#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"

namespace zel_app {

// ---- Device Manager -----------------------------------------------------------------------------
// The devices passing the filter chip ("Problems", "Disabled", anything else all) and the query
// (already trimmed and lower-cased) in name, class, manufacturer or instance id, in list order.
std::vector<const win_api::DeviceEntry*> collect_matching_devices(const std::vector<win_api::DeviceEntry>& devices,
                                                                  const App& app, std::string_view lowered_query);
// "Started", or "Problem code 43 · Code 43" for a device with a problem.
std::string device_status_text(const win_api::DeviceEntry& device);
Tone device_status_tone(const win_api::DeviceEntry& device);

// ---- Bluetooth ----------------------------------------------------------------------------------
// Remembered or authenticated devices, in list order.
std::vector<const win_api::BluetoothDevice*> collect_paired_devices(const std::vector<win_api::BluetoothDevice>& devices);
// The paired devices, connected ones first, each group in list order.
std::vector<const win_api::BluetoothDevice*> sorted_paired_devices(const std::vector<win_api::BluetoothDevice>& devices);
// The name, or the address when the name is empty.
std::string bluetooth_title(const win_api::BluetoothDevice& device);
ui::Element bluetooth_device_row(const App& app, const win_api::BluetoothDevice& device);
std::vector<ui::Element> collect_bluetooth_rows(const App& app, const std::vector<const win_api::BluetoothDevice*>& paired);
// Device cards per row for the window width: one or two, by a minimum card width of 300.
unsigned bluetooth_columns(float window_width);

// ---- Mouse & Touchpad ---------------------------------------------------------------------------
// The draft when there is one, else what Windows has.
win_api::InputSettings shown_input_settings(const App& app, const win_api::InputSettings& loaded);
bool input_draft_has_changes(const App& app, const win_api::InputSettings& loaded);
ui::Element input_slider_row(const win_api::InputSettings& shown, std::string label, int min, int max,
                             std::uint32_t value, bool enabled, std::string description,
                             std::uint32_t win_api::InputSettings::*field);

// ---- Stick and trigger tester -------------------------------------------------------------------
// What the stick drawing holds: the raw position and the stick's deadzones, and the scheme.
struct StickPreview {
    float x = 0;
    float y = 0;
    float inner = 0;
    float outer = 0;
    bool dark = false;
};

// Where the drawing's shapes go in a canvas of `size`: rings around the centre, the raw (hollow)
// dot held to the full-range circle, the filtered (filled) dot after the deadzones.
struct StickGeometry {
    ui::Point center;
    float radius = 0;
    float outer_ring = 0;
    std::optional<float> inner_ring;  // none for an inner deadzone of 0
    ui::Point raw_dot;
    ui::Point filtered_dot;
};
StickGeometry stick_geometry(ui::Size size, const StickPreview& preview);

class StickPreviewCanvas final : public ui::CanvasProgram {
public:
    explicit StickPreviewCanvas(StickPreview preview) : preview_(preview) {}
    void draw(ui::Frame& frame, std::optional<ui::Point> cursor) const override;

private:
    StickPreview preview_;
};
void stick_preview_canvas(ui::Frame& frame, const StickPreview& preview);

// "-0.50" style: two decimals, the sign kept.
std::string two_decimals(float value);
ui::Element stick_plot(std::string title, float x, float y, float inner, float outer, bool dark = false);
ui::Element trigger_bars(float threshold, std::string title, float travel);
ui::Element trigger_bar_row(std::string label, float value, std::string tip);

// ---- Game Controllers ---------------------------------------------------------------------------
// The controller's stored deadzones, or the defaults when it has none.
core_model::ControllerDeadzoneConfig shown_deadzones(const App& app, const std::string& controller_id);
// A fraction as the slider's whole percent: rounded, held to 0..255; not a number gives 0.
std::uint8_t deadzone_percent(float fraction);
// "Release both sticks…", or the peaks and recommendations, with "Sampling · " while measuring.
std::string drift_text(const App& app, const std::string& controller_id);
// Deadzone rows per line for the window width: one or two.
unsigned deadzone_columns(float window_width);
ui::Element deadzone_slider_row(const win_api::ControllerReading& reading, std::string label, std::uint8_t field,
                                int min, int max, float fraction, std::string tip);
ui::Element pressed_button_badges(const std::vector<std::string>& names);
// Why deadzone edits are not on disk (a damaged store, a failed save), or none.
std::optional<std::string> deadzone_save_problem(const App& app);

// The tabs' bodies, as `devices_view` places them below the tab bar.
ui::Element device_manager_tab(const App& app, const PageSnapshot& data);
ui::Element bluetooth_section(const App& app, const PageSnapshot& data);
ui::Element mouse_touchpad_tab(const App& app, const PageSnapshot& data);
ui::Element printers_tab(const App& app, const PageSnapshot& data);
ui::Element game_controllers_tab(const App& app, const PageSnapshot& data);

}  // namespace zel_app
