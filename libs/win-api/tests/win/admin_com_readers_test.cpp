// The COM readers (Windows Update, Task Scheduler, firewall) against whatever the system offers.
// Wine 8 creates all three services but leaves the calls that list things unimplemented, so there
// the readers must end with a Windows error text and leave the thread's COM state as they found it.
#include <windows.h>
#include <objbase.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "win_api/firewall.h"
#include "win_api/scheduled_tasks.h"
#include "win_api/windows_update.h"
#include "text_shapes.h"

namespace {

using win_test::is_windows_error_text;

template <class F>
void on_fresh_thread(F f) {
    std::thread(f).join();
}

// Each reader reduced to "error text or nothing" so one table can drive them all.
struct Reader {
    const char* name;
    std::function<std::optional<std::string>()> run;
};

template <class R>
std::optional<std::string> error_of(const R& result) {
    if (result) return std::nullopt;
    return result.error();
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all{
        {"read_update_history", [] { return error_of(win_api::read_update_history()); }},
        {"search_windows_updates", [] { return error_of(win_api::search_windows_updates()); }},
        {"list_scheduled_tasks", [] { return error_of(win_api::list_scheduled_tasks()); }},
        {"list_firewall_rules", [] { return error_of(win_api::list_firewall_rules()); }},
        {"read_firewall_profiles", [] { return error_of(win_api::read_firewall_profiles()); }},
    };
    return all;
}

TEST(ComReaders, FailuresAreWindowsErrorTextsAndComIsUndoneOnFreshThread) {
    for (const auto& reader : readers()) {
        on_fresh_thread([&] {
            auto error = reader.run();
            if (error) {
                EXPECT_TRUE(is_windows_error_text(*error)) << reader.name << ": " << *error;
            }
            // The reader's own initialisation was undone on its way out, failure included.
            HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            EXPECT_EQ(hr, S_OK) << reader.name;
            if (SUCCEEDED(hr)) CoUninitialize();
        });
    }
}

TEST(ComReaders, AcceptAThreadAlreadyInASingleThreadedApartmentAndLeaveIt) {
    for (const auto& reader : readers()) {
        on_fresh_thread([&] {
            ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
            auto error = reader.run();
            if (error) {
                EXPECT_TRUE(is_windows_error_text(*error)) << reader.name << ": " << *error;
                EXPECT_THAT(*error, ::testing::Not(::testing::HasSubstr("0x80010106"))) << reader.name;
            }
            // Still the caller's apartment: initialising it again only counts up.
            HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            EXPECT_EQ(hr, S_FALSE) << reader.name;
            if (SUCCEEDED(hr)) CoUninitialize();
            CoUninitialize();
        });
    }
}

TEST(FirewallProfiles, AllThreeInOrderWhenReadable) {
    auto profiles = win_api::read_firewall_profiles();
    if (!profiles) GTEST_SKIP() << "firewall profiles not readable here: " << profiles.error();
    ASSERT_EQ(profiles->size(), 3u);
    EXPECT_EQ((*profiles)[0].key, "domain");
    EXPECT_EQ((*profiles)[1].key, "private");
    EXPECT_EQ((*profiles)[2].key, "public");
}

TEST(ScheduledTasks, ListedSortedWithWordsAndDatesWhenReadable) {
    auto tasks = win_api::list_scheduled_tasks();
    if (!tasks) GTEST_SKIP() << "tasks not listable here: " << tasks.error();
    for (const auto& t : *tasks) {
        EXPECT_THAT(t.task_path, ::testing::StartsWith("\\"));
        EXPECT_THAT(t.state, ::testing::AnyOf("Disabled", "Queued", "Ready", "Running", "Unknown"));
        EXPECT_TRUE(t.last_run == "Never" || win_test::is_date_text(t.last_run)) << t.last_run;
        EXPECT_TRUE(t.next_run == "Never" || win_test::is_date_text(t.next_run)) << t.next_run;
    }
    auto sorted = *tasks;
    win_api::sort_scheduled_tasks(sorted);
    EXPECT_EQ(sorted, *tasks);
}

}  // namespace
