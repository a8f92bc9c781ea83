/*
 * Checks the pure helpers that turn stored setting values into feature flags, build a
 * notification-sender record, check a notification app id and range-check the multitasking
 * settings. A nullopt argument stands for a value that is absent, and each expectation pins what
 * the helper returns for it.
 */
#include "win_api/system_features.h"

#include <gtest/gtest.h>

namespace {

using std::nullopt;

TEST(SystemFeatureValues, StoredValuesReadWithWindowsDefaults) {
    // Only a stored 2 turns GPU scheduling on; an absent value, 1 and 3 all read as off.
    EXPECT_FALSE(win_api::gpu_scheduling_from(nullopt));
    EXPECT_FALSE(win_api::gpu_scheduling_from(1u));
    EXPECT_TRUE(win_api::gpu_scheduling_from(2u));
    EXPECT_FALSE(win_api::gpu_scheduling_from(3u));

    EXPECT_FALSE(win_api::do_not_disturb_from(nullopt));
    // The reading is inverted: only a stored 0 means do not disturb is on.
    EXPECT_TRUE(win_api::do_not_disturb_from(0u));
    EXPECT_FALSE(win_api::do_not_disturb_from(1u));
    EXPECT_FALSE(win_api::do_not_disturb_from(5u));

    EXPECT_TRUE(win_api::snap_windows_from(nullopt));
    // Snapping is off only for the exact text "0"; a second zero, a leading space, "1", empty text
    // and absent text all leave it on.
    EXPECT_FALSE(win_api::snap_windows_from(std::string("0")));
    EXPECT_TRUE(win_api::snap_windows_from(std::string("00")));
    EXPECT_TRUE(win_api::snap_windows_from(std::string(" 0")));
    EXPECT_TRUE(win_api::snap_windows_from(std::string("1")));
    EXPECT_TRUE(win_api::snap_windows_from(std::string()));

    // Values 0 to 3 pass through unchanged, while 7 and an absent value both become 3, so every
    // tested result stays in range.
    for (std::uint32_t kept : {0u, 1u, 2u}) EXPECT_EQ(win_api::alt_tab_filter_from(kept), kept);
    EXPECT_EQ(win_api::alt_tab_filter_from(3u), 3u);
    EXPECT_EQ(win_api::alt_tab_filter_from(7u), 3u);
    EXPECT_EQ(win_api::alt_tab_filter_from(nullopt), 3u);
}

TEST(NotificationSenders, DisplayNameFallsBackToKeyAndOddEnabledValuesMeanOn) {
    // With neither display name nor enabled value stored, the key is reused as the name and the
    // sender counts as enabled.
    EXPECT_EQ(win_api::app_notification_from("Microsoft.App!App", nullopt, nullopt),
              (win_api::AppNotificationSetting{"Microsoft.App!App", "Microsoft.App!App", true}));
    EXPECT_EQ(win_api::app_notification_from("k", std::string("Mail"), 0u), (win_api::AppNotificationSetting{"k", "Mail", false}));
    // An empty stored name is kept, not replaced by the key, and a stored 2 means enabled just as
    // a missing value does.
    EXPECT_EQ(win_api::app_notification_from("k", std::string(), 2u), (win_api::AppNotificationSetting{"k", "", true}));
}

TEST(NotificationSenders, AppIdMustNameOneSubkey) {
    EXPECT_TRUE(win_api::is_valid_notification_app_id("Microsoft.WindowsStore_8wekyb3d8bbwe!App"));
    for (std::string_view bad : {std::string_view(""), std::string_view("a\\b"), std::string_view("a/b"),
                                 std::string_view("a\0b", 3), std::string_view("..\\Settings")}) {
        // The refused ids are empty, hold a slash or backslash, hold an embedded NUL (the explicit
        // length 3 keeps it in the view), or climb upward with "..".
        EXPECT_FALSE(win_api::is_valid_notification_app_id(bad)) << bad;
    }
}

TEST(Multitasking, AltTabFilterAboveThreeIsRefused) {
    win_api::MultitaskingSettings settings;
    for (std::uint32_t ok : {0u, 3u}) {
        settings.alt_tab_filter = ok;
        // Both ends of the 0 to 3 range are accepted, 4 is refused, and the refusal text is
        // compared exactly.
        EXPECT_TRUE(win_api::check_multitasking_settings(settings));
    }
    settings.alt_tab_filter = 4;
    auto refused = win_api::check_multitasking_settings(settings);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Alt+Tab browser tabs option must be 0 to 3");
}

}  // namespace
