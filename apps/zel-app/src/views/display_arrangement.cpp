// The monitor diagram of the Display page: the desktop's monitors fitted into a canvas, drawn
// with the selection and hover, and answering hover and clicks.
#include <algorithm>
#include <limits>
#include <string>

#include "zel_app/system_pages.h"

namespace zel_app {

namespace {

// Five palette roles; the selected monitor mixes surface with primary, unselected labels use
// secondary, and the border colours unselected outlines.
struct DiagramColors {
    ui::Color surface, primary, border, text, secondary;
};

// Both palettes are function-local statics, so the returned reference stays valid for the whole
// program and no palette is rebuilt per frame.
const DiagramColors& diagram_colors(bool dark) {
    static const DiagramColors light{ui::Color::hex(0xFFFFFF), ui::Color::hex(0x005FB8), ui::Color::hex(0xDDE1E7),
                                     ui::Color::hex(0x1B1F27), ui::Color::hex(0x5A6372)};
    static const DiagramColors dark_colors{ui::Color::hex(0x1F2229), ui::Color::hex(0x6CB6FF), ui::Color::hex(0x2D323B),
                                           ui::Color::hex(0xE9EDF3), ui::Color::hex(0xA1A9B7)};
    return dark ? dark_colors : light;
}

// Tests every monitor with half-open bounds and keeps the last match, so where insets overlap, the
// monitor later in the vector wins. That is also the one drawn on top, since drawing walks the
// same order.
const win_api::MonitorInfo* hit_in_layout(const std::vector<win_api::MonitorInfo>& monitors,
                                          const ArrangementLayout& layout, ui::Point p) {
    const win_api::MonitorInfo* hit = nullptr;
    for (const auto& monitor : monitors) {
        ui::Rect r = monitor_canvas_rect(monitor, layout);
        if (r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height) hit = &monitor;
    }
    return hit;
}

}  // namespace

// Fits the bounding box of all monitors into the canvas, leaving 20 units of margin per side
// horizontally and 16 vertically, and centres it. Example: two 1920x1080 monitors side by side on
// a 440x300 canvas give span 3840x1080 and room 400x268. The scale is min(0.1042, 0.248) = 0.1042,
// offset_x = (440 - 400) / 2 = 20 and offset_y = (300 - 112.5) / 2 = 93.75.
ArrangementLayout monitor_canvas_bounds(const std::vector<win_api::MonitorInfo>& monitors, float width, float height) {
    // With no monitors, the box defaults to 0..1 on each axis so the later division still gets a
    // finite scale.
    float min_x = 0, min_y = 0, max_x = 1, max_y = 1;
    if (!monitors.empty()) {
        min_x = min_y = std::numeric_limits<float>::max();
        max_x = max_y = std::numeric_limits<float>::lowest();
        for (const auto& m : monitors) {
            min_x = std::min(min_x, float(m.x));
            min_y = std::min(min_y, float(m.y));
            max_x = std::max(max_x, float(m.x) + float(m.width));
            max_y = std::max(max_y, float(m.y) + float(m.height));
        }
    }
    // The spans and room are floored at 1 so a zero-sized monitor set or a tiny canvas cannot
    // divide by zero or give a negative scale.
    const float span_w = std::max(max_x - min_x, 1.0f);
    const float span_h = std::max(max_y - min_y, 1.0f);
    const float avail_w = std::max(width - 40.0f, 1.0f);
    const float avail_h = std::max(height - 32.0f, 1.0f);
    const float scale = std::min(avail_w / span_w, avail_h / span_h);
    return {min_x, min_y, scale, (width - span_w * scale) * 0.5f, (height - span_h * scale) * 0.5f};
}

// Scales a monitor into canvas space and insets it 2 units per side, so adjacent monitors show a
// 4-unit gap. With the layout above, a monitor at x = 0 starts at 22 and is 1920 * 0.1042 - 4 =
// 196 wide. Width and height never fall below 1.
ui::Rect monitor_canvas_rect(const win_api::MonitorInfo& monitor, const ArrangementLayout& layout) {
    return {(float(monitor.x) - layout.min_x) * layout.scale + layout.offset_x + 2,
            (float(monitor.y) - layout.min_y) * layout.scale + layout.offset_y + 2,
            std::max(float(monitor.width) * layout.scale - 4, 1.0f),
            std::max(float(monitor.height) * layout.scale - 4, 1.0f)};
}

// Rebuilds the layout from the given bounds rather than storing it, so hits match what was drawn
// as long as bounds equals the frame size used when drawing. A missing cursor or one outside the
// bounds hits nothing.
const win_api::MonitorInfo* monitor_canvas_hit(const std::vector<win_api::MonitorInfo>& monitors, ui::Size bounds,
                                               std::optional<ui::Point> cursor) {
    if (!cursor || cursor->x < 0 || cursor->y < 0 || cursor->x >= bounds.width || cursor->y >= bounds.height)
        return nullptr;
    return hit_in_layout(monitors, monitor_canvas_bounds(monitors, bounds.width, bounds.height), *cursor);
}

// Monitors are numbered from 1 in vector order; the same order decides hit priority in
// hit_in_layout.
void monitor_arrangement_canvas(const MonitorArrangement& program, ui::Frame& frame) {
    const DiagramColors& c = diagram_colors(program.dark);
    const ui::Size size = frame.size();
    const ArrangementLayout layout = monitor_canvas_bounds(program.monitors, size.width, size.height);
    int number = 0;
    for (const auto& monitor : program.monitors) {
        ++number;
        const bool selected = monitor.id == program.selected_id;
        // The hover tint is skipped on the selected monitor so the stronger selection fill always
        // shows.
        const bool hovered = !selected && program.hovered_id && *program.hovered_id == monitor.id;
        ui::Color fill = selected  ? ui::mix(c.surface, c.primary, program.dark ? 0.30f : 0.18f)
                         : hovered ? ui::mix(c.surface, c.primary, 0.08f)
                                   : c.surface;
        ui::Rect r = monitor_canvas_rect(monitor, layout);
        frame.fill_rect(r, fill);
        frame.stroke_rect(r, selected ? c.primary : c.border, selected ? 2.0f : 1.0f);
        // The label colour is chosen against the actual fill so it stays readable on the tinted
        // selection.
        ui::Color label = ui::readable_pair(fill, selected ? c.text : c.secondary).text;
        // Labels are drawn only when the rectangle is large enough: the number needs 30x24, and
        // the PRIMARY tag needs 62x48 as well as the primary flag.
        if (r.width >= 30 && r.height >= 24) frame.text({r.x + 8, r.y + 4}, std::to_string(number), label, 18);
        if (monitor.is_primary && r.width >= 62 && r.height >= 48)
            frame.text({r.x + 8, r.y + 27}, "PRIMARY", label, 10);
    }
}

ui::CanvasResponse monitor_canvas_update(const MonitorArrangement& program, const ui::CanvasEvent& event,
                                         ui::Size bounds) {
    // Emits a hover message only when the hovered monitor actually changes, and a clear only if
    // something was hovered, so steady cursor motion over one monitor produces no messages.
    auto hover_to = [&](std::optional<ui::Point> at) -> ui::CanvasResponse {
        const win_api::MonitorInfo* hit = monitor_canvas_hit(program.monitors, bounds, at);
        if (hit) {
            if (program.hovered_id && *program.hovered_id == hit->id) return {};
            return {Message(Message::MonitorHovered{hit->id}), false};
        }
        if (program.hovered_id) return {Message(Message::MonitorHovered{std::nullopt}), false};
        return {};
    };
    if (const auto* moved = std::get_if<ui::canvas_event::CursorMoved>(&event)) return hover_to(moved->position);
    if (std::holds_alternative<ui::canvas_event::CursorLeft>(event)) return hover_to(std::nullopt);
    if (const auto* pressed = std::get_if<ui::canvas_event::Pressed>(&event)) {
        // Non-left buttons and presses on empty canvas produce no message. A left press on a
        // monitor selects it and is the only response here with true in its second field.
        if (pressed->button != ui::MouseButton::Left) return {};
        if (const auto* hit = monitor_canvas_hit(program.monitors, bounds, pressed->position))
            return {Message(Message::SelectMonitor{hit->id}), true};
    }
    return {};
}

// The cursor argument is ignored; hover shading comes from hovered_id, which update keeps in step
// with the cursor.
void MonitorArrangement::draw(ui::Frame& frame, std::optional<ui::Point>) const {
    monitor_arrangement_canvas(*this, frame);
}

ui::CanvasResponse MonitorArrangement::update(const ui::CanvasEvent& event, ui::Size bounds) const {
    return monitor_canvas_update(*this, event, bounds);
}

// The pointer shape appears exactly where a left click would select a monitor.
ui::CursorShape MonitorArrangement::cursor_shape(std::optional<ui::Point> cursor, ui::Size bounds) const {
    return monitor_canvas_hit(monitors, bounds, cursor) ? ui::CursorShape::Pointer : ui::CursorShape::Arrow;
}

}  // namespace zel_app
