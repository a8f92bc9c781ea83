/*
 * Checks the text and ordering helpers for scheduled tasks: state numbers to words, whether a path
 * lies in the Windows-owned folder, how run times are shown, and how a task list is sorted.
 */
#include "win_api/scheduled_tasks.h"

#include <gtest/gtest.h>

namespace {

using win_api::ScheduledTask;

TEST(ScheduledTasks, StateWords) {
    struct Case {
        std::int32_t state;
        const char* want;
    } cases[] = {{0, "Unknown"}, {1, "Disabled"}, {2, "Queued"}, {3, "Ready"}, {4, "Running"}, {5, "Unknown"}, {-1, "Unknown"}};
    // Only 1 to 4 have words; 0, 5 and -1 all fall back to Unknown.
    for (const auto& c : cases) EXPECT_EQ(win_api::task_state_word(c.state), c.want) << c.state;
}

TEST(ScheduledTasks, WindowsOwnedPrefixEndsWithBackslash) {
    struct Case {
        const char* path;
        bool want;
    } cases[] = {
        {"\\Microsoft\\Windows\\Sample\\Task", true}, {"\\MICROSOFT\\WINDOWS\\SAMPLE\\TASK", true},
        {"\\Microsoft\\Windows\\", true},             {"\\Microsoft\\WindowsApps\\Sample", false},
        {"\\Microsoft\\Sample", false},               {"\\Microsoft\\Windows", false},
        {"Microsoft\\Windows\\Task", false},          {"", false},
    };
    // The prefix match ignores case and needs the backslash after Windows. A sibling folder whose
    // name only starts the same way fails, as does the folder without its trailing backslash or a
    // path missing the leading backslash.
    for (const auto& c : cases) EXPECT_EQ(win_api::is_windows_task_path(c.path), c.want) << c.path;
}

TEST(ScheduledTasks, RunTimesNeverWhenUnreadOrNeverRun) {
    EXPECT_EQ(win_api::task_run_text(std::nullopt), "Never");
    // That exact timestamp reads as Never, like an unread time; one second earlier is shown as it
    // is.
    EXPECT_EQ(win_api::task_run_text(std::string("1999-11-30 00:00:00")), "Never");
    EXPECT_EQ(win_api::task_run_text(std::string("1999-11-29 23:59:59")), "1999-11-29 23:59:59");
    EXPECT_EQ(win_api::task_run_text(std::string("2025-03-07 09:05:00")), "2025-03-07 09:05:00");
}

std::vector<std::string> paths_after_sort(std::vector<std::string> paths) {
    std::vector<ScheduledTask> tasks;
    // Each task is named after its input index, so the output shows which entry ended up where.
    for (std::size_t i = 0; i < paths.size(); ++i) tasks.push_back({paths[i], std::to_string(i), "", "", "", "", false, false});
    win_api::sort_scheduled_tasks(tasks);
    std::vector<std::string> out;
    for (const auto& t : tasks) out.push_back(t.task_path + "#" + t.name);
    return out;
}

TEST(ScheduledTasks, SortedByLowerCasedPathKeepingWalkOrderOfEqualKeys) {
    using V = std::vector<std::string>;
    // \B after \a (a plain byte comparison would put \B first).
    EXPECT_EQ(paths_after_sort({"\\B", "\\a"}), (V{"\\a#1", "\\B#0"}));
    // Case-only twins stay in walk order, both ways round.
    EXPECT_EQ(paths_after_sort({"\\abc", "\\z", "\\ABC"}), (V{"\\abc#0", "\\ABC#2", "\\z#1"}));
    // Here the upper-case twin comes first in the input and stays first, so equal keys keep their
    // input order whatever their letter case.
    EXPECT_EQ(paths_after_sort({"\\ABC", "\\abc"}), (V{"\\ABC#0", "\\abc#1"}));
    // Full Unicode lower case, compared as UTF-8 bytes: \u00C9 lowers to \u00E9, which sorts after "z".
    EXPECT_EQ(paths_after_sort({"\\\xC3\x89t\xC3\xA9", "\\zeta"}), (V{"\\zeta#1", "\\\xC3\x89t\xC3\xA9#0"}));
    EXPECT_EQ(paths_after_sort({}), V{});
}

}  // namespace
