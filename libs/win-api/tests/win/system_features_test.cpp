/*
 * Tests the gaming, notification, multitasking and clipboard helpers against live registry values
 * and system calls. The fixtures hold SavedKey objects for the keys their tests change, and some
 * tests remove those keys first to see the defaults. Each test then writes values, directly or
 * through the library, and compares what the read functions report with the stored numbers.
 * Writers are also checked for refusing bad input before anything is written.
 */
#include "win_api/system_features.h"

#include <gtest/gtest.h>

#include "saved_registry.h"
#include "win_api/reg.h"

namespace {

using win_test::SavedKey;

// The paths are wide strings; hkcu converts them to the narrow form the registry helper takes.
const std::wstring kGameBar = L"Software\\Microsoft\\GameBar";
const std::wstring kGameConfig = L"System\\GameConfigStore";
const std::wstring kGraphics = L"SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers";
const std::wstring kPush = L"Software\\Microsoft\\Windows\\CurrentVersion\\PushNotifications";
const std::wstring kNotifications = L"Software\\Microsoft\\Windows\\CurrentVersion\\Notifications\\Settings";
const std::wstring kClipboard = L"Software\\Microsoft\\Clipboard";
const std::wstring kAdvanced = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
const std::wstring kDesktop = L"Control Panel\\Desktop";

// Returns nullopt when the value is missing, so tests can check either the stored number or that
// nothing was written.
std::optional<std::uint32_t> hkcu(const std::wstring& path, const char* name) {
    return win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::wide_to_string(path.data(), path.size()), name);
}

TEST(GamingOnWine, WritesRoundTripAndGpuSchedulingIsOnlyTwo) {
    SavedKey bar(HKEY_CURRENT_USER, kGameBar), config(HKEY_CURRENT_USER, kGameConfig),
        graphics(HKEY_LOCAL_MACHINE, kGraphics);
    bar.remove();
    config.remove();
    // With both user keys removed, game mode is expected to read as on.
    EXPECT_EQ(win_api::read_gaming_settings().game_mode, true);  // nothing stored: on

    // game_bar always gets the opposite of the other two flags, so a field read from the wrong
    // value shows up in one of the two passes.
    for (bool on : {false, true}) {
        ASSERT_TRUE(win_api::write_gaming_settings(on, !on, on));
        auto read = win_api::read_gaming_settings();
        EXPECT_EQ(read.game_mode, on);
        EXPECT_EQ(read.game_bar, !on);
        EXPECT_EQ(read.game_dvr, on);
    }
    // The last pass wrote game_bar false, which is stored as 0.
    EXPECT_EQ(hkcu(kGameBar, "UseNexusForGameBarEnabled"), 0u);  // booleans as 1 or 0

    // Of HwSchMode 1, 2 and 3, only 2 reads as on. A missing value reads as off.
    for (auto [stored, on] : {std::pair{1u, false}, std::pair{2u, true}, std::pair{3u, false}}) {
        win_test::set_dword(HKEY_LOCAL_MACHINE, kGraphics, L"HwSchMode", stored);
        EXPECT_EQ(win_api::read_gaming_settings().hardware_gpu_scheduling, on) << stored;
    }
    win_test::delete_value(HKEY_LOCAL_MACHINE, kGraphics, L"HwSchMode");
    EXPECT_FALSE(win_api::read_gaming_settings().hardware_gpu_scheduling);
}

class NotificationsOnWine : public ::testing::Test {
protected:
    SavedKey push_{HKEY_CURRENT_USER, kPush};
    SavedKey settings_{HKEY_CURRENT_USER, kNotifications};
};

TEST_F(NotificationsOnWine, MissingSettingsKeyStillReadsTheSwitches) {
    // With the per-app key gone, the global switches still read from PushNotifications.
    // Lock-screen toasts default to on and do-not-disturb to off.
    settings_.remove();
    win_test::set_dword(HKEY_CURRENT_USER, kPush, L"ToastEnabled", 0);
    auto read = win_api::read_notification_settings();
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->apps.empty());
    EXPECT_FALSE(read->toasts_enabled);
    EXPECT_TRUE(read->lock_screen_toasts);
    EXPECT_FALSE(read->do_not_disturb);
}

TEST_F(NotificationsOnWine, SendersAreLimitedAndReadForgivingly) {
    settings_.remove();
    // Creates 62 sender keys to check that the listing stops at 60. The checks below assume App.00
    // to App.02 are among the 60 listed.
    for (int i = 0; i < 62; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"App.%02d", i);
        win_test::create_key(HKEY_CURRENT_USER, kNotifications + L"\\" + name);
    }
    win_test::set_text(HKEY_CURRENT_USER, kNotifications + L"\\App.00", L"DisplayName", L"Mail");
    win_test::set_dword(HKEY_CURRENT_USER, kNotifications + L"\\App.00", L"Enabled", 0);
    // App.01 stores Enabled as a QWORD 0 and App.02 as the text "0", and neither is taken as off.
    // App.01 has no DisplayName and shows its key name instead.
    const std::uint64_t wide = 0;
    win_test::set_raw(HKEY_CURRENT_USER, kNotifications + L"\\App.01", L"Enabled", REG_QWORD, &wide, sizeof wide);
    win_test::set_text(HKEY_CURRENT_USER, kNotifications + L"\\App.02", L"Enabled", L"0");

    auto read = win_api::read_notification_settings();
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->apps.size(), 60u);
    auto find = [&](const char* key) {
        for (const auto& app : read->apps) {
            if (app.key == key) return app;
        }
        ADD_FAILURE() << key;
        return win_api::AppNotificationSetting{};
    };
    EXPECT_EQ(find("App.00"), (win_api::AppNotificationSetting{"App.00", "Mail", false}));
    EXPECT_EQ(find("App.01"), (win_api::AppNotificationSetting{"App.01", "App.01", true}));
    EXPECT_TRUE(find("App.02").enabled);
}

TEST_F(NotificationsOnWine, WritersSetTheSwitchesAndNeverCreateASender) {
    // With do-not-disturb on, the toasts value under the Notifications settings key is stored as
    // 0. With it off, as in the second call, it is 1.
    ASSERT_TRUE(win_api::write_global_notifications(true, false, true));
    EXPECT_EQ(hkcu(kNotifications, "NOC_GLOBAL_SETTING_TOASTS_ENABLED"), 0u);  // Do Not Disturb on writes 0
    auto read = win_api::read_notification_settings();
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->toasts_enabled);
    EXPECT_FALSE(read->lock_screen_toasts);
    EXPECT_TRUE(read->do_not_disturb);
    ASSERT_TRUE(win_api::write_global_notifications(false, true, false));
    EXPECT_EQ(hkcu(kNotifications, "NOC_GLOBAL_SETTING_TOASTS_ENABLED"), 1u);

    // The per-app writer works only under an existing sender key. For a missing key it fails and
    // creates no value. An empty name, or one containing either slash, is refused as invalid.
    win_test::create_key(HKEY_CURRENT_USER, kNotifications + L"\\Quorvane.Test");
    ASSERT_TRUE(win_api::set_app_notifications("Quorvane.Test", false));
    EXPECT_EQ(hkcu(kNotifications + L"\\Quorvane.Test", "Enabled"), 0u);

    auto missing = win_api::set_app_notifications("Quorvane.Gone", true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), std::string(win_api::kNotificationSettingsKey) + "\\Quorvane.Gone is missing");
    EXPECT_FALSE(hkcu(kNotifications + L"\\Quorvane.Gone", "Enabled"));
    for (const char* bad : {"", "a\\b", "a/b"}) {
        auto refused = win_api::set_app_notifications(bad, true);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "Invalid notification app ID");
    }
}

class MultitaskingOnWine : public ::testing::Test {
protected:
    // Saves the window-arranging flag before each test and restores it afterwards with
    // SPIF_UPDATEINIFILE, because the multitasking writer makes a system call whose result is
    // checked here.
    void SetUp() override {
        old_arranging_ = TRUE;
        SystemParametersInfoW(SPI_GETWINARRANGING, 0, &old_arranging_, 0);
    }
    void TearDown() override {
        SystemParametersInfoW(SPI_SETWINARRANGING, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(old_arranging_)),
                              SPIF_UPDATEINIFILE);
    }
    SavedKey clipboard_{HKEY_CURRENT_USER, kClipboard};
    SavedKey advanced_{HKEY_CURRENT_USER, kAdvanced};
    SavedKey desktop_{HKEY_CURRENT_USER, kDesktop};
    BOOL old_arranging_ = TRUE;
};

TEST_F(MultitaskingOnWine, ReadsDefaultsAndTheArrangementText) {
    clipboard_.remove();
    advanced_.remove();
    // With "00" stored, every field reads its default. With "0" stored, snap_windows reads as off.
    win_test::set_text(HKEY_CURRENT_USER, kDesktop, L"WindowArrangementActive", L"00");
    auto read = win_api::read_multitasking_settings();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value(), (win_api::MultitaskingSettings{false, true, true, true, 3}));

    win_test::set_text(HKEY_CURRENT_USER, kDesktop, L"WindowArrangementActive", L"0");
    // A stored Alt+Tab filter of 7 is out of range and reads as 3.
    win_test::set_dword(HKEY_CURRENT_USER, kAdvanced, L"MultiTaskingAltTabFilter", 7);
    read = win_api::read_multitasking_settings();
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->snap_windows);
    EXPECT_EQ(read->alt_tab_filter, 3u);
}

TEST_F(MultitaskingOnWine, WritesTheWholeRecordOrNothingWhenTheFilterIsOutOfRange) {
    win_api::MultitaskingSettings wanted{true, true, false, false, 1};
    // The registry values are written before the system call, so they are checked whatever the
    // result. A failed call must still come with error text.
    auto written = win_api::write_multitasking_settings(wanted);
    // The values before the system call are written either way.
    EXPECT_EQ(hkcu(kClipboard, "EnableClipboardHistory"), 1u);
    EXPECT_EQ(hkcu(kAdvanced, "SnapAssist"), 0u);
    EXPECT_EQ(hkcu(kAdvanced, "EnableSnapAssistFlyout"), 0u);
    EXPECT_EQ(hkcu(kAdvanced, "MultiTaskingAltTabFilter"), 1u);
    if (written) {
        auto read = win_api::read_multitasking_settings();
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read.value(), wanted);
    } else {
        EXPECT_FALSE(written.error().empty());
    }

    win_api::MultitaskingSettings refused = wanted;
    refused.clipboard_history = false;
    // A filter of 4 is refused before anything is written, so clipboard history stays 1 even
    // though the refused record sets it to false.
    refused.alt_tab_filter = 4;
    auto result = win_api::write_multitasking_settings(refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Alt+Tab browser tabs option must be 0 to 3");
    EXPECT_EQ(hkcu(kClipboard, "EnableClipboardHistory"), 1u);  // untouched
}

TEST(ClipboardOnWine, ClearEmptiesTheClipboard) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Six wide characters hold "hello" plus its terminating null. Once SetClipboardData succeeds,
    // the system owns the memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 6 * sizeof(wchar_t));
    ASSERT_NE(memory, nullptr);
    memcpy(GlobalLock(memory), L"hello", 6 * sizeof(wchar_t));
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    CloseClipboard();
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));

    // Clearing must remove the text format that was just placed on the clipboard.
    auto cleared = win_api::clear_clipboard();
    ASSERT_TRUE(cleared) << cleared.error();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));

}

}  // namespace
