/*
 * Exercises the proxy reader and writer on a scratch registry key, then on the user's own proxy
 * settings. Raw values of unexpected types show how the reader treats them: only a REG_DWORD
 * counts as the ProxyEnable switch, and a text value stored with another type reads as empty. When
 * the writer refuses input, the key must be left as it was. The round trip through the user's
 * settings puts back what it found only when the key already existed.
 */
#include "win_api/proxy.h"

#include <gtest/gtest.h>

#include "win_test_util.h"

namespace {

TEST(ProxyWindows, ReadsWhatIsStoredAndToleratesOddValues) {
    win_test::ScratchKey scratch("Proxy");
    const char* path = scratch.path().c_str();
    // A key with no values reads as default settings, not as an error.
    EXPECT_EQ(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path).value(), win_api::ProxySettings{});

    DWORD two = 2;
    scratch.set_raw(L"ProxyEnable", REG_DWORD, &two, sizeof two);
    // sizeof on the wide literal counts the terminating NUL, so the 10 characters are stored as 22
    // bytes.
    scratch.set_raw(L"ProxyServer", REG_SZ, L"proxy:8080", sizeof(L"proxy:8080"));
    scratch.set_raw(L"ProxyOverride", REG_EXPAND_SZ, L"%X%;<local>", sizeof(L"%X%;<local>"));
    DWORD number = 5;
    scratch.set_raw(L"AutoConfigURL", REG_DWORD, &number, sizeof number);
    // ProxyEnable 2 reads as enabled because any nonzero DWORD counts. The REG_EXPAND_SZ override
    // comes back unexpanded, and the AutoConfigURL stored as a DWORD reads as an empty string.
    EXPECT_EQ(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path).value(),
              (win_api::ProxySettings{"proxy:8080", "%X%;<local>", "", true}));

    scratch.set_raw(L"ProxyEnable", REG_SZ, L"1", sizeof(L"1"));
    // A text "1" is not a DWORD, so the switch reads as off; the eight-byte binary value below is
    // turned down the same way.
    EXPECT_FALSE(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path)->enabled);
    std::uint64_t wide = 1;
    scratch.set_raw(L"ProxyEnable", REG_BINARY, &wide, sizeof wide);
    EXPECT_FALSE(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path)->enabled);

    auto missing = win_api::read_proxy_settings_at(HKEY_CURRENT_USER, "Software\\QuorvaneTests\\NoSuchKey");
    EXPECT_EQ(missing.error(), "Software\\QuorvaneTests\\NoSuchKey is missing");
}

TEST(ProxyWindows, WritesEveryValueAndRefusesNulBeforeWriting) {
    win_test::ScratchKey scratch("ProxyWrite");
    const char* path = scratch.path().c_str();
    win_api::ProxySettings first{"proxy:3128", "*.local;<local>", "http://wpad/wpad.dat", true};
    ASSERT_TRUE(win_api::write_proxy_values_at(HKEY_CURRENT_USER, path, first));
    EXPECT_EQ(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path).value(), first);

    // Switching off keeps the texts; an empty server is written as an empty value.
    win_api::ProxySettings off{"", "*.local", "", false};
    ASSERT_TRUE(win_api::write_proxy_values_at(HKEY_CURRENT_USER, path, off));
    EXPECT_EQ(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path).value(), off);
    EXPECT_EQ(win_api::reg_get_string(scratch.key(), "ProxyServer"), "");
    EXPECT_EQ(win_api::reg_get_dword(scratch.key(), "ProxyEnable"), 0u);

    win_api::ProxySettings bad{std::string("evil\0:80", 8), "", "", true};
    EXPECT_EQ(win_api::write_proxy_values_at(HKEY_CURRENT_USER, path, bad).error(),
              "Proxy settings contain a null character");
    // The earlier settings are still there, so the refusal came before any value was written.
    EXPECT_EQ(win_api::read_proxy_settings_at(HKEY_CURRENT_USER, path).value(), off);
}

TEST(ProxyWindows, RoundTripThroughTheUsersSettingsWithWinInetNotified) {
    auto before = win_api::read_proxy_settings();
    if (!before) {
        // A fresh profile may not have the key yet: it is created by the write.
        EXPECT_TRUE(before.error().ends_with(" is missing")) << before.error();
    }
    win_api::ProxySettings test{"127.0.0.1:9", "<local>", "", false};
    auto written = win_api::write_proxy_settings(test);
    if (win_test::running_under_wine()) {
        // Wine's WinINet takes the settings-changed notice but refuses the refresh option
        // (ERROR_INTERNET_INVALID_OPTION); the values are written before WinINet is told.
        EXPECT_EQ(written.error(), "0x80072EF2");
        EXPECT_TRUE(win_api::refresh_internet_options(win_api::kInternetOptionSettingsChanged));
    } else {
        EXPECT_TRUE(written) << written.error();
    }
    EXPECT_EQ(win_api::read_proxy_settings().value(), test);
    // When the key was missing at the start there is nothing to put back, and the test values stay
    // behind.
    if (before) (void)win_api::write_proxy_settings(*before);
}

}  // namespace
