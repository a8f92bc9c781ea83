// The Overview page on the element tree: Specs & Drives, Storage Cleanup with the disk usage view,
// and Environment & Credentials, each control's message or its disabled state.
#include <gtest/gtest.h>

#include <memory>

#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "core_model/shared_rules.h"
#include "zel_app/app.h"
#include "zel_app/kit/lists.h"
#include "zel_app/kit/rows.h"
#include "zel_app/overview_page.h"
#include "zel_app/pages.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

using namespace zel_app;
using zel_test::Screen;

namespace {

using Messages = std::vector<Message>;

// The numbers give known texts. 12288 of 16384 MB is 75%, or "12.0 / 16.0 GB". 90061 s is 86400 +
// 3600 + 60 + 1, which reads "1d 1h 1m". Build 26100 is at least 22000, so the product reads as
// Windows 11.
win_api::SystemInfo sample_info() {
    win_api::SystemInfo info;
    info.computer_name = "DESKTOP-1";
    info.user_name = "sam";
    info.processor_name = "Example CPU";
    info.product_name = "Windows 10 Pro";
    info.display_version = "24H2";
    info.build = 26100;
    info.ubr = 100;
    info.total_memory_mb = 16384;
    info.used_memory_mb = 12288;
    info.uptime_seconds = 90061;
    info.logical_processors = 8;
    info.ucpd_state = 1;
    info.tamper_protection = 0;
    return info;
}

// C: has 100.0 GB in total and 20.0 GB free, so 80.0 used. E: carries zeros and the trailing flag
// the disk usage test treats as removable.
PageSnapshot specs_data() {
    PageSnapshot data;
    data.system_info = sample_info();
    data.drives = {win_api::DriveInfo{"C:\\", "System", "NTFS", 100.0, 20.0},
                   win_api::DriveInfo{"E:\\", "Stick", "exFAT", 0.0, 0.0, true}};
    return data;
}

// An 8000 px tall screen lays out the whole tab, so nothing is cut off and every text can be
// found.
std::unique_ptr<Screen> show(ui::Element root, float width = 1160) {
    auto s = std::make_unique<Screen>(ui::Size{width, 8000});
    s->show(std::move(root));
    return s;
}

// A missing button both fails the expectation and counts as disabled, so a missing button never
// passes as enabled.
bool disabled(Screen& s, std::string_view label) {
    ui::Button* b = s.button(label);
    EXPECT_NE(b, nullptr) << label;
    return !b || b->disabled();
}

// The wrappers build the messages these tests compare: a plain request, a confirmation prompt
// holding a request, and an admin command sent elevated.
Message request(BackendRequest r) { return Message(Message::Request{std::move(r)}); }
Message confirm(std::string prompt, BackendRequest r) {
    return Message(Message::RequestConfirmation{std::move(prompt), std::move(r)});
}
BackendRequest elevated(core_model::AdminCommand::Variant c) {
    return BackendRequest::Elevated{core_model::AdminCommand{std::move(c)}};
}

}  // namespace

// ---- Frame and Specs & Drives ------------------------------------------------------------------

TEST(OverviewPage, TabBarAndPlaceholders) {
    // Covers the tab bar and the placeholders each Overview tab draws while loading or without
    // data.
    App app;
    auto s = show(overview_view(app, nullptr));
    EXPECT_TRUE(s->shows(kSettingsUnavailable));
    EXPECT_EQ(s->press("Environment & Credentials"),
              Messages{Message(Message::OverviewTabSelected{OverviewTab::EnvironmentCredentials})});
    // section_load_key depends on the current tab, so after switching to Storage Cleanup the key
    // is computed again before a load is counted.
    app.loads_in_flight[section_load_key(app, Section::Overview)] = 1;
    s = show(overview_view(app, nullptr));
    EXPECT_TRUE(s->shows(kReadingSettings));
    // Storage Cleanup draws its own placeholder and still offers the disk usage view.
    app.overview_tab = OverviewTab::StorageCleanup;
    app.loads_in_flight[section_load_key(app, Section::Overview)] = 1;
    s = show(overview_view(app, nullptr));
    EXPECT_TRUE(s->shows("Reading Windows storage settings…"));
    // The disk usage view is drawn even without storage data.
    EXPECT_TRUE(s->shows("Disk usage & safe cleanup"));
    app.loads_in_flight.clear();
    s = show(overview_view(app, nullptr));
    // With no load counted, the cleanup tab shows its own unavailable sentence.
    EXPECT_TRUE(s->shows("Storage cleanup information unavailable."));
}

// Covers the product name, the uptime text, and the summary texts drawn for the sample system.
TEST(OverviewPage, SummaryTexts) {
    struct Case {
        std::string product;
        std::uint32_t build;
        std::string shown;
    };
    // From build 22000 on, the first "Windows 10" reads "Windows 11"; 21999 keeps it. Only the
    // first occurrence changes, so "Windows 10 Windows 10" becomes "Windows 11 Windows 10".
    for (const Case& c : {Case{"Windows 10 Pro", 21999, "Windows 10 Pro"}, Case{"Windows 10 Pro", 22000, "Windows 11 Pro"},
                          Case{"Windows 10 Windows 10", 22631, "Windows 11 Windows 10"}}) {
        win_api::SystemInfo info;
        info.product_name = c.product;
        info.build = c.build;
        EXPECT_EQ(overview_product_name(info), c.shown);
    }
    EXPECT_EQ(uptime_text(90061), "1d 1h 1m");
    // Uptime is rounded down to whole minutes: 59 s reads "0d 0h 0m".
    EXPECT_EQ(uptime_text(59), "0d 0h 0m");

    App app;
    PageSnapshot data = specs_data();
    auto s = show(specs_drives_tab(app, data));
    // Among them, E: with zero size reads "0.0 of 0.0 GB used" rather than failing.
    for (const char* text : {"DESKTOP-1", "Windows 11 Pro · 24H2 · Build 26100.100", "1d 1h 1m", "Signed in as sam",
                             "UCPD · Active", "Tamper Protection · Inactive", "8 logical processors", "12.0 / 16.0 GB",
                             "75% in use", "80.0 of 100.0 GB used", "20.0 GB free", "0.0 of 0.0 GB used"})
        EXPECT_TRUE(s->shows(text)) << text;
}

// Covers the memory percentage and the UCPD and Tamper Protection badges for unusual values.
TEST(OverviewPage, MemoryPercentAndBadges) {
    struct Case {
        std::uint64_t used, total;
        float percent;
    };
    // A total of 0 gives 0 rather than dividing by zero, and use above the total is capped at 100:
    // 2000 of 1000 gives 100.
    for (Case c : {Case{0, 0, 0}, Case{12288, 16384, 75}, Case{900, 1000, 90}, Case{2000, 1000, 100}}) {
        win_api::SystemInfo info;
        info.used_memory_mb = c.used;
        info.total_memory_mb = c.total;
        EXPECT_FLOAT_EQ(memory_percent(info), c.percent) << c.used << "/" << c.total;
    }
    App app;
    PageSnapshot data = specs_data();
    data.system_info->ucpd_state = 7;  // unknown values read as active
    // A tamper value of 2 reads as unavailable rather than active.
    data.system_info->tamper_protection = 2;
    auto s = show(specs_drives_tab(app, data));
    EXPECT_TRUE(s->shows("UCPD · Active"));
    EXPECT_TRUE(s->shows("Tamper Protection · Unavailable"));
}

// Covers how many drive and storage cards fit in a row for a given window width and card width.
TEST(OverviewPage, DriveGridColumns) {
    struct Case {
        float window;
        unsigned columns;
    };
    // With 274-wide cards, two fit from about 840 and one fits at 830. Two is the cap even at
    // 2400.
    for (Case c : {Case{840, 2}, Case{830, 1}, Case{2400, 2}, Case{400, 1}}) {
        App app;
        app.window_width = c.window;
        EXPECT_EQ(overview_grid_columns(app, 274), c.columns) << c.window;
    }
    // Storage Cleanup's cards are wider: 871 still gives two, 870 one.
    for (Case c : {Case{1160, 2}, Case{871, 2}, Case{870, 1}}) {
        App app;
        app.window_width = c.window;
        EXPECT_EQ(overview_grid_columns(app, 294), c.columns) << c.window;
    }
}

// Covers the quick action buttons, the tab with no summary or drives, and the tab while busy.
TEST(OverviewPage, QuickActionsAndMissingSummary) {
    App app;
    PageSnapshot data = specs_data();
    data.system_info->apps_light = true;
    auto s = show(specs_drives_tab(app, data));
    // apps_light is true, so the toggle sends AppTheme false.
    EXPECT_EQ(s->press("Toggle dark mode"),
              Messages{request(BackendRequest::SetPersonalizationOption{PersonalizeToggle::AppTheme, false})});
    EXPECT_EQ(s->press("Flush DNS [Admin]"), Messages{request(elevated(core_model::AdminCommand::FlushDnsCache{}))});
    EXPECT_EQ(s->press("Storage Cleanup"), Messages{Message(Message::OverviewTabSelected{OverviewTab::StorageCleanup})});
    // The Windows links are only checked to send one message each.
    EXPECT_EQ(s->press("Windows Security ↗").size(), 1u);
    EXPECT_EQ(s->press("Default Apps ↗").size(), 1u);

    // Without a summary, the theme toggle has no state to flip and is disabled. Flush DNS needs
    // none and stays enabled.
    data.system_info.reset();
    data.drives.clear();
    s = show(specs_drives_tab(app, data));
    EXPECT_TRUE(disabled(*s, "Toggle dark mode"));
    EXPECT_FALSE(disabled(*s, "Flush DNS [Admin]"));
    EXPECT_TRUE(s->shows("No storage drives reported."));
    EXPECT_TRUE(s->shows("Computer name unavailable."));
    // Without a summary, the "This PC" card is not drawn.
    EXPECT_FALSE(s->shows("This PC"));

    app.busy = true;
    s = show(specs_drives_tab(app, specs_data()));
    for (const char* label : {"Toggle dark mode", "Flush DNS [Admin]", "Windows Security ↗", "Save name [Admin]"})
        EXPECT_TRUE(disabled(*s, label)) << label;
    // Switching to the Storage Cleanup tab is navigation, so busy leaves it enabled.
    EXPECT_FALSE(disabled(*s, "Storage Cleanup"));
}

// Covers when rename_computer_message yields a command, and what name that command carries.
TEST(OverviewPage, RenameButtonFollowsTheValidator) {
    struct Case {
        std::optional<std::string> draft;
        bool enabled;
    };
    // Refused drafts include: no draft, the PC's own name in any case or padding, a hyphen at
    // either end, 16 characters, a space, empty, and digits only. Padding alone is allowed and is
    // trimmed away.
    const Case cases[] = {
        {std::nullopt, false}, {"desktop-1", false}, {"  DESKTOP-1 ", false}, {"NEW-PC", true},  {" NEW-PC ", true},
        {"-NEWPC", false},     {"NEWPC-", false},    {"ABCDEFGHIJKLMNOP", false},            {"NEW PC", false},
        {"", false},
        {"12345", false},  // Windows refuses a name of digits only
    };
    for (const Case& c : cases) {
        App app;
        app.computer_name_draft = c.draft;
        auto message = rename_computer_message(app, sample_info());
        EXPECT_EQ(message.has_value(), c.enabled) << c.draft.value_or("<none>");
        if (c.enabled) {
            // The command always carries the trimmed name.
            EXPECT_EQ(*message, request(elevated(core_model::AdminCommand::RenameComputer{"NEW-PC"})));
        }
    }
    App app;
    app.computer_name_draft = "NEW-PC";
    auto s = show(specs_drives_tab(app, specs_data()));
    EXPECT_EQ(s->press("Save name [Admin]"), Messages{request(elevated(core_model::AdminCommand::RenameComputer{"NEW-PC"}))});
    app.busy = true;
    // Busy withholds the command even for a valid draft.
    EXPECT_FALSE(rename_computer_message(app, sample_info()));
}

namespace {

// One draft typed into a form and what the form then shows: the rules' sentence, or none.
struct TypedCase {
    std::vector<Message> typing;
    std::optional<std::string> sentence;
    bool enabled;  // the form's button
};

// Types each draft through the update and checks the drawn window: the button's state and exactly
// the expected sentence painted. The last draft, accepted, is then sent and reaches the helper.
void expect_typed_refusals(zel_test::Harness& h, const std::vector<TypedCase>& cases, std::string_view button,
                           std::string_view command) {
    // Every case's sentence goes into one list, so count_any also catches a sentence left over
    // from an earlier case.
    std::vector<std::string> sentences;
    for (const TypedCase& c : cases)
        if (c.sentence) sentences.push_back(*c.sentence);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        for (const Message& m : cases[i].typing) h.send(m);
        auto s = show(app_view(*h.app), h.app->window_width);
        EXPECT_EQ(disabled(*s, button), !cases[i].enabled);
        EXPECT_EQ(zel_test::count_any(*s, sentences), cases[i].sentence ? 1u : 0u);
        if (cases[i].sentence) {
            EXPECT_TRUE(s->shows(*cases[i].sentence));
        }
    }
    // The last case must be accepted. Its button's message is sent, and the fake backend must log
    // exactly one admin call naming the command.
    ASSERT_TRUE(cases.back().enabled);
    auto sent = show(app_view(*h.app), h.app->window_width)->press(button);
    ASSERT_EQ(sent.size(), 1u);
    h.send(sent[0]);
    EXPECT_EQ(h.backend().count("bridge_run_admin_command " + std::string(command)), 1u);
}

}  // namespace

// Typed through the update, a name the rules refuse disables "Save name [Admin]" with their sentence
// under the field; an emptied field, or the PC's own name in any letter case, only disables it.
TEST(OverviewPage, RefusedRenameSaysWhyUnderTheField) {
    // A harness on the "overview.system" route.
    zel_test::Harness h(std::string("overview.system"));
    // One sentence covers wrong characters, hyphens at either end and too many characters.
    const std::string letters = "PC name must be 1..=15 ASCII letters, digits, or hyphens";
    auto typed = [](std::string name) { return std::vector<Message>{Message::ComputerNameChanged{std::move(name)}}; };
    // Cases follow the test's comment. " desk-1 " is expected to read as the PC's own name once
    // trimmed and compared in any case, so it only disables Save.
    expect_typed_refusals(h,
                          {
                              {typed("12345"), "PC name cannot be only digits", false},
                              {typed("NEW_PC"), letters, false},
                              {typed("-NEWPC"), letters, false},
                              {typed("ABCDEFGHIJKLMNOP"), letters, false},
                              {typed(""), std::nullopt, false},
                              {typed("   "), std::nullopt, false},
                              {typed(" desk-1 "), std::nullopt, false},
                              {typed("NEW-PC"), std::nullopt, true},
                          },
                          "Save name [Admin]", "RenameComputer");
}

// ---- Storage Cleanup ---------------------------------------------------------------------------

namespace {

// A storage summary whose figures the tests read back as text. The last field is the temporary
// folder that the disk usage view offers as "User Temp".
PageSnapshot storage_data() {
    PageSnapshot data;
    data.storage_summary = win_api::StorageSummary{20480, 10, 5, 0, 1, true, "C:\\Users\\sam\\AppData\\Local\\Temp\\"};
    return data;
}

}  // namespace

// Covers the reclaimable size text, the cleanup figures and actions, and which controls busy
// disables.
TEST(StorageCleanupTab, FiguresAndActions) {
    // Below 1024 MB the size stays in MB. From 1024 it is shown in GB with one decimal: 1536 MB
    // reads "1.5 GB".
    for (auto [mb, text] : {std::pair<std::uint64_t, const char*>{1023, "1023 MB"}, {1024, "1.0 GB"}, {1536, "1.5 GB"}})
        EXPECT_EQ(reclaimable_text(mb), text);
    App app;
    app.overview_tab = OverviewTab::StorageCleanup;
    PageSnapshot data = storage_data();
    auto s = show(storage_cleanup_tab(app, &data));
    for (const char* text : {"20.0 GB", "20480 MB", "10 MB", "0 items", "Windows manages this cache automatically."})
        EXPECT_TRUE(s->shows(text)) << text;
    EXPECT_EQ(s->press("Clean User Temp"), Messages{request(BackendRequest::CleanUserTemp{})});
    EXPECT_EQ(s->press("Clean Windows Temp [Admin]"),
              Messages{request(elevated(core_model::AdminCommand::CleanWindowsTemp{}))});
    // The Recycle Bin is emptied only after a confirmation whose prompt states the item count.
    EXPECT_EQ(s->press("Empty Recycle Bin"),
              Messages{confirm("Permanently delete 0 items from the Recycle Bin?", BackendRequest::EmptyRecycleBin{})});
    auto togglers = zel_test::all_of<ui::Toggler>(s->ui().root());
    ASSERT_EQ(togglers.size(), 1u);

    app.busy = true;
    s = show(storage_cleanup_tab(app, &data));
    for (const char* label : {"Clean User Temp", "Clean Windows Temp [Admin]", "Empty Recycle Bin"})
        EXPECT_TRUE(disabled(*s, label)) << label;
    // The disk usage view keeps its own rules: not the busy flag.
    EXPECT_FALSE(disabled(*s, "Open Recycle Bin ↗"));
}

// Covers the Storage Sense switch clicked while idle and while busy.
TEST(StorageCleanupTab, StorageSenseSwitchSendsOnlyWhileTheSectionCanAct) {
    PageSnapshot data = storage_data();
    for (bool busy : {false, true}) {
        App app;
        app.busy = busy;
        auto s = show(storage_cleanup_tab(app, &data));
        auto togglers = zel_test::all_of<ui::Toggler>(s->ui().root());
        ASSERT_EQ(togglers.size(), 1u);
        // A real click at the switch's centre: move, press and release. Only payloads that are app
        // Messages are kept.
        ui::Point c = togglers[0]->bounds().center();
        std::vector<ui::AnyMessage> sent;
        s->ui().handle_event(ui::mouse::Moved{c}, ui::TimePoint{}, sent);
        s->ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, ui::TimePoint{}, sent);
        s->ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, ui::TimePoint{}, sent);
        std::vector<Message> got;
        for (auto& any : sent)
            if (auto* m = any.get<Message>()) got.push_back(*m);
        Messages expected;
        // When idle the switch sends the new state; when busy the same click sends nothing.
        if (!busy) expected.push_back(request(BackendRequest::SetStorageSense{false}));
        EXPECT_EQ(got, expected);
    }
}

// ---- Disk usage view ---------------------------------------------------------------------------

namespace {

// Paths use the extended-length prefix under D:\data. Files can be recycled unless the test says
// otherwise.
win_api::ScannedFile file(std::string name, std::uint64_t bytes, bool recyclable = true) {
    win_api::ScannedFile f;
    f.path = "\\\\?\\D:\\data\\" + name;
    f.bytes = bytes;
    f.can_recycle = recyclable;
    return f;
}

// File i weighs 1000 - i bytes, so file0 is the largest. One folder, "photos", holds 600 bytes in
// 3 files.
win_api::DiskScanResult scan_result(std::size_t files) {
    win_api::DiskScanResult r;
    r.root = "\\\\?\\D:\\data";
    for (std::size_t i = 0; i < files; ++i) r.largest_files.push_back(file("file" + std::to_string(i) + ".bin", 1000 - i));
    r.folders = {win_api::FolderUsage{"\\\\?\\D:\\data\\photos", 600, 3}};
    r.files_scanned = files;
    r.logical_bytes = 1200;
    // 1.25 s sits on a rounding boundary, which is why the summary test accepts "1.2 s" or "1.3
    // s".
    r.seconds = 1.25;
    return r;
}

// The page data the view's targets come from: the drives and the temporary folder.
App app_with_targets() {
    // The drives come from the Overview section's page and the temporary folder from the Storage
    // Cleanup tab's page (key byte 1). The view reads each from there.
    App app;
    app.page_data[section_key(Section::Overview)] = std::make_shared<PageSnapshot>(specs_data());
    app.page_data[LoadKey{LoadKind::OverviewTab, 1}] = std::make_shared<PageSnapshot>(storage_data());
    return app;
}

}  // namespace

// Covers the scan targets the disk usage view offers, based on the page data and the open dialog.
TEST(DiskUsageView, TargetsComeFromThePageData) {
    App app = app_with_targets();
    // A path of only spaces counts as empty, so Scan is disabled. Export JSON is disabled because
    // there is no result yet.
    app.disk_scan.path_text = "   ";
    auto s = show(disk_usage_view(app));
    EXPECT_EQ(s->press("C:\\"), Messages{Message(Message::ScanPathChanged{"C:\\"})});
    EXPECT_EQ(s->button("E:\\"), nullptr);  // removable: no button
    EXPECT_EQ(s->press("User Temp"), Messages{Message(Message::ScanPathChanged{"C:\\Users\\sam\\AppData\\Local\\Temp\\"})});
    EXPECT_EQ(s->press("Choose folder…"), Messages{Message(Message::ChooseScanFolder{})});
    EXPECT_TRUE(disabled(*s, "Scan"));  // only spaces
    EXPECT_TRUE(disabled(*s, "Export JSON"));

    // An app with no page data has no drive buttons, and User Temp is disabled. A typed path can
    // still be scanned.
    App bare;
    bare.disk_scan.path_text = "D:\\";
    s = show(disk_usage_view(bare));
    EXPECT_EQ(s->button("C:\\"), nullptr);
    EXPECT_TRUE(disabled(*s, "User Temp"));  // the folder is not known without the storage data
    EXPECT_EQ(s->press("Scan"), Messages{Message(Message::StartDiskScan{})});

    // While a dialog is open the targets wait; the Recycle Bin still opens.
    bare.disk_scan.dialog_open = true;
    s = show(disk_usage_view(bare));
    for (const char* label : {"Scan", "Choose folder…"}) EXPECT_TRUE(disabled(*s, label)) << label;
    EXPECT_FALSE(disabled(*s, "Open Recycle Bin ↗"));
}

// Covers how the result list pages and filters, and the counts it shows while doing so.
TEST(DiskUsageView, ResultListPagesAndFilters) {
    App app;
    // 61 files against the default 60 visible rows: file0 to file59 are shown, and one remains
    // behind "Show more".
    app.disk_scan.result = scan_result(61);
    auto s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("Largest files (61)"));
    EXPECT_TRUE(s->shows("Folders (1)"));
    EXPECT_TRUE(s->shows("file59.bin"));
    EXPECT_FALSE(s->shows("file60.bin"));
    EXPECT_EQ(s->press("Show more (1 remaining)"), Messages{Message(Message::ShowMoreScanRows{})});
    EXPECT_TRUE(s->shows("Scanned 61 files · " + core_model::format_bytes(1200) + " · 0 skipped · 1.2 s") ||
                s->shows("Scanned 61 files · " + core_model::format_bytes(1200) + " · 0 skipped · 1.3 s"));

    // With 120 visible rows, all 61 are shown and the pager goes away.
    app.disk_scan.visible_rows = 120;
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("file60.bin"));
    EXPECT_EQ(s->button("Show more (1 remaining)"), nullptr);

    // Counts stay whole while filtering; the remaining count counts matches only.
    app.disk_scan.visible_rows = 1;
    app.disk_scan.filter_text = "  FILE1 ";
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("Largest files (61)"));
    EXPECT_TRUE(s->shows("file1.bin"));
    EXPECT_TRUE(s->button("Show more (10 remaining)"));  // file10 … file19

    // Two empty states: one when the filter matches nothing, another when the scan itself found
    // nothing.
    app.disk_scan.filter_text = "nothing";
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("No entries match the filter."));
    app.disk_scan.result = scan_result(0);
    app.disk_scan.filter_text.clear();
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("No entries in this scan."));
}

// Covers file and folder rows, shown paths and names, and the Up and Open buttons.
TEST(DiskUsageView, RowsAndUp) {
    App app;
    app.disk_scan.result = scan_result(2);
    // The second file cannot be recycled and is temporary. It gets the "Protected" and "Temp >24h"
    // badges and no checkbox, so only one checkbox remains.
    app.disk_scan.result->largest_files[1].can_recycle = false;
    app.disk_scan.result->largest_files[1].temporary = true;
    auto s = show(disk_usage_view(app));
    // Shown paths drop the extended-length prefix.
    EXPECT_TRUE(s->shows("D:\\data\\file0.bin"));
    EXPECT_TRUE(s->shows("Protected"));
    EXPECT_TRUE(s->shows("Temp >24h"));
    EXPECT_EQ(zel_test::all_of<ui::Checkbox>(s->ui().root()).size(), 1u);
    // Up rescans the parent folder, and the prefix is kept in the request.
    EXPECT_EQ(s->press("Up"), Messages{Message(Message::StartDiskScan{std::string("\\\\?\\D:\\")})});

    // The name of a drive root is the root itself, and a root has no parent, with or without the
    // prefix.
    EXPECT_EQ(scan_entry_name("\\\\?\\D:\\data\\file0.bin"), "file0.bin");
    EXPECT_EQ(scan_entry_name("\\\\?\\C:\\"), "C:\\");
    EXPECT_FALSE(scan_parent_folder("\\\\?\\C:\\"));
    EXPECT_FALSE(scan_parent_folder("C:\\"));
    EXPECT_EQ(scan_parent_folder("D:\\data"), std::optional<std::string>("D:\\"));

    // A scan rooted at a drive has no Up button.
    app.disk_scan.result->root = "\\\\?\\C:\\";
    app.disk_scan.view = ScanResultView::Folders;
    s = show(disk_usage_view(app));
    EXPECT_EQ(s->button("Up"), nullptr);
    EXPECT_TRUE(s->shows("3 files"));
    EXPECT_EQ(s->press("Open"), Messages{Message(Message::StartDiskScan{std::string("\\\\?\\D:\\data\\photos")})});
    // A scan of 0 bytes draws every bar empty (no division by zero).
    app.disk_scan.result->logical_bytes = 0;
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("photos"));
}

// Covers long paths: each is cut to one line ending in "…" inside the 840 px view, and the whole
// path appears as a tooltip.
TEST(DiskUsageView, LongPathsStayInsideTheirCardsEndingInAnEllipsisWithTheWholePathAsTip) {
    // A real scan's deep paths, each wider than the view at 840 px and each starting differently.
    const std::string deep = "\\\\?\\C:\\Users\\sam\\AppData\\Local\\Packages\\" + std::string(60, 'p') +
                             "\\LocalCache\\Local\\Microsoft\\WindowsApps\\" + std::string(40, 'c');
    App app;
    app.disk_scan.result = scan_result(1);
    app.disk_scan.result->root = deep;
    app.disk_scan.result->largest_files[0].path = "\\\\?\\D:\\files\\" + std::string(120, 'd') + "\\" + std::string(150, 'f');
    // A running scan is attached so its current folder, 150 characters deep, is drawn too.
    auto [events, receiver] = ui::unbounded_channel<win_api::DiskScanEvent>();
    app.disk_scan.running = RunningScan{win_api::DiskScanJob{std::move(receiver), nullptr}, "\\\\?\\E:\\",
                                        "\\\\?\\E:\\now\\" + std::string(150, 'n'), 0, 0, 0};
    auto s = show(disk_usage_view(app), 840);
    s->draw();
    // The texts checked: the running folder, the root, the large file's path and its bare file
    // name. Each is compared in the form cleanup_path_key gives.
    const std::string paths[] = {cleanup_path_key(app.disk_scan.running->current_folder), cleanup_path_key(deep),
                                 cleanup_path_key(app.disk_scan.result->largest_files[0].path), std::string(150, 'f')};
    for (const std::string& path : paths) {
        EXPECT_FALSE(s->shows(path)) << path;
        const ui::draw::Text* cut = nullptr;
        for (const auto* t : s->draw().all<ui::draw::Text>())
            if (t->content.ends_with("…") && path.starts_with(t->content.substr(0, t->content.size() - 3))) cut = t;
        ASSERT_NE(cut, nullptr) << path;
        EXPECT_LE(cut->bounds.right(), 840) << path;
        EXPECT_EQ(cut->layout->lines.size(), 1u) << path;
        // Hovered, the whole path shows.
        s->hover({cut->bounds.x + 5, cut->bounds.y + 5});
        s->wait(std::chrono::seconds(1));
        EXPECT_TRUE(s->shows(path)) << path;
        // The pointer moves far away so this path's tooltip is gone before the next path is
        // checked.
        s->hover({0, 7000});
    }
}

// Covers the selection summary, the review panel, the screen while files are moved, and the report
// afterwards.
TEST(DiskUsageView, SelectionReviewAndReport) {
    App app;
    app.disk_scan.result = scan_result(13);
    for (int i = 0; i < 13; ++i) toggle_scan_selection(app.disk_scan, app.disk_scan.result->largest_files[i].path);
    auto s = show(disk_usage_view(app));
    // The 13 selected files weigh 1000 down to 988 bytes: 13 × 1000 − (0 + … + 12) = 13000 − 78 =
    // 12922.
    EXPECT_TRUE(s->shows("13 selected · " + core_model::format_bytes(13 * 1000 - 78)));
    EXPECT_EQ(s->press("Review & move to Recycle Bin"), Messages{Message(Message::ReviewCleanup{})});

    app.disk_scan.review_open = true;
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("Review files to move to the Recycle Bin"));
    // The review lists all but one of the 13 and counts the rest as "+ 1 more files".
    EXPECT_TRUE(s->shows("+ 1 more files"));
    EXPECT_TRUE(disabled(*s, "Review & move to Recycle Bin"));
    EXPECT_EQ(s->press("Move to Recycle Bin"), Messages{Message(Message::ConfirmCleanup{})});
    EXPECT_EQ(s->press("Cancel"), Messages{Message(Message::CancelCleanup{})});

    // With 12 selected, the list holds every file and no "+ N more" line is drawn.
    app.disk_scan.selection.erase(app.disk_scan.selection.begin());
    s = show(disk_usage_view(app));
    EXPECT_FALSE(s->shows("+ 0 more files"));
    EXPECT_FALSE(s->shows("+ 1 more files"));

    app.disk_scan.cleanup_running = true;
    s = show(disk_usage_view(app));
    // While files move, the review's button reads "Moving files…" and every action waits. Opening
    // Explorer still works.
    for (const char* label : {"Moving files…", "Cancel", "Clear", "Scan", "Export JSON", "Up"})
        EXPECT_TRUE(disabled(*s, label)) << label;
    EXPECT_FALSE(disabled(*s, "Explorer"));

    app.disk_scan.cleanup_running = false;
    app.disk_scan.last_report = win_api::RecycleReport{{"\\\\?\\D:\\data\\a"}, {}, 2048};
    s = show(disk_usage_view(app));
    // The report counts moved files and bytes. Failures get their own heading, and each failure is
    // listed with its reason.
    EXPECT_TRUE(s->shows("1 files · " + core_model::format_bytes(2048) + " moved to the Recycle Bin."));
    app.disk_scan.last_report->failed = {win_api::RecycleOutcome{"\\\\?\\D:\\data\\b", "In use"}};
    s = show(disk_usage_view(app));
    EXPECT_TRUE(s->shows("1 files could not be moved"));
    EXPECT_TRUE(s->shows("D:\\data\\b · In use"));
}

// ---- Environment & Credentials -----------------------------------------------------------------

namespace {

// Two user variables, three system ones (two of them protected names) and one credential.
PageSnapshot env_data() {
    PageSnapshot data;
    data.user_env_vars = {win_api::EnvVar{"TEMP", "C:\\Temp"}, win_api::EnvVar{"Editor", "code --wait"}};
    data.system_env_vars = {win_api::EnvVar{"Path", "C:\\Windows"}, win_api::EnvVar{"windir", "C:\\Windows"},
                            win_api::EnvVar{"JAVA_HOME", "C:\\Java"}};
    data.credentials = {win_api::CredentialEntry{"git:https://host", "sam", "Generic", "Local machine"}};
    return data;
}

}  // namespace

// Covers which rows the list filter keeps across variables and credentials, and the empty
// sentences it leaves.
TEST(EnvironmentTab, FilterMatchesNamesValuesAndCredentialFields) {
    App app;
    PageSnapshot data = env_data();
    data.user_env_vars.push_back(win_api::EnvVar{"Tools", "D:\\MyPATH\\bin"});
    data.credentials.push_back(win_api::CredentialEntry{"server", "path-user", "Domain password", "Enterprise"});
    data.credentials.push_back(win_api::CredentialEntry{"other", "x", "Generic", "path persistence"});
    // "  PATH " is trimmed and matched in any case. Tools matches by its value, Path by its name,
    // and "server" by its user "path-user". "other" matches only in persistence, which is not
    // searched.
    app.list_query = "  PATH ";
    auto s = show(environment_credentials_tab(app, data));
    EXPECT_TRUE(s->shows("Tools"));
    EXPECT_FALSE(s->shows("TEMP"));
    EXPECT_TRUE(s->shows("Path"));
    EXPECT_FALSE(s->shows("JAVA_HOME"));
    EXPECT_TRUE(s->shows("server"));
    EXPECT_FALSE(s->shows("other"));  // persistence is not searched

    // Each list reports its own empty match while the others still show their rows.
    app.list_query = "java";
    s = show(environment_credentials_tab(app, data));
    EXPECT_TRUE(s->shows("No matching user variables."));
    EXPECT_TRUE(s->shows("JAVA_HOME"));
    EXPECT_TRUE(s->shows("No matching credentials."));
}

// Covers which removals ask for a confirmation, which are refused, and how busy blocks them and
// the save buttons.
TEST(EnvironmentTab, RemovalsAskFirstAndProtectedNamesStayDisabled) {
    App app;
    PageSnapshot data = env_data();
    // A user variable is removed only after a confirmation, like a system one.
    EXPECT_EQ(remove_user_env_message(app, data.user_env_vars[0]),
              confirm("Remove user variable TEMP?", BackendRequest::SetUserEnvVar{"TEMP", std::nullopt}));
    // Protected system names get no removal message at all.
    EXPECT_FALSE(remove_system_env_message(app, data.system_env_vars[0]));  // Path
    EXPECT_FALSE(remove_system_env_message(app, data.system_env_vars[1]));  // windir
    EXPECT_EQ(remove_system_env_message(app, data.system_env_vars[2]),
              confirm("Remove system variable JAVA_HOME?",
                      elevated(core_model::AdminCommand::SetSystemEnvVar{"JAVA_HOME", std::nullopt})));
    EXPECT_EQ(delete_credential_message(app, data.credentials[0]),
              confirm("Delete the saved credential for git:https://host?",
                      BackendRequest::DeleteCredential{"git:https://host"}));

    auto s = show(environment_credentials_tab(app, data));
    EXPECT_EQ(s->press("Delete"), Messages{*delete_credential_message(app, data.credentials[0])});

    // Busy withholds every removal and save, even with names filled in.
    app.busy = true;
    EXPECT_FALSE(remove_user_env_message(app, data.user_env_vars[0]));
    EXPECT_FALSE(remove_system_env_message(app, data.system_env_vars[2]));
    EXPECT_FALSE(delete_credential_message(app, data.credentials[0]));
    app.user_env_name = "X";
    app.system_env_name = "X";
    EXPECT_FALSE(save_user_env_message(app));
    EXPECT_FALSE(save_system_env_message(app));
}

// The inert "Remove": the confirmation it asks for is held, shown, and its Confirm removes the variable.
TEST(EnvironmentTab, RemovingAUserVariableAsksAndConfirmRemovesIt) {
    // The fixture's first user variable is removed through the real update path.
    auto world = std::make_shared<zel_fixture::FixtureBackend>();
    const std::string name = world->user_env_vars.front().name;
    zel_test::Harness h(world, std::string("overview.credentials"));
    auto screen = [&] { return show(app_view(*h.app), h.app->window_width); };
    auto s = screen();
    auto sent = s->press("Remove");
    ASSERT_EQ(sent.size(), 1u);
    h.send(sent[0]);
    ASSERT_TRUE(h.app->pending_confirmation);
    s = screen();
    EXPECT_TRUE(s->shows("Remove user variable " + name + "?"));
    // Pressing Remove only holds a confirmation. No bridge call is made yet.
    EXPECT_EQ(world->count("bridge_set_user_env_var"), 0u);

    sent = s->press("Confirm");
    ASSERT_EQ(sent.size(), 1u);
    h.send(sent[0]);
    // Confirm runs the removal once, as a set with "<delete>". It then clears the pending
    // confirmation and reports success.
    EXPECT_EQ(world->count("bridge_set_user_env_var " + name + " <delete>"), 1u);
    EXPECT_FALSE(h.app->pending_confirmation);
    EXPECT_EQ(zel_test::status_text(*h.app), "Changes saved");
    // Sent as a plain request the removal does nothing: only the confirmation runs it.
    h.send(request(BackendRequest::SetUserEnvVar{name, std::nullopt}));
    // The call count stays at 1, since a removal sent as a plain request is not run.
    EXPECT_EQ(world->count("bridge_set_user_env_var"), 1u);
}

// Covers which system variable names and values let Save send a command, and how names and values
// are trimmed.
TEST(EnvironmentTab, SaveButtons) {
    struct Case {
        std::string name;
        std::string value;
        bool enabled;
    };
    // The cases pin these bounds: protected names in any case, 129-character names, '=', values
    // over 2048 bytes, embedded NULs and blank names are refused. A 2048-byte value is accepted.
    const Case system_cases[] = {
        {"Path", "C:\\bin", true},
        {"WINDIR", "x", false},
        // Windows reads these as WINDIR and SYSTEMROOT; full-width and zero-width look-alikes are
        // names of their own.
        {"w\xC4\xB1nd\xC4\xB1r", "x", false},
        {"\xC5\xBFystemroot", "x", false},
        {"\xEF\xBC\xB7INDIR", "x", true},
        {"WIN\xE2\x80\x8B" "DIR", "x", true},
        {std::string(129, 'V'), "x", false},
        {"A=B", "x", false},
        {"V", std::string(2048, 'x'), true},
        {"V", std::string(2049, 'x'), false},
        {"V", std::string("a\0b", 3), false},
        {"   ", "x", false},
    };
    for (const Case& c : system_cases) {
        App app;
        app.system_env_name = c.name;
        app.system_env_value = c.value;
        EXPECT_EQ(save_system_env_message(app).has_value(), c.enabled) << c.name << " / " << c.value.size();
    }
    App app;
    // The system name is trimmed in the command.
    app.system_env_name = " Path ";
    app.system_env_value = "C:\\bin";
    EXPECT_EQ(save_system_env_message(app), request(elevated(core_model::AdminCommand::SetSystemEnvVar{"Path", "C:\\bin"})));

    app.user_env_name = "   ";
    EXPECT_FALSE(save_user_env_message(app));
    // The user name is trimmed, but the value is sent as typed, spaces included.
    app.user_env_name = " EDITOR ";
    app.user_env_value = " vim ";
    EXPECT_EQ(save_user_env_message(app), request(BackendRequest::SetUserEnvVar{"EDITOR", std::string(" vim ")}));
    auto s = show(environment_credentials_tab(app, env_data()));
    EXPECT_EQ(s->press("Save"), Messages{*save_user_env_message(app)});
}

// Typed through the update, a system variable the rules refuse disables "Save [Admin]" with their
// sentence under the form; an empty form only disables it.
TEST(EnvironmentTab, RefusedSystemVariableSaysWhyUnderTheForm) {
    // A harness on the "overview.credentials" route, with drafts typed as a name message followed
    // by a value message.
    zel_test::Harness h(std::string("overview.credentials"));
    auto typed = [](std::string name, std::string value) {
        return std::vector<Message>{Message::SystemEnvNameChanged{std::move(name)},
                                    Message::SystemEnvValueChanged{std::move(value)}};
    };
    // An empty name with a value gets the invalid-name sentence, while an entirely empty or blank
    // form only disables Save.
    expect_typed_refusals(
        h,
        {
            {typed("windir", "C:\\X"), "protected Windows system variable 'windir' cannot be modified", false},
            {typed("A=B", "x"), "invalid system environment variable name", false},
            {typed("", "C:\\bin"), "invalid system environment variable name", false},
            {typed("V", std::string(2049, 'x')), "system environment variable value too large", false},
            {typed("", ""), std::nullopt, false},
            {typed("  ", " "), std::nullopt, false},
            {typed(" Path ", "C:\\bin"), std::nullopt, true},
        },
        "Save [Admin]", "SetSystemEnvVar");
}

// A removal the rules refuse (a protected variable) says why in the disabled button's tooltip.
TEST(EnvironmentTab, RefusedRemovalSaysWhyInItsTooltip) {
    // Protected names get a disabled Remove whose tooltip gives the refusal. Others get an enabled
    // Remove with the default hint.
    struct Case {
        const char* name;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"Path", "protected Windows system variable 'Path' cannot be modified"},
        {"windir", "protected Windows system variable 'windir' cannot be modified"},
        {"JAVA_HOME", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        PageSnapshot data;
        data.system_env_vars = {win_api::EnvVar{c.name, "C:\\X"}};
        auto s = show(environment_credentials_tab(app, data));
        EXPECT_EQ(disabled(*s, "Remove [Admin]"), c.refusal.has_value());
        EXPECT_TRUE(zel_test::tooltip_shows(
            *s, "Remove [Admin]", c.refusal.value_or("Review and remove this variable for all Windows users.")));
    }
}

// The credential list pages at 60 like the other long lists: the pager's message, sent through
// `update`, shows the next rows; a search starts again on the first page of what it matches.
TEST(EnvironmentTab, CredentialsPageAtSixtyThroughUpdate) {
    // 130 credentials at 60 a page make pages of 60, 60 and 10.
    auto machine = std::make_shared<zel_test::FakeBackend>();
    for (int i = 0; i < 130; ++i) {
        std::string n = std::to_string(1000 + i);
        machine->credentials.push_back(win_api::CredentialEntry{"target-" + n, "user-" + n, "Generic", "Local machine"});
    }
    zel_test::Harness h(machine, std::string("overview.credentials"));
    // Draws the tab from whatever the app stored for the section after each message.
    auto shown = [&] {
        const PageSnapshot* data = section_page_data(*h.app, Section::Overview);
        EXPECT_NE(data, nullptr);
        return show(environment_credentials_tab(*h.app, data ? *data : PageSnapshot{}));
    };
    auto texts_count = [](Screen& s, std::string_view text) {
        auto texts = s.texts();
        return std::count(texts.begin(), texts.end(), text);
    };
    struct Step {
        bool press_next;              // press "Next ›" of the page shown, then send its message
        std::optional<Message> send;  // else this message, or nothing for the page as loaded
        const char* pager;
        int rows;
        const char* first;
        const char* last;
        const char* absent;  // a row of another page
    };
    const Step steps[] = {
        {false, std::nullopt, "130 results · Page 1 of 3", 60, "target-1000", "target-1059", "target-1060"},
        {true, std::nullopt, "130 results · Page 2 of 3", 60, "target-1060", "target-1119", "target-1059"},
        {true, std::nullopt, "130 results · Page 3 of 3", 10, "target-1120", "target-1129", "target-1119"},
        {false, Message(Message::PageSelected{0}), "130 results · Page 1 of 3", 60, "target-1000", "target-1059", "target-1129"},
        // "user-11" matches 1100 to 1129: the search starts again on the first page.
        {false, Message(Message::ListSearchChanged{"USER-11"}), "30 results · Page 1 of 1", 30, "target-1100", "target-1129",
         "target-1099"},
    };
    std::unique_ptr<Screen> s;
    for (const Step& step : steps) {
        if (step.press_next) {
            auto sent = s->press("Next ›");
            ASSERT_EQ(sent.size(), 1u) << step.pager;
            h.send(sent.front());
        } else if (step.send) {
            h.send(*step.send);
        }
        s = shown();
        // The pager text is drawn twice, above and below the list. The number of "Delete" buttons
        // equals the rows on the page.
        EXPECT_EQ(texts_count(*s, step.pager), 2) << step.pager;
        EXPECT_EQ(texts_count(*s, "Delete"), step.rows) << step.pager;
        EXPECT_TRUE(s->shows(step.first)) << step.pager;
        EXPECT_TRUE(s->shows(step.last)) << step.pager;
        EXPECT_FALSE(s->shows(step.absent)) << step.pager;
    }
    // PageSelected is zero-based: after clearing the search, {2} is page 3 of 3, the last page, so
    // Next is disabled.
    h.send(Message::ListSearchChanged{""});
    h.send(Message::PageSelected{2});
    EXPECT_TRUE(disabled(*shown(), "Next ›"));
}

// "Next ›" under a list brings the next page's start into view, the window's scroll requests
// carried out: the credential list, below both variable editors, stays in view; a list at the top
// of its page (the services) goes back to the page's top.
TEST(PagedLists, APageChangeShowsTheListFromItsStart) {
    // Covers where the view scrolls after "Next ›" for a list low on its page and for one at the
    // top.
    struct Case {
        const char* route;
        const char* pager;
        bool page_top;
    };
    // The fixture's own credentials plus 130 added give 136. The services route's 300 rows give
    // five pages of 60.
    const Case cases[] = {
        {"overview.credentials", "136 results · Page 2 of 3", false},
        {"services.scm", "300 results · Page 2 of 5", true},
    };
    for (const Case& c : cases) {
        auto machine = std::make_shared<zel_fixture::FixtureBackend>();
        for (int i = 0; i < 130; ++i) {
            std::string n = std::to_string(1000 + i);
            machine->credentials.push_back(win_api::CredentialEntry{"target-" + n, "user-" + n, "Generic", "Local machine"});
        }
        zel_test::Harness h(machine, std::string(c.route));
        Screen s({1160, 820}, app_theme(*h.app));
        s.show(app_view(*h.app));
        // Scrolls the content pane to its bottom so the lower pager is on screen.
        s.ui().snap_to(kDomainContent, 1);  // down to the pager under the list
        std::vector<ui::Button*> next;
        for (ui::Button* b : zel_test::all_of<ui::Button>(s.ui().find(kDomainContent)))
            if (zel_test::first_text(b) == "Next ›") next.push_back(b);
        // Each list has a pager above and below it. The lower "Next ›" is the one clicked.
        ASSERT_EQ(next.size(), 2u) << c.route;
        std::vector<ui::AnyMessage> sent;
        auto now = ui::TimePoint{} + std::chrono::hours(1);
        s.ui().handle_event(ui::mouse::Moved{next.back()->bounds().center()}, now, sent);
        s.ui().handle_event(ui::mouse::Pressed{ui::MouseButton::Left}, now, sent);
        s.ui().handle_event(ui::mouse::Released{ui::MouseButton::Left}, now, sent);
        ASSERT_EQ(sent.size(), 1u) << c.route;
        h.send(*sent.front().get<Message>());
        s.show(app_view(*h.app));
        // The scroll effects the update returned are applied to the screen.
        zel_test::apply_scrolls(s, h.effects);

        auto* pane = dynamic_cast<ui::Scrollable*>(s.ui().find(kDomainContent));
        ui::Widget* head = s.ui().find(kPagedListStart);
        ASSERT_TRUE(pane && head) << c.route;
        EXPECT_EQ(zel_test::first_text(head), c.pager);
        ui::Rect view = pane->bounds(), start = head->bounds();
        // The list's start, headed by the pager, must lie fully inside the visible pane.
        EXPECT_GE(start.y, view.y) << c.route;
        EXPECT_LE(start.bottom(), view.bottom()) << c.route;
        // The services list starts at the page top, so the pane returns to offset 0. The
        // credentials sit below both editors, so the offset stays large.
        if (c.page_top) EXPECT_EQ(pane->offset(), 0) << c.route;
        else EXPECT_GT(pane->offset(), 1000) << c.route;
    }
}

// The temporary-folder clean-up's refusal reaches the status line as the error it is.
TEST(StorageCleanupTab, RefusedTempCleanupIsShownAsAnError) {
    zel_test::Harness h(std::string("overview.cleanup"));
    // The fake bridge fails the clean-up with the library's invalid-temp message. The status line
    // must be marked as an error and contain that message.
    h.backend().failures["bridge_clean_user_temp"] = win_api::kInvalidUserTemp;
    h.send(request(BackendRequest::CleanUserTemp{}));
    ASSERT_TRUE(h.app->status && h.app->status->text);
    EXPECT_TRUE(h.app->status->error);
    EXPECT_NE(h.app->status->text->find(win_api::kInvalidUserTemp), std::string::npos) << *h.app->status->text;
}
