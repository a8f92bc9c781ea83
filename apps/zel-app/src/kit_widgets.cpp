// The widget kit's builders: tooltips and tabs, buttons, badges and callouts, rows, panels, cards,
// pick lists and the layout helpers.
#include <cmath>
#include <utility>

#include "core_model/text.h"
#include "zel_app/app.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/pick_lists.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Element;
using ui::Length;

namespace {

// Small secondary-styled text, 12 by default, used across the kit for descriptions, captions and
// placeholders.
ui::Text secondary(std::string text, float size = 12) {
    return ui::text(std::move(text)).size(size).style(secondary_text_style);
}

}  // namespace

ui::Font semibold_font() { return ui::Font{"Segoe UI", ui::FontWeight::Semibold, false}; }

// ---- Tooltips and tabs --------------------------------------------------------------------------

namespace {

// One look for every tip: the ones views attach and the ones the toolkit shows by itself.
const ui::TipLook& tip_look() {
    // Built once on first use; with_tooltip and window_settings both read it.
    static const ui::TipLook look = [] {
        ui::TipLook t;
        t.text_size = 13;
        t.max_width = 300;
        t.padding = 9;
        t.gap = 6;
        t.style = tooltip_style;
        return t;
    }();
    return look;
}

}  // namespace

// Wraps content in a tooltip whose text takes the shared size and maximum width, plus the shared
// gap, padding and style.
Element with_tooltip(Element content, std::string tip, TooltipPosition position) {
    const ui::TipLook& look = tip_look();
    return ui::tooltip(std::move(content),
                       ui::container(ui::text(std::move(tip)).size(look.text_size)).max_width(look.max_width), position)
        .gap(look.gap)
        .padding(look.padding)
        .style(look.style);
}

ui::Settings window_settings() {
    ui::Settings settings;  // "Segoe UI" at 14, falling back to the system's font where it is missing
    // The toolkit's own tips take the same look as the ones views attach.
    settings.tip = tip_look();
    return settings;
}

Element tab_button(TabEntry entry) {
    // Every tab is as wide as its semibold label, so selecting one moves none of the others.
    ui::Text label = ui::text(std::move(entry.label))
                         .size(14)
                         .font(entry.selected ? semibold_font() : ui::Font{})
                         .reserve_font(semibold_font())
                         .align_x(ui::Alignment::Center);
    // The tab's description becomes its tooltip, shown below the tab.
    return with_tooltip(ui::button(std::move(label))
                            .padding({6, 14})
                            .style(tab_button_style_fn(entry.selected))
                            .on_press(std::move(entry.message)),
                        std::move(entry.description), TooltipPosition::Bottom);
}

Element tab_bar(std::vector<TabEntry> entries) {
    std::vector<Element> tabs;
    tabs.reserve(entries.size());
    for (auto& entry : entries) tabs.push_back(tab_button(std::move(entry)));
    // Uses a wrapping row, so tabs that do not fit on one line continue on the next line inside
    // the tray.
    return ui::row(ui::container(ui::WrappingRow(std::move(tabs)).spacing(2).line_spacing(2))
                       .padding(3)
                       .style(tab_tray_style));
}

// ---- Buttons, badges and callouts ------------------------------------------------------------

ui::Button action_button(std::string label, std::optional<Message> message) {
    return action_button(std::move(label), std::move(message), {});
}

// With column labels, the text reserves room for the widest of them and is centred, so buttons
// given the same list get the same width. Without them, the text starts at the left.
ui::Button action_button(std::string label, std::optional<Message> message, std::vector<std::string> column_labels) {
    bool centred = !column_labels.empty();
    ui::Text text = ui::text(std::move(label))
                        .size(14)
                        .reserve_contents(std::move(column_labels))
                        .align_x(centred ? ui::Alignment::Center : ui::Alignment::Start);
    auto button = ui::button(std::move(text)).padding({6, 12}).style(standard_button_style);
    // A nullopt message leaves the button with no on_press.
    if (message) return std::move(button).on_press(std::move(*message));
    return button;
}

ui::Container status_badge(std::string text, Tone tone) {
    return ui::container(ui::text(std::move(text)).size(12)).padding({3, 10}).style(badge_style_fn(tone));
}

ui::Container callout(Tone tone, Element content) {
    return ui::container(std::move(content)).padding({10, 14}).width(Length::fill()).style(callout_style_fn(tone));
}

// Classifies a status by the prefix of its lowercased text, checking the success words first, then
// danger, then warning. "Running (delayed)" gives Success, "Stopping" gives Warning because the
// danger list holds "stopped" and not "stop", and "online" gives Success through "on". Anything
// else is Neutral.
Tone status_tone(std::string_view status) {
    std::string lower = core_model::ascii_lower(status);
    auto begins = [&](std::initializer_list<std::string_view> words) {
        for (auto word : words)
            if (std::string_view(lower).starts_with(word)) return true;
        return false;
    };
    if (begins({"ok", "running", "up", "on", "ready", "connected", "enabled", "idle", "normal"})) return Tone::Success;
    if (begins({"stopped", "error", "down", "off", "failed", "offline"})) return Tone::Danger;
    if (begins({"pending", "paused", "disabled", "queued", "starting", "stopping"})) return Tone::Warning;
    return Tone::Neutral;
}

// ---- Rows, labels and placeholders -----------------------------------------------------------

Element row_pair(Element left, Element right) {
    return ui::row(ui::container(std::move(left)).width(Length::fill()), std::move(right))
        .spacing(8)
        .align_y(ui::Alignment::Center);
}

// The text column fills the width, pushing the optional control to the right end of the row.
// Without a description, only the label shows.
Element setting_row(std::string label, std::optional<std::string> description, std::optional<Element> control) {
    ui::Column texts = ui::column(ui::text(std::move(label))).spacing(2).width(Length::fill());
    if (description) texts.push(secondary(std::move(*description)));
    ui::Row row = ui::row(std::move(texts)).spacing(12).align_y(ui::Alignment::Center);
    if (control) row.push(std::move(*control));
    return row;
}

Element labeled_value(std::string label, std::string value) {
    return ui::column(secondary(std::move(label)), ui::text(std::move(value)).wrapping(ui::Wrapping::WordOrGlyph))
        .spacing(2);
}

Element empty_state(std::string message) {
    return ui::container(secondary(std::move(message))).padding(18).width(Length::fill()).style(panel_style);
}

// ---- Panels, section cards, body text and the two-up grid -------------------------------------

Element panel(Element content) {
    return ui::container(std::move(content)).padding({10, 12}).width(Length::fill()).style(panel_style);
}

// Unsaved changes show as an accent callout with secondary text; otherwise the bar is a plain
// panel with caption-styled text.
Element pending_changes_bar(bool has_unsaved, Element action) {
    ui::Text message = ui::text(has_unsaved ? "You have unsaved changes." : "No pending changes.")
                           .line_height(1.3f)
                           .width(Length::fill())
                           .style(has_unsaved ? secondary_text_style : caption_text_style);
    Element row = ui::row(std::move(message), std::move(action)).spacing(10).align_y(ui::Alignment::Center);
    return has_unsaved ? Element(callout(Tone::Accent, std::move(row))) : panel(std::move(row));
}

Element section_card(Element content) {
    return ui::container(std::move(content)).padding({10, 14}).width(Length::fill()).style(section_card_style);
}

ui::Text body_text(std::string text) { return secondary(std::move(text)); }

ui::Text refusal_text(std::string sentence) {
    return ui::text(std::move(sentence)).size(12).line_height(1.3f).style(danger_text_style);
}

float content_width(float window_width) {
    // For example, a window 1000 wide gives 1000 − 297 = 703, and a window 600 wide gives 303,
    // which is raised to the floor of 320.
    float width = window_width - 232.0f - 1.0f - 48.0f - 16.0f;
    // Written so that a width that is not a number also takes the floor.
    return width >= 320.0f ? width : 320.0f;
}

// Two columns once the content width reaches kTwoColumnWidth; below that, the grid stacks in one
// column.
bool two_columns(float window_width) { return content_width(window_width) >= kTwoColumnWidth; }

Element two_up_grid(float window_width, Element first, Element second) {
    std::vector<Element> items;
    items.push_back(std::move(first));
    items.push_back(std::move(second));
    return grid(two_columns(window_width) ? 2 : 1, std::move(items), 14);
}

Element two_up_grid(const App& app, Element first, Element second) {
    return two_up_grid(app.window_width, std::move(first), std::move(second));
}

// ---- Cards ------------------------------------------------------------------------------------

namespace {
ui::Padding card_padding(bool emphasized) { return emphasized ? ui::Padding{18, 20} : ui::Padding{16, 18}; }
}  // namespace

ui::Container card(Element content, bool emphasized) {
    return ui::container(std::move(content))
        .padding(card_padding(emphasized))
        .width(Length::fill())
        .style(card_style_fn(emphasized));
}

// Narrow windows stack the two cards in one column. Wide windows draw the contents in a row over a
// second row of empty cards filling the stack's height, so each card spans the height of the
// taller content.
Element responsive_page(const App& app, Element left, Element right, bool left_emphasized, bool right_emphasized) {
    if (!two_columns(app.window_width))
        return two_up_grid(app.window_width, card(std::move(left), left_emphasized),
                           card(std::move(right), right_emphasized));
    // Wide: the contents laid out bare, with two cards beneath them that take the height of the
    // taller content, so both cards end level.
    auto bare = [](Element content, bool emphasized) {
        return ui::container(std::move(content)).padding(card_padding(emphasized)).width(Length::fill_portion(1));
    };
    auto backdrop = [](bool emphasized) {
        return card(ui::space(), emphasized).width(Length::fill_portion(1)).height(Length::fill());
    };
    return ui::stack(ui::row(bare(std::move(left), left_emphasized), bare(std::move(right), right_emphasized))
                         .spacing(14)
                         .width(Length::fill()))
        .push_under(ui::row(backdrop(left_emphasized), backdrop(right_emphasized))
                        .spacing(14)
                        .width(Length::fill())
                        .height(Length::fill()));
}

// ---- Pick lists -------------------------------------------------------------------------------

namespace {

// Appends a labelled option for each value from start to end inclusive; a start above end appends
// nothing.
template <class Label>
void fold_labels(std::uint32_t start, std::uint32_t end, std::vector<PickOption>& out, Label label) {
    if (start > end) return;
    // Counting up to `end` inclusive by stepping from `start` would wrap at the largest value.
    for (std::uint32_t value = start;; ++value) {
        out.push_back(PickOption{label(value), value});
        if (value == end) break;
    }
}

}  // namespace

// Hours are written with two digits, so 7 gives "07:00" and 13 gives "13:00".
void fold_hour_labels(std::uint32_t start, std::uint32_t end, std::vector<PickOption>& out) {
    fold_labels(start, end, out, [](std::uint32_t hour) {
        std::string label(hour < 10 ? "0" : "");
        label += std::to_string(hour);
        label += ":00";
        return label;
    });
}

// Prefix lengths are written after a slash, so 24 gives "/24".
void fold_prefix_labels(std::uint32_t start, std::uint32_t end, std::vector<PickOption>& out) {
    fold_labels(start, end, out, [](std::uint32_t length) {
        std::string label("/");
        label += std::to_string(length);
        return label;
    });
}

// Returns the first option whose value equals the selection, or nullopt when nothing is selected
// or the value is not among the options.
std::optional<PickOption> current_option(const std::vector<PickOption>& options, std::optional<std::uint32_t> selected) {
    if (!selected) return std::nullopt;
    for (const auto& option : options)
        if (option.value == *selected) return option;
    return std::nullopt;
}

Element pick_list_field(std::vector<PickOption> options, std::optional<std::uint32_t> selected, bool enabled,
                        PickHandler on_select, std::string tip) {
    std::optional<PickOption> current = current_option(options, selected);
    // A disabled field shows the current label, or kNoChoice, as plain text in a panel, still with
    // the tooltip.
    if (!enabled) {
        std::string shown = current ? current->label : std::string(kNoChoice);
        return with_tooltip(ui::container(secondary(std::move(shown)))
                                .padding({7, 10})
                                .width(Length::fill())
                                .style(panel_style),
                            std::move(tip), TooltipPosition::Top);
    }
    // Options are told apart by position, so two with the same value stay distinct in the menu and
    // the first of them is the selection.
    std::vector<std::string> labels;
    labels.reserve(options.size());
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < options.size(); ++i) {
        labels.push_back(options[i].label);
        if (!index && current && options[i] == *current) index = i;
    }
    std::optional<std::string> shown;
    if (current) shown = current->label;
    // The handler keeps the options and maps the chosen position back to its option before calling
    // on_select.
    auto list = ui::PickList(std::move(labels), std::move(shown), index,
                             [options = std::move(options), on_select = std::move(on_select)](std::size_t i) {
                                 return ui::AnyMessage(on_select(options[i]));
                             })
                    .placeholder(kPickPlaceholder)
                    .padding({6, 10})
                    .text_size(14)
                    .width(Length::fill());
    return with_tooltip(std::move(list), std::move(tip), TooltipPosition::Top);
}

Element labeled_pick_list(std::string caption, std::vector<PickOption> options, std::optional<std::uint32_t> selected,
                          bool enabled, std::string tip, PickHandler on_select) {
    return ui::column(secondary(std::move(caption)),
                      pick_list_field(std::move(options), selected, enabled, std::move(on_select), std::move(tip)))
        .spacing(4)
        .width(Length::fill());
}

// ---- Layout helpers ---------------------------------------------------------------------------

Element grid(unsigned columns, std::vector<Element> items, float spacing) {
    // With fewer than two columns, the items are stacked. Otherwise they fill rows of columns
    // cells, left to right, each cell an equal share of the width, and a short last row is padded
    // with empty cells. For example, 3 items in 2 columns give a second row holding the third item
    // and one blank cell.
    if (columns < 2) {
        ui::Column column = ui::Column(std::move(items)).spacing(spacing);
        return std::move(column).width(Length::fill());
    }
    ui::Column rows = ui::Column().spacing(spacing).width(Length::fill());
    for (std::size_t first = 0; first < items.size(); first += columns) {
        ui::Row row = ui::Row().spacing(spacing).width(Length::fill()).align_y(ui::Alignment::Start);
        for (std::size_t i = first; i < first + columns; ++i) {
            Element cell = i < items.size() ? std::move(items[i]) : Element(ui::space());
            row.push(ui::container(std::move(cell)).width(Length::fill_portion(1)));
        }
        rows.push(std::move(row));
    }
    return rows;
}

Element divider() { return ui::horizontal_rule(1).style(divider_style); }

ui::Text section_caption(std::string text) {
    // Captions are drawn upper-case at size 11 in semibold.
    return ui::text(core_model::to_upper(text)).size(11).font(semibold_font()).style(caption_text_style);
}

Element section_header(std::string title, std::string description) {
    ui::Column column = ui::column(ui::text(std::move(title)).size(15).font(semibold_font())).spacing(2);
    // An empty description adds no line, leaving the header as just the title.
    if (!description.empty()) column.push(secondary(std::move(description)));
    return column;
}

}  // namespace zel_app
