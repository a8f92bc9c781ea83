/*
 * Exercises the portable rules behind the installed-apps list and its uninstall and modify
 * actions, using a fake expander and folder probe in place of Windows. Uninstall entries are
 * filtered and turned into records. The collector collapses duplicates across registry roots and
 * package families, and the result is sorted by Unicode lower-cased name. The planning tests fix
 * which commands are refused and how program, arguments and parameters are split, expanded and
 * re-quoted. FakePackages records what consumer-app removal asks of its finder and remover, so
 * curation, outcomes and a throwing remover can be checked.
 */
#include "win_api/apps.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core_model/text.h"
#include "crt_argv.h"

namespace {

using win_api::AppKind;
using win_api::InstalledApp;
using win_api::UninstallValues;

// Windows' answers for the portable rules: one variable and a few folders that exist.
std::string fake_expand(std::string_view text) {
    std::string out(text);
    const std::string var = "%ProgramFiles%";
    // Each pass searches from the start again; the replacement holds no %ProgramFiles%, so the
    // loop ends once every occurrence is gone.
    for (std::size_t at; (at = out.find(var)) != std::string::npos;) out.replace(at, var.size(), "C:\\Program Files");
    return out;
}

win_api::AppPathProbe fake_probe() {
    static const std::set<std::string> folders = {"C:\\Program Files\\Tool", "C:\\Apps\\Icon", "C:\\"};
    // Only the three listed folders exist, the bare drive root among them, which the drive-root
    // icon case relies on.
    return {fake_expand, [](std::string_view path) { return folders.count(std::string(path)) != 0; }};
}

UninstallValues named(std::string name) {
    UninstallValues v;
    v.display_name = std::move(name);
    return v;
}

TEST(UninstallEntries, SkipRulesAndFields) {
    struct Case {
        const char* what;
        UninstallValues values;
        bool listed;
        std::optional<std::string> date;
        std::optional<std::string> location;
    };
    // Each variant starts from an entry named Tool, so its only difference from the plain case is
    // the one change.
    auto with = [](auto change) {
        UninstallValues v = named("Tool");
        change(v);
        return v;
    };
    // Only an all-digit date is reformatted, 20240131 to 2024-01-31; other forms, even with a
    // leading space, stay as stored, and a blank one becomes absent.
    const Case cases[] = {
        {"plain", named("Tool"), true, std::nullopt, std::nullopt},
        {"system component", with([](auto& v) { v.system_component = 1u; }), false, {}, {}},
        {"system component 0", with([](auto& v) { v.system_component = 0u; }), true, {}, {}},
        {"update of a parent", with([](auto& v) { v.has_parent_key_name = true; }), false, {}, {}},
        {"no name", UninstallValues{}, false, {}, {}},
        {"blank name", named(" \t\u3000"), false, {}, {}},
        {"digits date", with([](auto& v) { v.install_date = "20240131"; }), true, "2024-01-31", {}},
        {"hyphenated date", with([](auto& v) { v.install_date = "2024-01-31"; }), true, "2024-01-31", {}},
        {"slashed date", with([](auto& v) { v.install_date = "1/31/2024"; }), true, "1/31/2024", {}},
        {"leading space", with([](auto& v) { v.install_date = " 20240131"; }), true, " 20240131", {}},
        {"blank date", with([](auto& v) { v.install_date = "  "; }), true, std::nullopt, {}},
        {"install location expanded", with([](auto& v) { v.install_location = "%ProgramFiles%\\Tool"; }), true, {},
         "C:\\Program Files\\Tool"},
        {"blank location falls back to the icon",
         with([](auto& v) {
             // A lone space counts as blank, so the folder of the expanded, quoted icon path is
             // used instead, and only if the probe finds it.
             v.install_location = " ";
             v.display_icon = "\"%ProgramFiles%\\Tool\\tool.exe\",0";
         }),
         true, {}, "C:\\Program Files\\Tool"},
        {"unquoted icon with index", with([](auto& v) { v.display_icon = "C:\\Apps\\Icon\\a.exe,-101"; }), true, {},
         "C:\\Apps\\Icon"},
        {"icon folder missing", with([](auto& v) { v.display_icon = "C:\\Gone\\a.exe"; }), true, {}, std::nullopt},
        {"icon at a drive root", with([](auto& v) { v.display_icon = "C:\\a.exe"; }), true, {}, "C:\\"},
        {"unclosed quote", with([](auto& v) { v.display_icon = "\"C:\\Apps\\Icon\\a.exe"; }), true, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win_api::is_listed_uninstall_entry(c.values), c.listed);
        // Unlisted entries are never turned into records, so only listing is checked for them.
        if (!c.listed) continue;
        InstalledApp app = win_api::app_from_uninstall_entry("machine", "Key", c.values, fake_probe());
        EXPECT_EQ(app.install_date, c.date);
        EXPECT_EQ(app.install_location, c.location);
    }
}

TEST(UninstallEntries, RecordKeepsStoredTextsAndTrimsOnlyTheName) {
    // Only the name is trimmed; version and URL keep their spaces, and a blank modify path becomes
    // absent.
    UninstallValues v = named("  Tool Suite \n");
    v.display_version = " 1.0 ";
    v.publisher = "Maker";
    v.estimated_size = 2048u;
    v.url_info_about = "https://example.test/ ";
    v.modify_path = "  ";
    v.uninstall_string = "\"C:\\Program Files\\Tool\\un.exe\" /S";
    InstalledApp app = win_api::app_from_uninstall_entry("machine32", "{GUID}", v, fake_probe());
    // The id joins the root and the key name with a colon.
    EXPECT_EQ(app.id, "machine32:{GUID}");
    EXPECT_EQ(app.display_name, "Tool Suite");
    EXPECT_EQ(app.display_version, " 1.0 ");
    EXPECT_EQ(app.publisher, "Maker");
    EXPECT_EQ(app.estimated_size_kb, 2048u);
    EXPECT_EQ(app.url_info_about, "https://example.test/ ");
    EXPECT_EQ(app.modify_path, std::nullopt);
    EXPECT_EQ(app.uninstall_target, v.uninstall_string);
    EXPECT_EQ(app.kind, AppKind::Win32);
    EXPECT_FALSE(app.is_protected);
}

TEST(UninstallEntries, DisplayIconFile) {
    // A trailing comma and signed integer, spaces allowed, is an icon index and is dropped;
    // 2147483648 is one past the largest 32-bit signed value, so it is not an index. Otherwise the
    // whole trimmed text is the file, and an unclosed quote gives none.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"\"C:\\A B\\x.exe\",0", "C:\\A B\\x.exe"},
        {"C:\\A\\x.exe,-101", "C:\\A\\x.exe"},
        {"C:\\A\\x.exe , +7 ", "C:\\A\\x.exe"},
        {"C:\\A\\x,y.exe", "C:\\A\\x,y.exe"},                 // not an index: whole text
        {"C:\\A\\x.exe,2147483648", "C:\\A\\x.exe,2147483648"},  // out of range
        {"C:\\A\\x.exe,+-1", "C:\\A\\x.exe,+-1"},
        {"C:\\A\\x.exe,", "C:\\A\\x.exe,"},
        {"  C:\\A\\x.ico  ", "C:\\A\\x.ico"},
        {"\"C:\\A\\x.exe", std::nullopt},
    };
    for (const auto& [icon, file] : cases) EXPECT_EQ(win_api::display_icon_file(icon), file) << icon;
}

TEST(InstalledAppsCollector, ProgramsRegisteredTwiceAreListedOnceInRootOrder) {
    win_api::InstalledAppsCollector collector(fake_probe());
    UninstallValues tool = named("Tool");
    tool.display_version = "1.0";
    tool.publisher = "Maker";
    UninstallValues shouting = named(" TOOL ");
    shouting.display_version = "1.0";
    shouting.publisher = "MAKER";
    UninstallValues newer = tool;
    newer.display_version = "2.0";
    EXPECT_TRUE(collector.add_program("machine", "A", tool));
    // Name after trimming, version and publisher are compared without case, so this duplicates A
    // and is refused; the first registration wins.
    EXPECT_FALSE(collector.add_program("machine32", "B", shouting));
    // A different version makes this a separate program, which then blocks the same program under
    // the user root.
    EXPECT_TRUE(collector.add_program("machine32", "C", newer));
    EXPECT_FALSE(collector.add_program("user", "D", newer));
    EXPECT_FALSE(collector.add_program("user", "E", named("")));
    auto apps = std::move(collector).finish();
    ASSERT_EQ(apps.size(), 2u);
    // Both Tool records sort equal, so the stable sort keeps their registration order.
    EXPECT_EQ(apps[0].id, "machine:A");
    EXPECT_EQ(apps[1].id, "machine32:C");
}

TEST(InstalledAppsCollector, PackagesAndOrder) {
    win_api::InstalledAppsCollector collector(fake_probe());
    collector.add_program("user", "z", named("banana"));
    const char* names[] = {
        "Contoso.Notes_1.2.3.0_x64__8wekyb3d8bbwe",                  // main package
        "Contoso.Notes_1.2.3.0_neutral_split.scale-125_8wekyb3d8bbwe",  // resource package
        "contoso.notes_2.0.0.0_x64__8WEKYB3D8BBWE",                  // same family, later
        "Apple.Maps_5.0.0.0_neutral_~_abcdefghjkmnp",                // bundle
        "Microsoft.WindowsStore_22.0.0.0_x64__8wekyb3d8bbwe",        // Windows' own
        "Broken_1.0_x64_",                                           // four parts
    };
    std::vector<std::string> claimed;
    for (const char* name : names) {
        // Parts come back only for the first main package or bundle of each family; a resource
        // package, a later version of a family already claimed (matched without case) and a name
        // with four parts are refused.
        if (auto parts = collector.claim_package(name)) {
            claimed.push_back(name);
            collector.add_package(name, *parts, std::string("C:\\Packages\\") + parts->name);
        }
    }
    EXPECT_EQ(claimed, (std::vector<std::string>{names[0], names[3], names[4]}));
    auto apps = std::move(collector).finish();
    std::vector<std::string> order;
    for (const auto& app : apps) order.push_back(app.display_name);
    // Packages sort together with programs by case-folded name, so lowercase banana falls between
    // the capitalised package names.
    EXPECT_EQ(order, (std::vector<std::string>{"Apple.Maps", "banana", "Contoso.Notes", "Microsoft.WindowsStore"}));

    const InstalledApp& notes = apps[2];
    // The id joins package name and publisher id, which also fills the publisher field; the full
    // package name becomes the uninstall target.
    EXPECT_EQ(notes.id, "msix:Contoso.Notes_8wekyb3d8bbwe");
    EXPECT_EQ(notes.publisher, "8wekyb3d8bbwe");
    EXPECT_EQ(notes.display_version, "1.2.3.0");
    EXPECT_EQ(notes.uninstall_target, names[0]);
    EXPECT_EQ(notes.install_location, "C:\\Packages\\Contoso.Notes");
    EXPECT_EQ(notes.kind, AppKind::Msix);
    EXPECT_FALSE(notes.is_protected);
    // The package belonging to Windows itself is marked protected.
    EXPECT_TRUE(apps[3].is_protected);
}

TEST(InstalledApps, SortIsStableAndUsesUnicodeLowerCase) {
    std::vector<InstalledApp> apps(4);
    // É and é fold to the same key, so the stable sort keeps first ahead of second.
    apps[0].display_name = "\xC3\x89" "clair";  // É
    apps[0].id = "first";
    apps[1].display_name = "apple";
    apps[2].display_name = "\xC3\xA9" "clair";  // é
    apps[2].id = "second";
    apps[3].display_name = "Banana";
    win_api::sort_installed_apps(apps);
    EXPECT_EQ(apps[0].display_name, "apple");
    EXPECT_EQ(apps[1].display_name, "Banana");
    EXPECT_EQ(apps[2].id, "first");
    EXPECT_EQ(apps[3].id, "second");
}

InstalledApp program(std::string command) {
    InstalledApp app;
    app.display_name = "Tool";
    app.uninstall_target = std::move(command);
    return app;
}

TEST(PlanUninstall, RefusalsAndPackages) {
    InstalledApp flagged = program("C:\\un.exe");
    flagged.is_protected = true;
    InstalledApp store;
    store.kind = AppKind::Msix;
    store.display_name = "Microsoft.WindowsStore";
    store.uninstall_target = "Contoso.Notes_1_x64__p";
    InstalledApp sneaky;
    sneaky.kind = AppKind::Msix;
    sneaky.display_name = "Notes";
    sneaky.uninstall_target = "Microsoft.WindowsStore_1_x64__8wekyb3d8bbwe";
    InstalledApp notes = sneaky;
    notes.uninstall_target = "Contoso.Notes_1_x64__p";

    // A Windows-owned full name as target is refused even with the flag clear and an ordinary
    // display name; the 12-character command holds an embedded NUL and is refused like a blank
    // one.
    const std::pair<InstalledApp, std::string> refused[] = {
        {flagged, "Tool is a protected Windows app"},
        {store, "Microsoft.WindowsStore is a protected Windows app"},
        {sneaky, "Notes is a protected Windows app"},  // flag clear, full name of Windows' own
        {InstalledApp{}, "The app has no valid uninstall command"},
        {program(" \t"), "The app has no valid uninstall command"},
        {program(std::string("C:\\un.exe\0/x", 12)), "The app has no valid uninstall command"},
        {program("\"C:\\un.exe /S"), "Unclosed quote in uninstall command"},
    };
    for (const auto& [app, text] : refused) {
        auto plan = win_api::plan_uninstall(app, fake_expand);
        ASSERT_FALSE(plan) << text;
        EXPECT_EQ(plan.error(), text);
    }
    auto plan = win_api::plan_uninstall(notes, fake_expand);
    ASSERT_TRUE(plan);
    // A package plan carries the full package name and no parameters.
    EXPECT_EQ(*plan, (win_api::UninstallLaunch{AppKind::Msix, "Contoso.Notes_1_x64__p", ""}));
}

TEST(PlanUninstall, ProgramRunsWithItsArgumentsExpandedAndQuoted) {
    struct Case {
        const char* command;
        const char* program;
        std::vector<std::string> arguments;  // as the uninstaller must receive them
    } cases[] = {
        {"MsiExec.exe /I{1234-5678} /qb", "MsiExec.exe", {"/X{1234-5678}", "/qb"}},
        {"\"%ProgramFiles%\\Tool\\un.exe\" /D=\"%ProgramFiles%\\Tool\\\" --flag", "C:\\Program Files\\Tool\\un.exe",
         {"/D=C:\\Program Files\\Tool\\", "--flag"}},
        {"C:\\Tool\\un.exe say\"a b\"c \"\"", "C:\\Tool\\un.exe", {"saya bc"}},
        {"rundll32 shell32.dll,Control_RunDLL x", "rundll32", {"shell32.dll,Control_RunDLL", "x"}},
    };
    // The MsiExec /I switch becomes /X, and each argument is expanded and re-quoted so that
    // CRT-style splitting gives back exactly the listed strings, keeping a trailing backslash and
    // dropping an empty quoted argument.
    for (const Case& c : cases) {
        auto plan = win_api::plan_uninstall(program(c.command), fake_expand);
        ASSERT_TRUE(plan) << c.command;
        EXPECT_EQ(plan->target, c.program);
        EXPECT_EQ(test_argv::split_like_crt(plan->parameters), c.arguments) << plan->parameters;
    }
}

TEST(PlanModify, ParametersAreTheRestOfTheExpandedLine) {
    // Unlike removal, modify passes the rest of the expanded line untouched, /I included, with the
    // spaces after the program dropped.
    struct Case {
        const char* line;
        const char* program;
        const char* parameters;
    } cases[] = {
        {"MsiExec.exe /I{ABC} REINSTALL=ALL", "MsiExec.exe", "/I{ABC} REINSTALL=ALL"},  // switches untouched
        {"\"%ProgramFiles%\\Tool\\setup.exe\"   /modify \"x y\"", "C:\\Program Files\\Tool\\setup.exe",
         "/modify \"x y\""},
        {"  C:\\Tool\\setup.exe", "C:\\Tool\\setup.exe", ""},
        {"C:\\Tool\\setup /repair", "C:\\Tool\\setup", "/repair"},
    };
    for (const Case& c : cases) {
        InstalledApp app;
        app.modify_path = c.line;
        auto plan = win_api::plan_modify(app, fake_expand);
        ASSERT_TRUE(plan) << c.line;
        EXPECT_EQ(*plan, (win_api::ModifyLaunch{c.program, c.parameters})) << c.line;
    }
    InstalledApp none;
    EXPECT_EQ(win_api::plan_modify(none, fake_expand).error(), "The app has no valid modify command");
    none.modify_path = std::string("a.exe\0", 6);
    EXPECT_EQ(win_api::plan_modify(none, fake_expand).error(), "The app has no valid modify command");
    none.modify_path = "   ";
    // A blank line reaches the command parser and gets its empty-command message, while an absent
    // path or one with an embedded NUL is refused earlier.
    EXPECT_EQ(win_api::plan_modify(none, fake_expand).error(), "Empty uninstall command");
}

TEST(CommandLineRest, QuotedAndUnquotedPrograms) {
    EXPECT_EQ(win_api::command_line_rest("\"C:\\a b\\x.exe\" /q", "C:\\a b\\x.exe"), "/q");
    // A quoted program ends at the next quote whatever program is expected; an unquoted one must
    // match the expected program, and an unclosed quote leaves nothing.
    EXPECT_EQ(win_api::command_line_rest("\"C:\\a\"b /q", "C:\\other"), "b /q");  // after the next quote
    EXPECT_EQ(win_api::command_line_rest("\"unclosed /q", "x"), "");
    EXPECT_EQ(win_api::command_line_rest("x.exe /q", "y.exe"), "");
}

TEST(LaunchProgramForm, OnlyExecutablesRun) {
    using win_api::ProgramForm;
    // Full paths need a drive or UNC root and an .exe extension in any case; bare names may omit
    // .exe; scripts, folders, a nameless .exe, URLs and relative or drive-relative paths are
    // refused.
    const std::pair<const char*, ProgramForm> cases[] = {
        {"C:\\Program Files\\Tool\\un.exe", ProgramForm::FullPath},
        {"c:\\tool\\UNINS000.EXE", ProgramForm::FullPath},
        {"\\\\server\\share\\un.exe", ProgramForm::FullPath},
        {"msiexec", ProgramForm::BareName},
        {"MsiExec.exe", ProgramForm::BareName},
        {"C:\\Tool\\readme.txt", ProgramForm::Refused},
        {"C:\\Tool\\uninstall.bat", ProgramForm::Refused},
        {"C:\\Tool\\", ProgramForm::Refused},
        {"C:\\Tool\\.exe", ProgramForm::Refused},
        {"https://example.test/un.exe", ProgramForm::Refused},
        {"..\\un.exe", ProgramForm::Refused},
        {"Tool\\un.exe", ProgramForm::Refused},
        {"C:un.exe", ProgramForm::Refused},
        {"", ProgramForm::Refused},
    };
    for (const auto& [program, form] : cases) EXPECT_EQ(win_api::launch_program_form(program), form) << program;
}

// ---- Consumer app removal ------------------------------------------------------------------------

struct FakePackages {
    // Families the finder was asked for, in call order.
    std::vector<std::string> queried;
    // Full names the remover received.
    std::vector<std::string> removed;
    // Returned by every finder call; the default means no package was found.
    win_api::Result<std::optional<std::string>> answer = std::optional<std::string>{};
    win_api::Status removal = win_api::Ok{};
    // Makes the remover throw before it records anything.
    bool throw_on_remove = false;

    win_api::PackageFinder finder() {
        // The callbacks capture this, so the FakePackages must outlive them.
        return [this](std::string_view family) {
            queried.emplace_back(family);
            return answer;
        };
    }
    win_api::PackageRemover remover() {
        return [this](std::string_view full_name) -> win_api::Status {
            if (throw_on_remove) throw std::runtime_error("boom");
            removed.emplace_back(full_name);
            return removal;
        };
    }
};

TEST(ConsumerAppRemoval, OnlyCuratedFamiliesInTheCataloguesSpelling) {
    const auto catalogue = core_model::removable_apps();
    ASSERT_FALSE(catalogue.empty());
    const std::string family(catalogue[0].package_family);
    const std::string display(catalogue[0].display_name);

    FakePackages packages;
    packages.answer = std::optional<std::string>("Full_1_x64__p");
    // The family is given in upper case, yet the finder is queried in the catalogue's own
    // spelling.
    auto done = win_api::remove_catalog_package(core_model::ascii_upper(family), packages.finder(), packages.remover());
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, "Removed " + display + " for the current user.");
    EXPECT_EQ(packages.queried, std::vector<std::string>{family});
    EXPECT_EQ(packages.removed, std::vector<std::string>{"Full_1_x64__p"});

    FakePackages outside;
    outside.answer = std::optional<std::string>("Contoso.Notes_1_x64__p");
    // A family outside the catalogue is refused before the finder or remover is called.
    auto refused = win_api::remove_catalog_package("Contoso.Notes_p", outside.finder(), outside.remover());
    EXPECT_EQ(refused.error(), "Package family is outside the curated consumer-app list");
    EXPECT_TRUE(outside.queried.empty());
    EXPECT_TRUE(outside.removed.empty());
}

TEST(ConsumerAppRemoval, Outcomes) {
    FakePackages missing;
    auto none = win_api::remove_user_package("F_p", "Notes", missing.finder(), missing.remover());
    // Finding nothing is a success with an explanatory message, not an error.
    EXPECT_EQ(*none, "No removable Notes package is installed for the current user.");
    EXPECT_TRUE(missing.removed.empty());

    FakePackages unreadable;
    unreadable.answer = win_api::Error{"Class not registered (0x80040154)"};
    // Finder errors are prefixed with the display name, while remover errors pass through
    // unchanged.
    EXPECT_EQ(win_api::remove_user_package("F_p", "Notes", unreadable.finder(), unreadable.remover()).error(),
              "Could not inspect Notes: Class not registered (0x80040154)");

    FakePackages refusing;
    refusing.answer = std::optional<std::string>("F_1_x64__p");
    refusing.removal = win_api::Error{"Could not remove MSIX package F_1_x64__p: Access is denied. (0x80070005)"};
    EXPECT_EQ(win_api::remove_user_package("F_p", "Notes", refusing.finder(), refusing.remover()).error(),
              "Could not remove MSIX package F_1_x64__p: Access is denied. (0x80070005)");

    FakePackages crashing;
    crashing.answer = std::optional<std::string>("F_1_x64__p");
    crashing.throw_on_remove = true;
    const std::string family(core_model::removable_apps()[0].package_family);
    // A remover that throws yields this fault sentence instead of an exception escaping the call.
    EXPECT_EQ(win_api::remove_catalog_package(family, crashing.finder(), crashing.remover()).error(),
              "Package removal thread stopped unexpectedly");
}

}  // namespace
