// Installed apps against the registry, and uninstall / modify launches through the shell.
#include "win_api/apps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core_model/text.h"

#include "win/apps_windows.h"
#include "peer_recording.h"
#include "win_api/reg.h"
#include "win_api/user_packages.h"
#include "win_test_util.h"

namespace {

using win_api::InstalledApp;

// Builds a per-process name from a fixed prefix, the stem and the current process id, so separate
// test processes use distinct registry keys and folders; stem "Same" in process 1234 ends in
// ".Same.1234".
std::string unique(const std::string& stem) { return "QuorvaneTest." + stem + "." + std::to_string(GetCurrentProcessId()); }

// Fixture subkeys of the real Uninstall views, removed with everything below them.
class UninstallFixture {
public:
    // Creates the subkey, or opens it if it exists, below the Uninstall path of root in the chosen
    // view: KEY_WOW64_64KEY, KEY_WOW64_32KEY, or 0 for the default. If creation fails, key_ stays
    // null and ok() reports false, which each test asserts before writing.
    UninstallFixture(HKEY root, REGSAM view, std::string name) : root_(root), view_(view), name_(std::move(name)) {
        HKEY key = nullptr;
        const std::wstring path = win_api::to_wide(std::string(win_api::kUninstallKeyPath) + "\\" + name_);
        RegCreateKeyExW(root_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr, &key, nullptr);
        key_.reset(key);
    }
    ~UninstallFixture() {
        // The entry's own handle is closed first. The tree is then deleted through the parent,
        // reopened in the view used at creation; if the parent cannot be opened, the entry stays.
        key_.reset();
        HKEY parent = nullptr;
        if (RegOpenKeyExW(root_, win_api::to_wide(win_api::kUninstallKeyPath).c_str(), 0, KEY_ALL_ACCESS | view_,
                          &parent) == ERROR_SUCCESS) {
            RegDeleteTreeW(parent, win_api::to_wide(name_).c_str());
            RegCloseKey(parent);
        }
    }
    bool ok() const { return key_.get() != nullptr; }
    // Writes through reg_set_string, as REG_SZ unless told otherwise, ignores the result, and
    // returns the fixture so writes chain.
    UninstallFixture& text(const char* name, const std::string& value, DWORD type = REG_SZ) {
        (void)win_api::reg_set_string(key_, name, value, type);
        return *this;
    }
    // Stores a four-byte REG_DWORD, the type the lister must see for SystemComponent and
    // EstimatedSize below.
    UninstallFixture& dword(const char* name, DWORD value) {
        RegSetValueExW(key_, win_api::to_wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
        return *this;
    }

private:
    // Root and view are kept so the destructor reopens the parent in the entry's own view.
    HKEY root_;
    REGSAM view_;
    std::string name_;
    win_api::RegKey key_;
};

// Linear search by id that returns null when the id is absent; the pointer stays valid only while
// apps is unchanged.
const InstalledApp* find_app(const std::vector<InstalledApp>& apps, const std::string& id) {
    auto it = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& a) { return a.id == id; });
    return it == apps.end() ? nullptr : &*it;
}

// Creates the folder under the system temp directory if it is missing, and returns its native wide
// path converted to UTF-8.
std::string temp_folder(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(dir);
    return win_api::wide_to_string(dir.native().c_str(), dir.native().size());
}

TEST(InstalledAppsWine, UninstallViewsWithFixtures) {
    const std::string same = unique("Same"), hidden = unique("Hidden"), child = unique("Child"), mine = unique("Mine");
    const std::string icon_dir = temp_folder(unique("icon"));
    // The same key name is used in both machine views. Only the "machine:" id is expected, so two
    // entries that are equal in name and version, and differ only in the case of Publisher, are
    // listed once.
    UninstallFixture in64(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, same);
    UninstallFixture in32(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, same);
    UninstallFixture system_part(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, hidden);
    UninstallFixture update(HKEY_CURRENT_USER, 0, child);
    UninstallFixture user(HKEY_CURRENT_USER, 0, mine);
    ASSERT_TRUE(in64.ok() && in32.ok() && system_part.ok() && update.ok() && user.ok());

    // The padding spaces here must be trimmed from the listed name.
    in64.text("DisplayName", " " + same + " ").text("DisplayVersion", "1.0").text("Publisher", "Maker");
    in32.text("DisplayName", same).text("DisplayVersion", "1.0").text("Publisher", "MAKER");
    // A DWORD SystemComponent of 1 keeps the entry out of the list.
    system_part.text("DisplayName", hidden).dword("SystemComponent", 1);
    // ParentKeyName alone, though empty, is expected to drop the entry.
    update.text("DisplayName", child).text("ParentKeyName", "");
    // InstallDate yyyymmdd must come back as "2023-11-05". The install location is DisplayIcon's
    // folder, with the quotes and ",0" removed. The REG_EXPAND_SZ uninstall string keeps
    // %SystemRoot% unexpanded.
    user.text("DisplayName", mine)
        .text("InstallDate", "20231105")
        .dword("EstimatedSize", 4096)
        .text("DisplayIcon", "\"" + icon_dir + "\\app.exe\",0")
        .text("UninstallString", "%SystemRoot%\\un.exe /S", REG_EXPAND_SZ)
        .text("SystemComponent", "1");  // a string does not hide it

    // Reads the machine's real Uninstall views, so other apps appear too; the checks look only for
    // fixture ids.
    auto apps = win_api::list_installed_apps();
    ASSERT_TRUE(apps) << apps.error();
    const InstalledApp* listed = find_app(*apps, "machine:" + same);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->display_name, same);
    EXPECT_EQ(find_app(*apps, "machine32:" + same), nullptr);
    EXPECT_EQ(find_app(*apps, "machine:" + hidden), nullptr);
    EXPECT_EQ(find_app(*apps, "user:" + child), nullptr);

    const InstalledApp* own = find_app(*apps, "user:" + mine);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->install_date, "2023-11-05");
    EXPECT_EQ(own->estimated_size_kb, 4096u);
    EXPECT_EQ(own->install_location, icon_dir);
    EXPECT_EQ(own->uninstall_target, "%SystemRoot%\\un.exe /S");  // as stored

    // Sorted by lower-cased name throughout.
    for (std::size_t i = 1; i < apps->size(); ++i) {
        EXPECT_LE(core_model::to_lower((*apps)[i - 1].display_name), core_model::to_lower((*apps)[i].display_name));
    }
    std::filesystem::remove_all(std::filesystem::path(win_api::to_wide(icon_dir)));
}

TEST(InstalledAppsWine, PackageRepository) {
    // A scratch key below HKEY_CURRENT_USER serves as the package repository the listing is
    // pointed at.
    win_test::ScratchKey repository("apps-packages");
    // The resource package and the upper-cased name share name and publisher segment with the
    // first entry, so only two apps are expected.
    const char* names[] = {"Contoso.Notes_1.0.0.0_x64__p1", "Contoso.Notes_1.0.0.0_neutral_split.scale-150_p1",
                           "Contoso.Maps_2.0.0.0_neutral_~_p2", "CONTOSO.NOTES_2.0.0.0_x64__P1"};
    for (const char* name : names) {
        auto key = win_api::reg_create_key(HKEY_CURRENT_USER, repository.path() + "\\" + name);
        ASSERT_TRUE(key);
        (void)win_api::reg_set_string(*key, "PackageRootFolder", std::string("C:\\Packages\\") + name, REG_SZ);
    }
    auto apps = win_api::list_installed_apps_from({}, HKEY_CURRENT_USER, repository.path());
    ASSERT_TRUE(apps) << apps.error();
    // Ids are "msix:" plus the package name and the last segment of the full name. Maps sorts
    // before Notes, and the merged Notes app keeps names[0] as its target and location.
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ((*apps)[0].id, "msix:Contoso.Maps_p2");
    EXPECT_EQ((*apps)[1].id, "msix:Contoso.Notes_p1");
    EXPECT_EQ((*apps)[1].uninstall_target, names[0]);
    EXPECT_EQ((*apps)[1].install_location, std::string("C:\\Packages\\") + names[0]);

    // A repository key that does not exist yields an empty list, not an error.
    auto missing = win_api::list_installed_apps_from({}, HKEY_CURRENT_USER, repository.path() + "\\Absent");
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
}

InstalledApp peer_app(const std::string& uninstall) {
    InstalledApp app;
    app.display_name = "Peer";
    app.uninstall_target = uninstall;
    return app;
}

TEST(InstalledAppsWine, UninstallerGetsItsArgumentsExactly) {
    // Set before the launch so %QV_TEST_WORD% expands; passing nullptr at the end removes it.
    SetEnvironmentVariableW(L"QV_TEST_WORD", L"expanded value");
    // Collects the lines the peer program writes: a first line the checks skip, then one bracketed
    // line per argument.
    win_test::PeerRecording recording;
    const std::string peer = win_test::peer_path();
    // Covers a quoted argument containing a space, a trailing backslash that must escape nothing,
    // an environment reference, and braces.
    const std::string command = "\"" + peer + "\" \"two words\" C:\\dir\\ %QV_TEST_WORD% /I{X}";
    auto launched = win_api::uninstall_app(peer_app(command));
    ASSERT_TRUE(launched) << launched.error();
    EXPECT_EQ(*launched, "Launched uninstaller for Peer");
    const auto lines = recording.wait_lines();
    // Five lines: the skipped one plus four arguments, each exactly as written, except the
    // variable, which arrives expanded.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"[two words]", "[C:\\dir\\]", "[expanded value]", "[/I{X}]"}));
    SetEnvironmentVariableW(L"QV_TEST_WORD", nullptr);
}

TEST(InstalledAppsWine, ModifyPassesItsParametersAsWritten) {
    win_test::PeerRecording recording;
    InstalledApp app;
    app.display_name = "Peer";
    const std::string peer = win_test::peer_path();
    app.modify_path = "\"" + peer + "\" /I{X} \"x y\"";
    auto launched = win_api::modify_installed_app(app);
    ASSERT_TRUE(launched) << launched.error();
    EXPECT_EQ(*launched, "Launched maintenance for Peer");
    const auto lines = recording.wait_lines();
    // The skipped line plus two parameters, passed unchanged.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "[/I{X}]");
    EXPECT_EQ(lines[2], "[x y]");
}

TEST(InstalledAppsWine, OnlyExecutablesAreStarted) {
    const std::string folder = temp_folder(unique("docs"));
    const std::string document = folder + "\\readme.txt";
    // The file exists, so refusal must come from its kind, not its absence.
    std::ofstream(std::filesystem::path(win_api::to_wide(document))) << "not a program";
    // A document, a URL and a name that resolves to nothing all get the same sentence, and nothing
    // is started.
    const std::pair<InstalledApp, std::string> refused[] = {
        {peer_app("\"" + document + "\" /S"), "The app has no valid uninstall command"},
        {peer_app("https://example.test/un.exe"), "The app has no valid uninstall command"},
        {peer_app("QuorvaneNoSuchUninstaller /S"), "The app has no valid uninstall command"},
    };
    for (const auto& [app, text] : refused) {
        auto result = win_api::uninstall_app(app);
        ASSERT_FALSE(result) << app.uninstall_target.value_or("");
        EXPECT_EQ(result.error(), text);
    }
    InstalledApp modify;
    modify.display_name = "Doc";
    modify.modify_path = document;
    EXPECT_EQ(win_api::modify_installed_app(modify).error(), "The app has no valid modify command");

    // A bare program name is resolved to a full path ending in \msiexec.exe.
    auto msiexec = win_api::resolve_launch_program("msiexec", "refused");
    ASSERT_TRUE(msiexec) << msiexec.error();
    EXPECT_TRUE(core_model::ends_with_ignore_ascii_case(*msiexec, "\\msiexec.exe")) << *msiexec;
    std::filesystem::remove_all(std::filesystem::path(win_api::to_wide(folder)));
}

TEST(InstalledAppsWine, OpenLocationOfAMissingPath) {
    auto result = win_api::open_item_location("C:\\QuorvaneNoSuchFolder\\x.exe");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Path does not exist: C:\\QuorvaneNoSuchFolder\\x.exe");
}

TEST(InstalledAppsWine, PackageManagerFailuresAreWorded) {
    // Wine has no package manager class; Windows has no such package. Either way the removal fails
    // with its sentence, and nothing is removed.
    auto removed = win_api::remove_msix_package("QuorvaneTest.None_1.0.0.0_x64__0000000000000");
    ASSERT_FALSE(removed);
    // rfind at position 0 is a starts-with check: the fixed sentence and ": " lead, followed by
    // the platform's detail.
    EXPECT_EQ(removed.error().rfind("Could not remove MSIX package QuorvaneTest.None_1.0.0.0_x64__0000000000000: ", 0), 0u)
        << removed.error();

    // The lookup decides which outcome removal must report. A lookup finding no package means
    // removal succeeds with a "nothing removable" sentence. A failed lookup means removal fails
    // with the lookup's error behind "Could not inspect None: ".
    auto found = win_api::find_user_packages("QuorvaneTest.None_0000000000000");
    auto outcome = win_api::remove_user_package("QuorvaneTest.None_0000000000000", "None");
    if (found) {
        EXPECT_EQ(*found, std::nullopt);
        EXPECT_EQ(*outcome, "No removable None package is installed for the current user.");
    } else {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), "Could not inspect None: " + found.error());
    }
}

}  // namespace
