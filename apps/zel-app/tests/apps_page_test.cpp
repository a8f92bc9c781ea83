// The Apps & Startup page on the element tree: the two filters and the paging, the app cards with
// their badges, details and actions, the reviewed uninstall and startup removal, and what a running
// change disables.
#include <gtest/gtest.h>

#include "fixture_world.h"
#include "harness.h"
#include "page_test_support.h"
#include "screen.h"
#include "zel_app/apps_startup.h"
#include "zel_app/kit/panels.h"
#include "zel_app/pages.h"

using namespace zel_app;
using win_api::AppKind;
using win_api::InstalledApp;
using win_api::StartupEntry;
using zel_test::all_of;
using zel_test::Harness;
using zel_test::Screen;
using zel_test::enabled;
using R = BackendRequest;

namespace {

// Builds a test InstalledApp with an id of "msix:" or "HKLM:" plus the name, so the same name
// under two kinds gives two ids. Every program gets version "1.2", which lets the filter cases
// show that the version is never searched. The uninstall target is a package-style name for MSIX
// and a quoted executable path otherwise; the confirmation card test expects the Win32 one shown
// verbatim.
InstalledApp program(std::string name, std::string publisher, AppKind kind = AppKind::Win32) {
    InstalledApp app;
    app.id = (kind == AppKind::Msix ? "msix:" : "HKLM:") + name;
    app.display_name = std::move(name);
    app.publisher = std::move(publisher);
    app.display_version = "1.2";
    app.uninstall_target = kind == AppKind::Msix ? "Pkg_1.0_x64__abc" : "\"C:\\App\\uninstall.exe\"";
    app.kind = kind;
    return app;
}

// The id joins location and name with a colon. machine_wide is true for every location except
// "HKCU" and "StartupFolder", so an "HKLM32" entry counts as machine-wide, which the startup card
// test checks through its "Admin" badge. The default command contains "--tray" so the filter test
// can show that commands are not searched.
StartupEntry entry(std::string location, std::string name, std::string command = "\"C:\\Tool\\tool.exe\" --tray") {
    StartupEntry e;
    e.id = location + ":" + name;
    e.name = std::move(name);
    e.command = std::move(command);
    e.location = std::move(location);
    e.executable_path = "C:\\Tool\\tool.exe";
    e.executable_found = true;
    e.machine_wide = e.location != "HKCU" && e.location != "StartupFolder";
    return e;
}

// Pairs a harness opened on "apps.installed" with the last drawn Screen. Call set() before show():
// set() swaps in a new snapshot for the Apps section, and show() renders apps_view from it. Each
// show() replaces the owned Screen, so a reference from an earlier show() must not be used after
// the next one.
struct AppsPage {
    AppsPage() : h(std::string("apps.installed")) {}
    void set(std::vector<InstalledApp> apps, std::vector<StartupEntry> entries = {}) {
        auto data = std::make_shared<PageSnapshot>();
        data->installed_apps = std::move(apps);
        data->startup_entries = std::move(entries);
        h.app->page_data[section_key(Section::Apps)] = data;
    }
    Screen& show() {
        screen = std::make_unique<Screen>(ui::Size{content_width(h.app->window_width), 20000});
        screen->show(apps_view(*h.app, *section_page_data(*h.app, Section::Apps)));
        screen->draw();
        return *screen;
    }
    Harness h;
    std::unique_ptr<Screen> screen;
};

// Keeps the order of the collected pointers, so the EXPECT_EQ checks below compare both membership
// and order.
std::vector<std::string> names(const std::vector<const InstalledApp*>& apps) {
    std::vector<std::string> out;
    for (const auto* app : apps) out.push_back(app->display_name);
    return out;
}

}  // namespace

// Both filters must hold together. The chip label is matched case-sensitively, while the query
// ignores case and looks at the name and the publisher. For example, "tools" lists Archiver
// through its publisher "Example Tools" and Tools Hub through its name, in input order.
TEST(AppsPage, InstalledAppFilterByChipAndQuery) {
    std::vector<InstalledApp> apps = {program("Archiver", "Example Tools"), program("Weather", "Forecasts Ltd", AppKind::Msix),
                                      program("Tools Hub", "Contoso", AppKind::Msix)};
    using V = std::vector<std::string>;
    struct Case {
        const char* filter;
        const char* query;
        V shown;
    } cases[] = {
        {"All", "", {"Archiver", "Weather", "Tools Hub"}},
        {"Win32", "", {"Archiver"}},
        {"MSIX", "", {"Weather", "Tools Hub"}},
        {"win32", "", {}},                   // the chip label is exact
        {"All", "tools", {"Archiver", "Tools Hub"}},  // a publisher match lists the program
        {"All", "1.2", {}},                  // the version is not searched
        {"MSIX", "forecasts", {"Weather"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.query);
        EXPECT_EQ(names(collect_installed_apps(apps, c.filter, c.query)), c.shown);
    }
    // collect_present_fields drops empty strings and keeps the rest in argument order; with both
    // empty the card has nothing to list.
    EXPECT_EQ(collect_present_fields("", "2.0"), V{"2.0"});
    EXPECT_EQ(collect_present_fields("Pub", ""), V{"Pub"});
    EXPECT_TRUE(collect_present_fields("", "").empty());
}

// The query ignores case and is matched against name and location only. "hklm" finds just the
// HKLM32 entry, although the folder entry's command contains "hklm-notes". "tray", which appears
// in two commands, finds nothing.
TEST(AppsPage, StartupFilterSearchesNameAndLocationOnly) {
    std::vector<StartupEntry> entries = {entry("HKCU", "Chat"), entry("HKLM32", "Updater"),
                                         entry("StartupFolder", "Notes.lnk", "C:\\hklm-notes.exe")};
    struct Case {
        const char* query;
        std::size_t count;
    } cases[] = {{"", 3}, {"hklm", 1}, {"hklm32", 1}, {"chat", 1}, {"tray", 0}, {"startupfolder", 1}};
    for (const Case& c : cases) EXPECT_EQ(collect_matching_startup(entries, c.query).size(), c.count) << c.query;
}

// Sizes are in KB. 1'048'575 KB is one below 1'048'576 (1024 × 1024), so the badge stays in MB
// even though it rounds to "1024.0 MB". At exactly 1'048'576 it switches to "1.0 GB", while
// installed_size_megabytes stays in MB.
TEST(AppsPage, SizeTextsAndWebAddresses) {
    EXPECT_EQ(installed_size_badge_text(1'048'575), "1024.0 MB");
    EXPECT_EQ(installed_size_badge_text(1'048'576), "1.0 GB");
    EXPECT_EQ(installed_size_megabytes(1'048'576), "1024.0 MB");
    EXPECT_EQ(installed_size_badge_text(0), "0.0 MB");
    struct Case {
        std::optional<std::string> address;
        bool accepted;
    } cases[] = {{"https://example.com", true}, {"http://", true},  {"HTTPS://example.com", false},
                 {"ftp://example.com", false},  {std::nullopt, false}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(accepted_web_address(c.address), c.accepted) << c.address.value_or("none");
    // Only "HKLM32" is expanded to its full Run key path. "StartupFolder" and the lowercase "hkcu"
    // come back unchanged.
    EXPECT_EQ(startup_registry_location("HKLM32"), "HKLM\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_EQ(startup_registry_location("StartupFolder"), "StartupFolder");
    EXPECT_EQ(startup_registry_location("hkcu"), "hkcu");
}

// 61 apps give two pages, and the 61st (App 160) is not on page 1, so a page holds fewer than 61
// items. Together with 1650 apps giving 28 pages in the fixture test, the page size works out to
// 59 or 60.
TEST(AppsPage, PagingCountsAndClampsToTheLastPage) {
    AppsPage page;
    std::vector<InstalledApp> apps;
    for (int i = 0; i < 61; ++i) apps.push_back(program("App " + std::to_string(100 + i), "Pub"));
    page.set(apps);
    Screen& s = page.show();
    EXPECT_TRUE(s.shows("61 results · Page 1 of 2"));
    EXPECT_FALSE(s.shows("App 160"));
    // The view clamps page 7 to the last page, index 1. Previous then sends PageSelected{0},
    // counted from the clamped page and not from 7.
    page.h.app->list_page = 7;  // more pages than there are: the last one is shown
    Screen& last = page.show();
    EXPECT_TRUE(last.shows("61 results · Page 2 of 2"));
    EXPECT_TRUE(last.shows("App 160"));
    EXPECT_FALSE(enabled(last, "Next ›"));
    EXPECT_EQ(last.press("‹ Previous"), (std::vector<Message>{Message(Message::PageSelected{0})}));

    // An empty list still reports one page, not "Page 1 of 0".
    page.set({});
    Screen& empty = page.show();
    EXPECT_TRUE(empty.shows("0 results · Page 1 of 1"));
    EXPECT_FALSE(empty.shows("No matching startup items"));  // the apps tab has no empty-list text
}

// Only the card whose id matches expanded_app shows details. Its 1'048'576 KB appear both as the
// "1.0 GB" badge and as "1024.0 MB" in the details. "Unavailable" stands for the install date
// because program() never sets one. Modify / Repair carries the whole InstalledApp. Uninstall only
// asks for review, through ReviewUninstall, and does not request the uninstall itself.
TEST(AppsPage, AppCardBadgesDetailsAndActions) {
    AppsPage page;
    InstalledApp full = program("Archiver", "Example Tools");
    full.estimated_size_kb = 1'048'576;
    full.install_location = "C:\\App";
    full.modify_path = "\"C:\\App\\setup.exe\" /modify";
    full.url_info_about = "https://example.com/archiver";
    InstalledApp bare = program("Weather", "", AppKind::Msix);
    bare.display_version = "";
    bare.url_info_about = "FTP://example.com";
    bare.is_protected = true;
    page.set({full, bare});
    page.h.app->expanded_app = full.id;
    Screen& s = page.show();
    EXPECT_TRUE(s.shows("1.0 GB"));
    EXPECT_TRUE(s.shows("1024.0 MB"));
    EXPECT_TRUE(s.shows("Example Tools · 1.2"));
    EXPECT_TRUE(s.shows("Protected"));
    EXPECT_TRUE(s.shows("Hide details"));
    EXPECT_TRUE(s.shows("Unavailable"));  // the install date
    EXPECT_EQ(s.press("Open Install Folder"), (std::vector<Message>{Message(Message::Request{R::OpenFileLocation{"C:\\App"}})}));
    EXPECT_EQ(s.press("Modify / Repair"), (std::vector<Message>{Message(Message::Request{R::ModifyApp{full}})}));
    EXPECT_EQ(s.press("Open Website ↗"),
              (std::vector<Message>{Message(Message::Request{R::OpenWebsite{"https://example.com/archiver"}})}));
    EXPECT_EQ(s.press("Uninstall"), (std::vector<Message>{Message(Message::ReviewUninstall{full})}));

    // The protected package: no Uninstall anywhere, a disabled Protected button, no website for FTP.
    page.set({bare});
    page.h.app->expanded_app = bare.id;
    Screen& p = page.show();
    EXPECT_FALSE(p.button("Uninstall"));
    EXPECT_FALSE(enabled(p, "Protected"));
    EXPECT_FALSE(p.shows("Open Website ↗"));
    EXPECT_FALSE(p.shows("Open Install Folder"));
    EXPECT_TRUE(p.shows("FTP://example.com"));
    EXPECT_TRUE(p.shows("Package full name"));

    // While a change runs every action is disabled; details stay usable.
    page.set({full});
    page.h.app->expanded_app = full.id;
    // busy disables every action but leaves the details toggle usable.
    page.h.app->busy = true;
    Screen& busy = page.show();
    for (const char* label : {"Open Install Folder", "Modify / Repair", "Open Website ↗", "Uninstall"})
        EXPECT_FALSE(enabled(busy, label)) << label;
    EXPECT_TRUE(enabled(busy, "Hide details"));
}

// A set pending_uninstall draws the confirmation card. The card names the app's kind and shows its
// uninstall_target verbatim. While busy, Confirm is disabled but Cancel stays enabled, so the
// review can always be dismissed.
TEST(AppsPage, UninstallConfirmationCard) {
    AppsPage page;
    InstalledApp app = program("Archiver", "Example Tools");
    page.set({app});
    page.h.app->pending_uninstall = app;
    Screen& s = page.show();
    EXPECT_TRUE(s.shows("Uninstall Archiver?"));
    EXPECT_TRUE(s.shows("Win32 uninstall command"));
    EXPECT_TRUE(s.shows("\"C:\\App\\uninstall.exe\""));
    EXPECT_EQ(s.press("Confirm uninstall"), (std::vector<Message>{Message(Message::ConfirmUninstall{})}));
    EXPECT_EQ(s.press("Cancel"), (std::vector<Message>{Message(Message::CancelUninstall{})}));
    page.h.app->busy = true;
    Screen& busy = page.show();
    EXPECT_FALSE(enabled(busy, "Confirm uninstall"));
    EXPECT_TRUE(enabled(busy, "Cancel"));
}

// HKLM32 is machine-wide, hence "Admin". In the card details its location is shown as the full Run
// key path from startup_registry_location. Remove only asks for review through
// ReviewStartupRemoval. Two entries are listed, yet exactly one Toggler is expected.
TEST(AppsPage, StartupCardsSwitchAndRemoval) {
    AppsPage page;
    page.h.app->apps_tab = AppsTab::StartupManager;
    StartupEntry run = entry("HKLM32", "Updater");
    StartupEntry folder = entry("StartupFolder", "Notes.lnk", "C:\\Users\\alex\\Startup\\Notes.lnk");
    folder.executable_found = false;
    page.set({}, {run, folder});
    page.h.app->expanded_startup_entry = run.id;
    Screen& s = page.show();
    EXPECT_TRUE(s.shows("Admin"));
    EXPECT_TRUE(s.shows("Executable found"));
    EXPECT_TRUE(s.shows("HKLM\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"));
    EXPECT_EQ(s.press("Open File Location"),
              (std::vector<Message>{Message(Message::Request{R::OpenFileLocation{"C:\\Tool\\tool.exe"}})}));
    EXPECT_EQ(s.press("Remove"), (std::vector<Message>{Message(Message::ReviewStartupRemoval{run})}));
    auto togglers = all_of<ui::Toggler>(s.ui().root());
    ASSERT_EQ(togglers.size(), 1u);

    // A program that is gone offers no folder; a Startup-folder item is named as one.
    page.h.app->expanded_startup_entry = folder.id;
    page.h.app->pending_startup_removal = folder;
    Screen& f = page.show();
    EXPECT_TRUE(f.shows("Missing on disk"));
    EXPECT_FALSE(f.shows("Open File Location"));
    EXPECT_TRUE(f.shows("Remove Notes.lnk from startup?"));
    EXPECT_TRUE(f.shows("Startup-folder item"));
    EXPECT_FALSE(f.shows("StartupFolder Registry Run entry"));
    page.h.app->pending_startup_removal = run;
    EXPECT_TRUE(page.show().shows("HKLM32 Registry Run entry"));

    // Nothing matches: the list's own notice above empty pagers.
    page.h.app->list_query = "nothing like it";
    Screen& none = page.show();
    EXPECT_TRUE(none.shows("No matching startup items"));
    EXPECT_TRUE(none.shows("0 results · Page 1 of 1"));
}

// The library refuses a maintenance command that names no program; its sentence is the status line.
TEST(AppsPage, RefusedMaintenanceCommandReachesTheStatusLine) {
    // Built from a name alone, so the harness uses its own test backend rather than the fixture
    // one. An entry in failures makes that bridge call fail with the given text, and the test
    // expects that text verbatim as an error status.
    Harness h(std::string("apps.installed"));
    const std::string refusal = "The registered command does not name a program, so it was not run.";
    h.backend().failures["bridge_modify_installed_app"] = refusal;
    const auto& apps = section_page_data(*h.app, Section::Apps)->installed_apps;
    ASSERT_FALSE(apps.empty());
    InstalledApp target = apps.front();
    target.modify_path = "editor.exe /modify";
    h.backend().installed_apps.front().modify_path = target.modify_path;
    h.send(Message::Request{R::ModifyApp{target}});
    EXPECT_EQ(zel_test::status_text(*h.app), refusal);
    EXPECT_TRUE(zel_test::status_is_error(*h.app));
}

TEST(AppsPage, FixtureFrameDrawsBothTabs) {
    // The fixture backend supplies 1650 installed apps, which make 28 pages, and 40 startup
    // entries, which fit on one page. The same Screen is reused, and each show() replaces what it
    // draws.
    Harness h(std::make_shared<zel_fixture::FixtureBackend>(), std::string("apps.installed"));
    const PageSnapshot* data = section_page_data(*h.app, Section::Apps);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->installed_apps.size(), 1650u);
    Screen s({content_width(h.app->window_width), 20000});
    s.show(apps_view(*h.app, *data));
    EXPECT_TRUE(s.shows("1650 results · Page 1 of 28"));
    h.app->apps_tab = AppsTab::StartupManager;
    s.show(apps_view(*h.app, *data));
    EXPECT_TRUE(s.shows("40 results · Page 1 of 1"));
}
