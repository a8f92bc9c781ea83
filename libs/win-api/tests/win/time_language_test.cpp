/*
 * Runs the time, language and update-policy reader and the typing-options writer against the real
 * registry. Policy tests first confirm their keys are absent and skip otherwise, then create them
 * through CreatedKey, whose destructor deletes them with everything below. SavedTypingValues
 * records the user's touch-keyboard values before the writer runs and puts them back, or removes
 * the key, afterwards. Machine-dependent values such as zone and locale are checked for shape or
 * recomputed from the zone API directly.
 */
#include "win_api/time_language.h"

#include <gtest/gtest.h>

#include <optional>

#include "text_shapes.h"
#include "win_api/reg.h"

namespace {

using win_api::to_wide;

// Any failure to open for reading counts as absent, not only a missing key. An opened handle is
// closed at once.
bool key_exists(HKEY root, const char* path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, to_wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A key the test creates because it was missing, removed with everything below it afterwards.
class CreatedKey {
public:
    // If creation fails, key_ stays empty and ok() reports false; the tests assert ok() before
    // writing anything.
    CreatedKey(HKEY root, const char* path) : root_(root), path_(path) {
        auto key = win_api::reg_create_key(root, path);
        if (key) key_ = std::move(*key);
    }
    // Closes the handle first, then RegDeleteTreeW clears what lies below and RegDeleteKeyW
    // removes the key. Both results are ignored.
    ~CreatedKey() {
        key_.reset();
        RegDeleteTreeW(root_, to_wide(path_).c_str());
        RegDeleteKeyW(root_, to_wide(path_).c_str());
    }
    bool ok() const { return key_.get() != nullptr; }
    // Writes a four-byte REG_DWORD, and its result is ignored.
    void dword(const char* name, DWORD value) {
        RegSetValueExW(key_.get(), to_wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
    }
    void text(const char* name, const char* value) { (void)win_api::reg_set_string(key_.get(), name, value, REG_SZ); }

private:
    HKEY root_;
    std::string path_;
    win_api::RegKey key_;
};

TEST(TimeLanguage, MissingTimeServiceKeyIsNamed) {
    // Runs only where the W32Time Parameters key is absent. The error must name the missing key by
    // its path.
    if (key_exists(HKEY_LOCAL_MACHINE, win_api::kW32TimeParametersKey)) GTEST_SKIP() << "W32Time is configured here";
    auto read = win_api::read_time_language();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters is missing");
}

TEST(TimeLanguage, ZoneLocaleLayoutsAndPolicyValues) {
    // Only where these keys are absent (Wine), so that a real machine's policy is never touched.
    for (const char* path : {win_api::kW32TimeParametersKey, win_api::kUpdateUxSettingsKey,
                             win_api::kDeliveryOptimizationConfigKey})
        if (key_exists(HKEY_LOCAL_MACHINE, path)) GTEST_SKIP() << path << " exists here";
    // Each key is created only after all three were found absent, so the destructors remove only
    // keys this test made.
    CreatedKey w32time(HKEY_LOCAL_MACHINE, win_api::kW32TimeParametersKey);
    CreatedKey ux(HKEY_LOCAL_MACHINE, win_api::kUpdateUxSettingsKey);
    CreatedKey delivery(HKEY_LOCAL_MACHINE, win_api::kDeliveryOptimizationConfigKey);
    ASSERT_TRUE(w32time.ok() && ux.ok() && delivery.ok());
    w32time.text("NtpServer", "time.windows.com,0x9");
    // An out-of-range start of 30 is read back as 8, the same value the reader gives when the key
    // is absent. An end of 0 is kept as 0.
    ux.dword("ActiveHoursStart", 30);
    ux.dword("ActiveHoursEnd", 0);
    // An empty expiry text reads as no pause at all.
    ux.text("PauseUpdatesExpiryTime", "");
    // Download mode 2 reads as peer-to-peer on. Without the key, it reads as off.
    delivery.dword("DODownloadMode", 2);

    auto read = win_api::read_time_language();
    ASSERT_TRUE(read) << read.error();
    const auto& s = *read;
    EXPECT_EQ(s.ntp_server, "time.windows.com,0x9");
    EXPECT_EQ(s.active_hours_start, 8u);
    EXPECT_EQ(s.active_hours_end, 0u);
    EXPECT_EQ(s.pause_updates_expiry, std::nullopt);
    EXPECT_TRUE(s.delivery_opt_p2p);

    EXPECT_TRUE(win_test::is_date_text(s.local_time)) << s.local_time;
    EXPECT_FALSE(s.timezone_id.empty());
    EXPECT_FALSE(s.locale.empty());
    ASSERT_FALSE(s.time_zones.empty());
    bool current_listed = false;
    // Every listed zone needs an id and a display name, and the current zone must be among them.
    for (const auto& zone : s.time_zones) {
        EXPECT_FALSE(zone.timezone_id.empty());
        EXPECT_FALSE(zone.display_name.empty()) << zone.timezone_id;
        current_listed = current_listed || zone.timezone_id == s.timezone_id;
    }
    EXPECT_TRUE(current_listed) << s.timezone_id;
    for (const auto& layout : s.keyboard_layouts) {
        // Each layout is exactly eight uppercase hex digits.
        EXPECT_EQ(layout.size(), 8u) << layout;
        EXPECT_TRUE(win_test::is_upper_hex(layout)) << layout;
    }

    // Values the zone information itself decides.
    DYNAMIC_TIME_ZONE_INFORMATION zone{};
    const DWORD state = GetDynamicTimeZoneInformation(&zone);
    EXPECT_EQ(s.daylight_active, state == TIME_ZONE_ID_DAYLIGHT);
    // Offset is minus the bias plus the bias of the active period. For example, Bias -60 with
    // StandardBias 0 outside daylight time gives +60 minutes.
    EXPECT_EQ(s.utc_offset_minutes,
              -(zone.Bias + (state == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias)));
}

// With only the W32Time key present, the reader falls back to an empty NTP server, active hours 8
// to 17, no pause and peer-to-peer off.
TEST(TimeLanguage, UpdatePolicyDefaultsWithoutTheUxKey) {
    for (const char* path : {win_api::kW32TimeParametersKey, win_api::kUpdateUxSettingsKey,
                             win_api::kDeliveryOptimizationConfigKey})
        if (key_exists(HKEY_LOCAL_MACHINE, path)) GTEST_SKIP() << path << " exists here";
    CreatedKey w32time(HKEY_LOCAL_MACHINE, win_api::kW32TimeParametersKey);
    ASSERT_TRUE(w32time.ok());
    auto read = win_api::read_time_language();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->ntp_server, "");
    EXPECT_EQ(read->active_hours_start, 8u);
    EXPECT_EQ(read->active_hours_end, 17u);
    EXPECT_EQ(read->pause_updates_expiry, std::nullopt);
    EXPECT_FALSE(read->delivery_opt_p2p);
}

// The user's own touch-keyboard values, put back as found.
class SavedTypingValues {
public:
    // Records, before any write, whether the key existed and each value. A value that is absent is
    // held as nullopt.
    SavedTypingValues()
        : existed_(key_exists(HKEY_CURRENT_USER, win_api::kTabletTipKey)),
          autocorrect_(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableAutocorrect")),
          spellcheck_(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableSpellchecking")) {}
    // A key the user never had is removed whole. Otherwise it is opened, or created if it has
    // gone, and each value is restored or deleted.
    ~SavedTypingValues() {
        if (!existed_) {
            RegDeleteTreeW(HKEY_CURRENT_USER, to_wide(win_api::kTabletTipKey).c_str());
            RegDeleteKeyW(HKEY_CURRENT_USER, to_wide(win_api::kTabletTipKey).c_str());
            return;
        }
        auto key = win_api::reg_create_key(HKEY_CURRENT_USER, win_api::kTabletTipKey);
        if (!key) return;
        restore(*key, "EnableAutocorrect", autocorrect_);
        restore(*key, "EnableSpellchecking", spellcheck_);
    }
    bool existed() const { return existed_; }

private:
    // A value that was absent is deleted if present, and one that existed is written back as a
    // REG_DWORD.
    static void restore(HKEY key, const char* name, std::optional<std::uint32_t> value) {
        if (!value) {
            (void)win_api::reg_delete_value_if_present(key, name);
            return;
        }
        DWORD v = *value;
        RegSetValueExW(key, to_wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    bool existed_;
    std::optional<std::uint32_t> autocorrect_, spellcheck_;
};

TEST(TypingOptions, BothWrittenIntoACreatedKeyAndReadBack) {
    SavedTypingValues saved;
    // Where the user had no key, nothing is readable before the first write.
    if (!saved.existed()) {
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableAutocorrect"),
                  std::nullopt);
    }
    // Two rounds with opposite values, so each flag is seen both on and off. They are stored as
    // DWORD 1 or 0 and read back through typing_option_on.
    for (auto [autocorrect, spellcheck] : {std::pair{false, true}, std::pair{true, false}}) {
        auto written = win_api::write_typing_options(autocorrect, spellcheck);
        ASSERT_TRUE(written) << written.error();
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableAutocorrect"),
                  autocorrect ? 1u : 0u);
        EXPECT_EQ(win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableSpellchecking"),
                  spellcheck ? 1u : 0u);
        EXPECT_EQ(win_api::typing_option_on(
                      win_api::reg_read_dword(HKEY_CURRENT_USER, win_api::kTabletTipKey, "EnableAutocorrect")),
                  autocorrect);
    }
}

}  // namespace
