// Journal entries of every journalled change, the compare-first kinds, undo and dismiss.
#include <gtest/gtest.h>

#include "core_model/undo_journal.h"
#include "fake_backend.h"
#include "store_files.h"
#include "zel_app/backend_ops.h"

using namespace zel_app;
using namespace zel_test;
using R = BackendRequest;
using C = core_model::AdminCommand;
using core_model::UndoEntry;

namespace {

// Reads the journal through the backend's file system, the same one apply_action writes to, with
// the oldest entry first.
std::vector<UndoEntry> journal(FakeBackend& backend) {
    return core_model::load_undo_journal(backend.undo_history_path(), backend.file_system());
}

// Flattens an answer into one comparable string: an error becomes "error: " plus its text, a
// Message outcome becomes its text, Saved becomes "saved", and any other outcome "other".
std::string message_text(const ChangeAnswer& answer) {
    if (!answer) return "error: " + answer.error();
    if (const auto* m = std::get_if<ChangeOutcome::Message>(&answer.value().value)) return m->text;
    if (std::holds_alternative<ChangeOutcome::Saved>(answer.value().value)) return "saved";
    return "other";
}

}  // namespace

// Each case runs on a fresh backend whose wall clock reads 1,750,000,000, so the entry's timestamp
// is known. The before values in the table are the fake backend's starting state, such as the Chat
// startup command and mouse speed 10.
TEST(Journal, EveryJournalledChangeWritesItsEntryAfterWindowsAcceptedIt) {
    struct Case {
        const char* name;
        // Takes the backend so a case can pick an item from its lists or prime an admin answer
        // before building the request.
        std::function<BackendRequest(FakeBackend&)> make;
        UndoEntry entry;
        std::string status;
    };
    // Differs from the fake's input settings only in mouse speed, 10 to 15 as the expected entry
    // reads. Every other part appears unchanged on both sides.
    win_api::InputSettings faster;
    faster.mouse_speed = 15;
    const Case cases[] = {
        {"startup toggle", [](FakeBackend&) { return R::SetStartupEnabled{"HKCU:Chat", "Chat", false}; },
         {0, "startup.HKCU:Chat", "Chat", "On", "Off"}, "Startup setting saved"},
        {"startup removal", [](FakeBackend& b) { return R::RemoveStartupEntry{b.startup_entries[0]}; },
         {0, "startup.HKCU:Chat", "Removed startup entry Chat", "chat.exe --tray", "Removed"}, "Startup entry removed"},
        {"personalization toggle", [](FakeBackend&) { return R::SetPersonalizationOption{PersonalizeToggle::AppTheme, true}; },
         {0, "personalize.AppTheme", "Light mode for apps", "Off", "On"}, "Personalization saved"},
        {"wallpaper on every monitor",
         [](FakeBackend&) { return R::SetWallpaper{std::nullopt, "C:\\new.jpg", win_api::WallpaperFit::Fit}; },
         {0, "personalize.wallpaper", "Desktop wallpaper · All monitors",
          "Fill · Monitor 1: C:\\Pictures\\a.jpg\nMonitor 2: C:\\Pictures\\b.jpg", "Fit · C:\\new.jpg"},
         "Wallpaper applied"},
        {"wallpaper on one monitor",
         [](FakeBackend&) { return R::SetWallpaper{std::string("\\\\?\\DISPLAY#2"), "C:\\b2.jpg", win_api::WallpaperFit::Span}; },
         {0, "personalize.wallpaper", "Desktop wallpaper · Monitor 2", "Fill · C:\\Pictures\\b.jpg", "Span · C:\\b2.jpg"},
         "Wallpaper applied"},
        {"privacy", [](FakeBackend&) { return R::SetPrivacyPermission{"webcam", true}; },
         {0, "privacy.webcam", "Privacy permission", "Off", "On"}, "Privacy permission saved"},
        {"app package uninstall", [](FakeBackend& b) { return R::UninstallApp{b.installed_apps[1]}; },
         {0, "apps.uninstall.msix:Weather_8wekyb", "Removed · Weather", "Installed", "Removed"},
         "Uninstall started for Weather"},
        {"desktop program uninstall", [](FakeBackend& b) { return R::UninstallApp{b.installed_apps[0]}; },
         {0, "apps.uninstall.HKLM:Editor", "Uninstall requested · Text Editor", "Installed", "Uninstall requested"},
         "Uninstall started for Text Editor"},
        {"input settings", [faster](FakeBackend&) { return R::ApplyInputSettings{faster}; },
         {0, "devices.input", "Mouse and keyboard settings",
          "Mouse speed 10 · Precision On · Wheel lines 3 · Keyboard delay 1 · Keyboard speed 31 · Touchpad tap On · "
          "Natural scroll On · AutoPlay On",
          "Mouse speed 15 · Precision On · Wheel lines 3 · Keyboard delay 1 · Keyboard speed 31 · Touchpad tap On · "
          "Natural scroll On · AutoPlay On"},
         "Input settings applied"},
        {"plan activation", [](FakeBackend&) { return R::ActivatePowerPlan{"8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}; },
         {0, "power.active", "Active power plan", "381B4222-F694-41F0-9685-FF5BB260DF2E",
          "8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"},
         "Power plan activated"},
        {"created plan that activates",
         [](FakeBackend& b) {
             // The CreatePowerPlan answer is primed. With the activate flag set, the entry records
             // the switch from the active plan to the created plan's id, which comes from the fake
             // backend rather than from the request.
             b.answer_admin("CreatePowerPlan", core_model::AdminResponse{true, "Created Quiet 2", false});
             return R::Elevated{C::CreatePowerPlan{"381B4222-F694-41F0-9685-FF5BB260DF2E", "Quiet 2", true}};
         },
         {0, "power.active", "Activated Quiet 2", "381B4222-F694-41F0-9685-FF5BB260DF2E",
          "99999999-0000-0000-0000-000000000001"},
         "Created Quiet 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend;
        backend.fake_clock.set_wall_seconds(1'750'000'000);
        auto answer = apply_action(c.make(backend), backend);
        EXPECT_EQ(message_text(answer), c.status);
        auto entries = journal(backend);
        ASSERT_EQ(entries.size(), 1u);
        UndoEntry expected = c.entry;
        // Table entries carry 0 as their time; the expected entry takes the clock's value instead.
        expected.timestamp_unix = 1'750'000'000;
        EXPECT_EQ(entries[0], expected);
    }
}

// Changes that compare first write nothing when Windows already holds the value and answer
// "saved". Refused or failed changes answer with their error and also write nothing.
TEST(Journal, UnchangedValuesAndRefusedChangesWriteNothing) {
    struct Case {
        const char* name;
        std::function<BackendRequest(FakeBackend&)> make;
        std::string answer;
    };
    const Case cases[] = {
        {"plan already active, GUID in other letter case",
         [](FakeBackend&) { return R::ActivatePowerPlan{"381b4222-f694-41f0-9685-ff5bb260df2e"}; }, "saved"},
        {"startup entry already on", [](FakeBackend&) { return R::SetStartupEnabled{"HKCU:Chat", "Chat", true}; }, "saved"},
        {"permission already allowed", [](FakeBackend&) { return R::SetPrivacyPermission{"location", true}; }, "saved"},
        {"input draft equal to Windows", [](FakeBackend& b) { return R::ApplyInputSettings{b.input_settings}; }, "saved"},
        {"toggle already off", [](FakeBackend&) { return R::SetPersonalizationOption{PersonalizeToggle::Hidden, false}; },
         "saved"},
        {"created plan without activation", [](FakeBackend&) {
             // No admin answer is primed for this case. The expected text is Done, and with no
             // activation no entry is written.
             return R::Elevated{C::CreatePowerPlan{"381B4222-F694-41F0-9685-FF5BB260DF2E", "Quiet 2", false}};
         }, "Done"},
        {"startup command edited outside the program",
         [](FakeBackend& b) {
             // The request carries a copy taken before the command is edited, so the entry it
             // names no longer matches what the backend holds.
             auto entry = b.startup_entries[0];
             b.startup_entries[0].command = "chat.exe --other";
             return R::RemoveStartupEntry{entry};
         },
         "error: The startup entry changed. Review the refreshed entry before removing it."},
        {"a protected app", [](FakeBackend& b) { return R::UninstallApp{b.installed_apps[2]}; },
         "error: This app is unavailable for uninstall."},
        {"the writer failed",
         [](FakeBackend& b) {
             // A failure keyed by a bridge call's name makes that call fail with the given text,
             // which the answer repeats as its error.
             b.failures["bridge_set_capability_access"] = "Access is denied.";
             return R::SetPrivacyPermission{"webcam", true};
         },
         "error: Access is denied."},
        {"a monitor that went away",
         [](FakeBackend&) { return R::SetWallpaper{std::string("\\\\?\\DISPLAY#9"), "C:\\x.jpg", win_api::WallpaperFit::Fill}; },
         "error: The selected monitor is no longer available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend backend;
        // The request, with any edit or primed failure, is built before apply_action runs, and the
        // journal must stay empty in every case.
        EXPECT_EQ(message_text(apply_action(c.make(backend), backend)), c.answer);
        EXPECT_TRUE(journal(backend).empty());
    }
}

// An unreadable journal neither blocks nor reverts the change. The permission stays allowed, the
// status adds a history failure, and the corrupt file is left byte for byte.
TEST(Journal, AJournalThatCannotBeWrittenDoesNotUndoTheChange) {
    FakeBackend backend;
    write_file(backend.undo_history_path(), "{ not a journal");
    auto answer = apply_action(R::SetPrivacyPermission{"webcam", true}, backend);
    std::string text = message_text(answer);
    // rfind from position 0 is a prefix test, since the parser's own message follows the fixed
    // text.
    EXPECT_EQ(text.rfind("Privacy permission saved. History could not be saved · parse undo failed: ", 0), 0u) << text;
    // Index 1 is the permission the webcam request sets, the same index the Undo tests read.
    EXPECT_TRUE(backend.privacy_permissions[1].allowed);
    EXPECT_EQ(read_file(backend.undo_history_path()), "{ not a journal");
}

// Only exact forms parse: a power plan pair, or a toggle id with On and Off values. A wrongly
// cased id or value, a wallpaper, a startup removal, input settings and app entries give no
// action, while an empty name after "privacy." still parses.
TEST(Journal, ParseUndoEntry) {
    struct Case {
        const char* id;
        const char* previous;
        const char* next;
        std::optional<UndoAction> expected;
    };
    using A = UndoAction;
    const Case cases[] = {
        {"power.active", "A", "B", A{A::PowerPlan{"A", "B"}}},
        {"personalize.Hidden", "Off", "On", A{A::Personalization{PersonalizeToggle::Hidden, false, true}}},
        {"personalize.hidden", "Off", "On", std::nullopt},
        {"personalize.wallpaper", "Fill · a", "Fit · b", std::nullopt},
        {"privacy.", "On", "Off", A{A::Privacy{"", true, false}}},
        {"privacy.location", "on", "Off", std::nullopt},
        {"startup.HKCU:Chat", "On", "Off", A{A::Startup{"HKCU:Chat", true, false}}},
        {"startup.HKCU:Chat", "chat.exe", "Removed", std::nullopt},
        {"devices.input", "On", "Off", std::nullopt},
        {"apps.x", "On", "Off", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_undo_entry(UndoEntry{1, c.id, "d", c.previous, c.next}), c.expected);
    }
}

// The startup change is journalled first and the webcam change second, so entries[1] is the newest
// and the only one undo accepts.
TEST(Undo, RestoresTheNewestEntryWhenItIsStillTheOneShown) {
    FakeBackend backend;
    (void)apply_action(R::SetStartupEnabled{"HKCU:Chat", "Chat", false}, backend);
    (void)apply_action(R::SetPrivacyPermission{"webcam", true}, backend);
    auto entries = journal(backend);
    ASSERT_EQ(entries.size(), 2u);

    // The page showed the older entry as newest: refused, nothing touched.
    auto stale = apply_action(R::UndoLatest{entries[0]}, backend);
    EXPECT_EQ(message_text(stale), "error: History changed. Review the latest entry and try again.");
    EXPECT_TRUE(backend.privacy_permissions[1].allowed);
    EXPECT_EQ(journal(backend).size(), 2u);

    // Undoing the newest entry sets the webcam back, drops only that entry, and reports
    // Section::Privacy.
    auto undone = apply_action(R::UndoLatest{entries[1]}, backend);
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone.value(), ChangeOutcome(ChangeOutcome::Undone{std::nullopt, Section::Privacy}));
    EXPECT_FALSE(backend.privacy_permissions[1].allowed);
    EXPECT_EQ(journal(backend), std::vector<UndoEntry>{entries[0]});

    // Set back by hand already: nothing is written, the entry still goes.
    backend.startup_entries[0].enabled = true;
    // Calls recorded so far are cleared, so the count below covers only this undo.
    backend.clear_calls();
    auto already = apply_action(R::UndoLatest{entries[0]}, backend);
    ASSERT_TRUE(already);
    // Startup entries belong to the Apps section, which the Undone outcome reports.
    EXPECT_EQ(std::get<ChangeOutcome::Undone>(already.value().value).section, Section::Apps);
    EXPECT_EQ(backend.count("bridge_change_startup_entry"), 0u);
    EXPECT_TRUE(journal(backend).empty());
}

// An entry whose recorded after value no longer matches Windows is refused and kept. An entry kind
// with no undo action is refused the same way.
TEST(Undo, RefusesWhatCannotBeRestoredAndKeepsTheEntry) {
    FakeBackend backend;
    (void)apply_action(R::ActivatePowerPlan{"8C5E7FDA-E8BF-4A96-9A85-A6E23A8C635C"}, backend);
    auto entry = journal(backend).back();
    // Another program activated a third plan meanwhile.
    for (auto& plan : backend.power_plans) plan.active = plan.name == "Quiet work";
    auto differs = apply_action(R::UndoLatest{entry}, backend);
    EXPECT_EQ(message_text(differs), "error: The current Windows setting differs from the recorded change.");
    EXPECT_EQ(journal(backend).size(), 1u);

    (void)apply_action(R::SetWallpaper{std::nullopt, "C:\\new.jpg", win_api::WallpaperFit::Fit}, backend);
    auto wallpaper = journal(backend).back();
    // Wallpaper entries parse to no action, so undo answers that the entry cannot be undone, and
    // the entry stays.
    EXPECT_EQ(message_text(apply_action(R::UndoLatest{wallpaper}, backend)), "error: This entry cannot be undone.");
    EXPECT_EQ(journal(backend).size(), 2u);
}

TEST(Undo, DismissRemovesOnlyTheEntryThatWasShown) {
    FakeBackend backend;
    (void)apply_action(R::SetStartupEnabled{"HKCU:Chat", "Chat", false}, backend);
    auto shown = journal(backend).back();
    // Another window journals a change after the page was drawn.
    (void)apply_action(R::SetPrivacyPermission{"webcam", true}, backend);
    // shown is no longer the newest entry, so dismissing it is refused and both entries stay.
    auto refused = apply_action(R::DismissLatestUndo{shown}, backend);
    EXPECT_EQ(message_text(refused), "error: History changed. Review the latest entry and try again.");
    EXPECT_EQ(journal(backend).size(), 2u);

    auto newest = journal(backend).back();
    // Dismissing the newest entry removes only that entry, leaving shown as the only one.
    EXPECT_EQ(message_text(apply_action(R::DismissLatestUndo{newest}, backend)), "History entry dismissed");
    EXPECT_EQ(journal(backend), std::vector<UndoEntry>{shown});
    EXPECT_TRUE(backend.privacy_permissions[1].allowed);  // Windows is untouched

    // A second press for an entry already dismissed finds nothing to match.
    EXPECT_EQ(message_text(apply_action(R::DismissLatestUndo{shown}, backend)), "History entry dismissed");
    // After the first dismiss of shown the journal is empty, so the repeat finds no newest entry
    // to match and is refused.
    EXPECT_EQ(message_text(apply_action(R::DismissLatestUndo{shown}, backend)),
              "error: History changed. Review the latest entry and try again.");
}
