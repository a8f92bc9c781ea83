// Undo History: the journal of this program's changes, newest first, with Undo and Dismiss on the
// newest entry.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "zel_app/backend_ops.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages.h"
#include "zel_app/pages/history.h"

namespace zel_app {

// Renders the change journal: a header card with the entry count and Undo and Dismiss buttons for
// the newest entry, followed by one card per entry, newest first. undo_time_text turns Unix
// seconds into a UTC timestamp and recorded_changes_text words the count. Entries arrive oldest
// first, so the view walks the indexes backwards and marks the last element as Latest. Undo is
// offered only when parse_undo_entry accepts the newest entry, while Dismiss is offered for any
// newest entry, and both requests carry that entry.
std::string undo_time_text(std::uint64_t s) {
    // Days to a civil date on unsigned numbers (March-based years of 400-year eras).
    const std::uint64_t days = s / 86400;
    // The time of day comes straight from the seconds and does not depend on the date arithmetic.
    // For example, 86399 gives 23:59:59.
    const std::uint64_t hour = (s / 3600) % 24, minute = (s / 60) % 60, second = s % 60;
    // 146097 is the number of days in one 400-year Gregorian era. Tracing s = 0 gives z = 719468,
    // era 4, and day of era 135080.
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t doe = z - era * 146097;
    // For s = 0 this gives (135080 - 92 + 3 - 0) / 365 = 369 years into the era.
    const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // For s = 0 the day of year is 306, which gives mp = 1532 / 153 = 10 and day 306 - 306 + 1 =
    // 1.
    const std::uint64_t mp = (5 * doy + 2) / 153;
    const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
    // Years here start in March, so mp 0 is March and mp 10 and 11 are January and February. For s
    // = 0, mp 10 becomes month 1.
    const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year, so s = 0 gives 369 + 1600 + 1 = 1970,
    // which prints as 1970-01-01 00:00:00 UTC.
    const std::uint64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04" PRIu64 "-%02" PRIu64 "-%02" PRIu64 " %02" PRIu64 ":%02" PRIu64
                                         ":%02" PRIu64 " UTC",
                  year, month, day, hour, minute, second);
    return buffer;
}

std::string recorded_changes_text(std::size_t count) {
    // Zero and one get their own wording, and everything else is numeric plural, for example "3
    // recorded changes".
    if (count == 0) return "No recorded changes";
    if (count == 1) return "1 recorded change";
    return std::to_string(count) + " recorded changes";
}

namespace {

ui::Element entry_card(const core_model::UndoEntry& entry, bool newest) {
    ui::Row title = ui::row().spacing(8).align_y(ui::Alignment::Center);
    title.push(ui::text(entry.description).font(semibold_font()).width(ui::Length::fill()));
    if (newest) title.push(status_badge("Latest", Tone::Accent));
    title.push(body_text(undo_time_text(entry.timestamp_unix)));
    // The change reads left to right: the old value in a neutral badge, an arrow, then the
    // recorded value in a success badge.
    ui::Element values = ui::row(status_badge(entry.previous_value, Tone::Neutral), ui::text("→"),
                                 status_badge(entry.new_value, Tone::Success))
                             .spacing(6)
                             .align_y(ui::Alignment::Center);
    return section_card(
        ui::column(std::move(title), with_tooltip(std::move(values), "Previous and recorded values for this change.",
                                                  TooltipPosition::Top))
            .spacing(6));
}

}  // namespace

ui::Element change_journal_view(const App& app, const PageSnapshot& data) {
    const auto& entries = data.undo_entries;  // oldest first
    std::optional<Message> undo, dismiss;
    if (!entries.empty()) {
        const core_model::UndoEntry& newest = entries.back();
        // A newest entry that parse_undo_entry rejects leaves Undo without a message, but it can
        // still be dismissed.
        if (parse_undo_entry(newest)) undo = request_message(app, BackendRequest::UndoLatest{newest});
        // The entry goes with the request, so a journal changed meanwhile is not trimmed blindly.
        dismiss = request_message(app, BackendRequest::DismissLatestUndo{newest});
    }
    ui::Element header = card(
        ui::row(ui::column(section_caption("Change journal"),
                           ui::text(recorded_changes_text(entries.size())).size(19).line_height(1.3f).font(semibold_font()),
                           body_text("Newest first. Undo restores the previous value of the latest entry."))
                    .spacing(3)
                    .width(ui::Length::fill()),
                with_tooltip(action_button("Undo latest", std::move(undo)),
                             "Restore the previous setting for the latest reversible entry, then remove that entry.",
                             TooltipPosition::Top),
                with_tooltip(action_button("Dismiss latest", std::move(dismiss)),
                             "Remove the most recent record from this list. The Windows setting stays as it is.",
                             TooltipPosition::Top))
            .spacing(10)
            .align_y(ui::Alignment::Center),
        true);
    ui::Column page = ui::column(std::move(header)).spacing(14);
    // The unsigned countdown tests i before decrementing, so i runs from size - 1 down to 0
    // without wrapping, and an empty journal runs no iterations. Only index size - 1 is marked
    // Latest.
    for (std::size_t i = entries.size(); i-- > 0;) page.push(entry_card(entries[i], i + 1 == entries.size()));
    return page;
}

}  // namespace zel_app
