#pragma once
// The building blocks of the Display and Sound pages that are worth reaching on their own: the
// monitor diagram's fit, hit test, drawing and events, the Display page's labels and cards, the
// per-app GPU editor, and the Sound page's device cards and volume block.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/canvas.h"
#include "ui/widgets.h"
#include "zel_app/app.h"
#include "zel_app/theme.h"

namespace zel_app {

// ---- Monitor arrangement canvas ---------------------------------------------------------------

// How the desktop fits a canvas: the smallest monitor corner, desktop-to-canvas scale and where
// the scaled desktop's top-left corner lands (it is centred).
struct ArrangementLayout {
    float min_x = 0;
    float min_y = 0;
    float scale = 1;
    float offset_x = 0;
    float offset_y = 0;
};

inline constexpr float kArrangementHeight = 210;

ArrangementLayout monitor_canvas_bounds(const std::vector<win_api::MonitorInfo>& monitors, float width, float height);
// A monitor's rectangle on the canvas, inset by 2 on every side so that touching monitors keep a
// 4-pixel gap.
ui::Rect monitor_canvas_rect(const win_api::MonitorInfo& monitor, const ArrangementLayout& layout);
// The monitor under a canvas-local point (the last in list order when rectangles overlap); none
// without a point or off every rectangle.
const win_api::MonitorInfo* monitor_canvas_hit(const std::vector<win_api::MonitorInfo>& monitors, ui::Size bounds,
                                               std::optional<ui::Point> cursor);

// The diagram's canvas program: no state of its own, everything read from the page and `App`.
struct MonitorArrangement final : ui::CanvasProgram {
    std::vector<win_api::MonitorInfo> monitors;
    std::string selected_id;
    std::optional<std::string> hovered_id;
    bool dark = false;

    void draw(ui::Frame& frame, std::optional<ui::Point> cursor) const override;
    ui::CanvasResponse update(const ui::CanvasEvent& event, ui::Size bounds) const override;
    ui::CursorShape cursor_shape(std::optional<ui::Point> cursor, ui::Size bounds) const override;
};

// The diagram's drawing into a frame of the canvas size.
void monitor_arrangement_canvas(const MonitorArrangement& program, ui::Frame& frame);
// The message an event of the canvas publishes (hover changes, a left click on a monitor) and
// whether it is captured.
ui::CanvasResponse monitor_canvas_update(const MonitorArrangement& program, const ui::CanvasEvent& event,
                                         ui::Size bounds);

// ---- Display page -----------------------------------------------------------------------------

// "{w} × {h}  ·  {hz} Hz".
std::string display_mode_label(const win_api::DisplayMode& mode);

struct ScaleOption {
    std::string label;
    std::uint32_t percent = 0;
    bool operator==(const ScaleOption&) const = default;
};
std::vector<ScaleOption> collect_scale_labels(const std::vector<std::uint32_t>& steps);

// The monitor's modes sorted by width, height and refresh rate, each once.
std::vector<win_api::DisplayMode> sorted_display_modes(const std::vector<win_api::DisplayMode>& modes);

// Columns of the Display page's grids for the window width: floor((content − inset + 14) / 344)
// within 1..2 (inset 40 for the selected display's panels, 36 for the Advanced card's).
unsigned display_grid_columns(float window_width, float inset);

ui::Element display_card(std::string title, std::optional<std::string> subtitle, ui::Element content);
ui::Element display_unavailable_card(std::string title, ui::Element content);

// ---- Per-app GPU preferences ------------------------------------------------------------------

struct GpuPreferenceOption {
    std::string label;
    std::uint8_t value = 0;
    bool operator==(const GpuPreferenceOption&) const = default;
};
const std::vector<GpuPreferenceOption>& gpu_preference_options();

ui::Element gpu_preferences_editor(const App& app, const std::vector<win_api::GpuPreferenceEntry>& saved);

// ---- Sound page -------------------------------------------------------------------------------

// The peak clamped into 0..1 (0 for a peak that is not a number) and its bar's tone: the warning
// colour above 0.9.
float clamped_peak(float peak);
Tone peak_tone(float clamped);
// The pending volume of the target when there is one, else the loaded level; never above 100.
std::uint32_t shown_volume(const App& app, const std::string& id, bool session, std::uint32_t loaded);
// The session's name, or "Process {pid}" when it has none.
std::string session_display_name(const win_api::AudioSession& session);

ui::Element audio_endpoint_card(const App& app, const std::vector<win_api::AudioEndpoint>& endpoints,
                                std::uint8_t flow, const std::string& title);
// The default role and the communications role: a badge where the device holds it, else a button.
std::pair<ui::Element, ui::Element> default_device_buttons(const App& app, const win_api::AudioEndpoint& device);
ui::Element volume_slider_row(const App& app, const std::string& id, std::uint32_t volume_percent, bool muted,
                              float peak, bool prominent);

}  // namespace zel_app
