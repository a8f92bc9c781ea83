// Undo History: the count, the entries newest first, Undo and Dismiss on the newest entry, and the
// civil UTC time of each entry.
#include <gtest/gtest.h>

#include "fake_backend.h"
#include "harness.h"
#include "screen.h"
#include "store_files.h"
#include "zel_app/app.h"
#include "zel_app/pages.h"
#include "zel_app/pages/history.h"

using namespace zel_app;
using zel_test::Screen;

namespace {

// Builds an entry in the field order UndoEntry takes: Unix seconds, setting id, description, value
// before, value after. Before and after default to On and Off, so callers that omit them get a
// plain toggle.
core_model::UndoEntry entry(std::uint64_t when, std::string id, std::string description, std::string before = "On",
                            std::string after = "Off") {
    return core_model::UndoEntry{when, std::move(id), std::move(description), std::move(before), std::move(after)};
}

// A snapshot with only the undo entries set. The last entry in the vector is the newest, and the
// page lists them newest first.
PageSnapshot journal(std::vector<core_model::UndoEntry> entries) {
    PageSnapshot data;
    data.undo_entries = std::move(entries);
    return data;
}

}  // namespace

// Each case is checked against the exact text. 2678400 is 31 × 86400, the first second of February
// 1970, and 951782400 is 59 days after 946684800, which lands on 29 February 2000.
TEST(HistoryPage, UtcTimesAcrossMonthYearAndLeapDayBoundaries) {
    struct Case {
        std::uint64_t seconds;
        const char* text;
    };
    // After the table, UINT64_MAX seconds is checked by its first 13 characters only. About 1.8e19
    // seconds over 31556952 seconds per average Gregorian year is 584554049253 years, and adding
    // 1970 gives 584554051223.
    for (Case c : {
             Case{0, "1970-01-01 00:00:00 UTC"},
             Case{59, "1970-01-01 00:00:59 UTC"},
             Case{2678399, "1970-01-31 23:59:59 UTC"},          // the last second of January
             Case{2678400, "1970-02-01 00:00:00 UTC"},
             Case{946684799, "1999-12-31 23:59:59 UTC"},         // across a year end
             Case{946684800, "2000-01-01 00:00:00 UTC"},
             Case{951782400, "2000-02-29 00:00:00 UTC"},         // leap day of a year divisible by 400
             Case{951868800, "2000-03-01 00:00:00 UTC"},
             Case{4107456000, "2100-02-28 00:00:00 UTC"},        // 2100 is not a leap year
             Case{4107542400, "2100-03-01 00:00:00 UTC"},
             Case{1709164800, "2024-02-29 00:00:00 UTC"},
             Case{1700000000, "2023-11-14 22:13:20 UTC"},
             Case{253402300799, "9999-12-31 23:59:59 UTC"},
             Case{253402300800, "10000-01-01 00:00:00 UTC"},     // the year simply grows a digit
         })
        EXPECT_EQ(undo_time_text(c.seconds), c.text) << c.seconds;
    // The largest timestamp still gives a date, not a wrapped one.
    EXPECT_EQ(undo_time_text(UINT64_MAX).substr(0, 13), "584554051223-");
}

// An empty journal disables both buttons and shows no Latest badge. One entry uses the singular
// count. With 200 entries, the badge appears only once, right after the newest entry's
// description.
TEST(HistoryPage, CountTitleAndEntriesNewestFirstWithOnlyTheNewestBadged) {
    App app;
    Screen s({863, 20000});
    s.show(change_journal_view(app, journal({})));
    EXPECT_TRUE(s.shows("No recorded changes"));
    EXPECT_TRUE(s.button("Undo latest")->disabled());
    EXPECT_TRUE(s.button("Dismiss latest")->disabled());
    EXPECT_FALSE(s.shows("Latest"));

    s.show(change_journal_view(app, journal({entry(0, "privacy.webcam", "Only one")})));
    EXPECT_TRUE(s.shows("1 recorded change"));

    std::vector<core_model::UndoEntry> entries;
    // Entries are one day apart and entry i is stored at position i, so Change 199 is the newest
    // and Change 0 the oldest.
    for (std::uint64_t i = 0; i < 200; ++i) entries.push_back(entry(i * 86400, "privacy.webcam", "Change " + std::to_string(i)));
    s.show(change_journal_view(app, journal(entries)));
    auto texts = s.texts();
    EXPECT_TRUE(s.shows("200 recorded changes"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Latest"), 1);
    // The whole page has only two buttons: Undo and Dismiss act on the newest entry, and no row
    // has a control of its own.
    EXPECT_EQ(zel_test::all_of<ui::Button>(s.ui().root()).size(), 2u);
    // Gives the position of the first text equal to t, or texts.size() when there is none, so the
    // last check proves Change 0 is drawn.
    auto at = [&](std::string_view t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
    EXPECT_LT(at("Change 199"), at("Latest"));
    EXPECT_LT(at("Latest"), at("Change 198"));
    EXPECT_LT(at("Change 198"), at("Change 0"));
    EXPECT_LT(at("Change 0"), static_cast<long>(texts.size()));
}

// Empty before and after values still draw a badge each, counted as exactly two empty texts, with
// the arrow between them.
TEST(HistoryPage, EmptyValuesStillShowBothBadgesAndTheArrow) {
    App app;
    Screen s({863, 600});
    s.show(change_journal_view(app, journal({entry(0, "devices.input", "Input", "", "")})));
    auto texts = s.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 2);
    EXPECT_TRUE(s.shows("→"));
}

// For each setting kind, Dismiss always sends the newest entry whole. Undo sends it only for kinds
// the page treats as undoable and is disabled otherwise. While the app is busy, both buttons are
// disabled.
TEST(HistoryPage, UndoAndDismissCarryTheNewestEntryAsShown) {
    struct Case {
        const char* setting_id;
        const char* before;
        bool undoable;
    };
    for (Case c : {Case{"privacy.webcam", "On", true}, Case{"startup.HKCU:OneDrive", "Off", true},
                   Case{"power.active", "guid-a", true}, Case{"personalize.wallpaper", "a.jpg", false},
                   Case{"apps.uninstall.x", "Installed", false}, Case{"devices.input", "On", false}}) {
        auto newest = entry(1'700'000'000, c.setting_id, "Newest", c.before, c.undoable ? "On" : "Removed");
        // A plan entry gets a second plan id as its after value, so before and after name two
        // plans.
        if (std::string(c.setting_id) == "power.active") newest.new_value = "guid-b";
        App app;
        Screen s({863, 800});
        // The newest entry goes last; the older entry ahead of it checks that both buttons pick
        // the last one.
        s.show(change_journal_view(app, journal({entry(5, "privacy.location", "Older"), newest})));
        auto undo = s.press("Undo latest");
        if (c.undoable) {
            ASSERT_EQ(undo.size(), 1u) << c.setting_id;
            EXPECT_EQ(undo[0], Message(Message::Request{BackendRequest::UndoLatest{newest}}));
        } else {
            EXPECT_TRUE(s.button("Undo latest")->disabled()) << c.setting_id;
        }
        auto dismiss = s.press("Dismiss latest");
        ASSERT_EQ(dismiss.size(), 1u) << c.setting_id;
        EXPECT_EQ(dismiss[0], Message(Message::Request{BackendRequest::DismissLatestUndo{newest}}));

        app.busy = true;
        s.show(change_journal_view(app, journal({newest})));
        EXPECT_TRUE(s.button("Undo latest")->disabled());
        EXPECT_TRUE(s.button("Dismiss latest")->disabled());
    }
}

// The disk holds shown and then later, so later is the newest. Dismiss for shown is refused with
// an error status, and the file reloads unchanged.
TEST(HistoryPage, ADismissOfAnEntryNoLongerNewestIsRefusedAndTheJournalKept) {
    // The page showed one journal; another window appended an entry before Dismiss was pressed.
    zel_test::Harness h(std::string("history.undo"));
    auto shown = entry(1'699'000'000, "privacy.webcam", "Shown");
    auto later = entry(1'699'000'100, "privacy.location", "Later");
    std::vector<core_model::UndoEntry> on_disk{shown, later};
    std::filesystem::create_directories(h.backend().undo_history_path().parent_path());
    zel_test::write_file(h.backend().undo_history_path(), core_model::undo_journal_json(on_disk));
    // send settles the returned task, so the backend's answer has reached update before the status
    // is read.
    h.send(Message::Request{BackendRequest::DismissLatestUndo{shown}});
    EXPECT_EQ(zel_test::status_text(*h.app), "History changed. Review the latest entry and try again.");
    EXPECT_TRUE(zel_test::status_is_error(*h.app));
    EXPECT_EQ(core_model::load_undo_journal(h.backend().undo_history_path()), on_disk);
}
