// The Scheduled tasks tab of Firewall & Admin: the filtered, paged task list with Run now and
// Enable / Disable through the helper.
#include "core_model/text.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/filters.h"
#include "zel_app/kit/gating.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/pages/firewall.h"
#include "zel_app/styles.h"

namespace zel_app {

namespace {

using ui::Length;
using C = core_model::AdminCommand;

// Renders the scheduled-tasks tab: tasks are filtered by the current chip and search query, split
// into pages, and shown one card each, with Run now and Enable / Disable buttons that send
// elevated commands. task_filter judges one task and collect_matching_tasks gathers pointers to
// the matches in input order. scheduled_tasks_view then renders only the current page range from
// page_window. Those pointers refer into data.scheduled_tasks, so they are only valid while that
// vector is unchanged. The chip and query come from App state that the list toolbar also drives.
ui::Element tip_above(ui::Element content, std::string tip) {
    return with_tooltip(std::move(content), std::move(tip), TooltipPosition::Top);
}

// Empty last-run or next-run strings show as an em dash, so the line never reads "Last run  · Next
// run".
std::string or_dash(const std::string& text) { return text.empty() ? std::string("—") : text; }

ui::Element task_card(const App& app, const win_api::ScheduledTask& task) {
    std::optional<Message> run;
    // Run now gets a message only for enabled tasks; for disabled ones the button has none.
    if (task.enabled) run = request_message(app, BackendRequest::Elevated{C::RunScheduledTask{task.task_path}});
    // The request carries the negated flag: an enabled task sends SetScheduledTaskEnabled with
    // false and is labelled Disable with the danger style, and a disabled task sends true.
    std::optional<Message> flip =
        request_message(app, BackendRequest::Elevated{C::SetScheduledTaskEnabled{task.task_path, !task.enabled}});
    auto toggle = action_button(task.enabled ? "Disable [Admin]" : "Enable [Admin]", std::move(flip))
                      .style(task.enabled ? danger_ghost_button_style : ghost_button_style);

    ui::Row first = ui::row(ui::text(task.name).font(semibold_font()).width(Length::fill()),
                            tip_above(status_badge(task.state, status_tone(task.state)),
                                      "Current state reported by Windows Task Scheduler."))
                        .spacing(8)
                        .align_y(ui::Alignment::Center);
    // The System badge appears only for tasks flagged as Windows tasks, between the state badge
    // and the actions.
    if (task.is_windows_task)
        first.push(tip_above(status_badge("System", Tone::Neutral), "Windows identifies this as a system task."));
    first.push(tip_above(action_button("Run now [Admin]", std::move(run)),
                         "Start this enabled task immediately. Requires administrator approval."));
    first.push(tip_above(std::move(toggle),
                         "Change whether Task Scheduler can launch this task on its triggers. Windows requires "
                         "administrator approval."));
    return section_card(ui::column(std::move(first), body_text(task.task_path).ellipsis(),
                                   body_text("Last run " + or_dash(task.last_run) + " · Next run " + or_dash(task.next_run)))
                            .spacing(3));
}

}  // namespace

bool task_filter(const App& app, std::string_view lowered_query, const win_api::ScheduledTask& task) {
    // "All" passes every task. "Disabled" tests the enabled flag rather than the state text. Any
    // other chip, such as "Ready" or "Running", is compared with the state case-insensitively, so
    // the chip "Running" passes a task whose state is "running".
    bool chip = app.list_filter == "All" || (app.list_filter == "Disabled" ? !task.enabled
                                                                            : core_model::eq_ignore_ascii_case(app.list_filter, task.state));
    if (!chip) return false;
    // After the chip passes, the query has to match the name, the task path or the author.
    return matches_query(lowered_query, task.name) || matches_query(lowered_query, task.task_path) ||
           matches_query(lowered_query, task.author);
}

// The result holds pointers into tasks, in the same order, so it must not outlive or survive a
// change to that vector.
std::vector<const win_api::ScheduledTask*> collect_matching_tasks(const std::vector<win_api::ScheduledTask>& tasks,
                                                                  const App& app, std::string_view lowered_query) {
    std::vector<const win_api::ScheduledTask*> out;
    for (const auto& task : tasks)
        if (task_filter(app, lowered_query, task)) out.push_back(&task);
    return out;
}

ui::Element scheduled_tasks_view(const App& app, const PageSnapshot& data) {
    std::vector<const win_api::ScheduledTask*> matches = collect_matching_tasks(data.scheduled_tasks, app, lowered_list_query(app));
    // Paging works on the match count, not the full list, so the page range and the page total
    // reflect the current filter.
    PageWindow window = page_window(matches.size(), app.list_page);
    ui::Column page = ui::column(list_toolbar(app, "Search tasks", {"All", "Ready", "Running", "Disabled"}),
                                 paged_list_head(matches.size(), window.page, window.pages))
                          .spacing(8);
    // Only the half-open range from begin to end of the current page is rendered, while the head
    // and the pager report the total match count.
    for (std::size_t i = window.begin; i < window.end; ++i) page.push(task_card(app, *matches[i]));
    page.push(pager_row(matches.size(), window.page, window.pages));
    return page;
}

}  // namespace zel_app
