#include "win_api/diagnostics.h"

#include <gtest/gtest.h>

#include "win_api/reg.h"
#include "win_api/system.h"
#include "win_test_util.h"

namespace {

std::wstring temp_file(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder) + name;
}

TEST(DiagnosticsWindows, HostsBytesAreReadWhole) {
    std::wstring path = temp_file(L"quorvane-hosts-test");
    std::string bytes = "\xFF\xFE" + std::string("1\0 \0h\0\n\0", 8) + std::string(70000, 'x');
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    auto read = win_api::read_hosts_bytes(path);
    DeleteFileW(path.c_str());
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, bytes);

    auto missing = win_api::read_hosts_bytes(temp_file(L"quorvane-no-such-hosts"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().starts_with("Could not read the hosts file: ")) << missing.error();
    EXPECT_TRUE(missing.error().ends_with(" (os error 2)")) << missing.error();
}

TEST(DiagnosticsWindows, SystemEventsAreBoundedAndComplete) {
    auto events = win_api::read_recent_system_events();
    EXPECT_LE(events.size(), win_api::kMaxRecentEvents);
    for (const auto& e : events) {
        EXPECT_TRUE(e.level == "Critical" || e.level == "Error") << e.level;
        EXPECT_FALSE(e.message.empty());
    }
}

// Sets a machine value for one test and puts the old state back.
class MachineValue {
public:
    MachineValue(const char* path, const wchar_t* name) : path_(path), name_(name) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof(old_);
        had_ = RegQueryValueExW(key_, name, nullptr, &old_type_, old_, &size) == ERROR_SUCCESS;
        old_size_ = size;
    }
    ~MachineValue() {
        if (had_) {
            RegSetValueExW(key_, name_, 0, old_type_, old_, old_size_);
        } else {
            RegDeleteValueW(key_, name_);
        }
        RegCloseKey(key_);
    }
    bool set_string(const wchar_t* text) {
        return RegSetValueExW(key_, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    bool set_dword(DWORD value) {
        return RegSetValueExW(key_, name_, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
               ERROR_SUCCESS;
    }
    void remove() { RegDeleteValueW(key_, name_); }

private:
    std::string path_;
    const wchar_t* name_;
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD old_type_ = 0;
    BYTE old_[512] = {};
    DWORD old_size_ = 0;
};

TEST(DiagnosticsWindows, ReportFollowsTheEditionAndRemoteDesktopValues) {
    if (!win_test::running_under_wine()) GTEST_SKIP() << "changes machine values; run under Wine only";
    MachineValue edition(win_api::kCurrentVersionKey, L"EditionID");
    MachineValue deny("SYSTEM\\CurrentControlSet\\Control\\Terminal Server", L"fDenyTSConnections");

    edition.remove();
    EXPECT_EQ(win_api::collect_diagnostics().error(), "Windows edition is unavailable");

    struct Case {
        const wchar_t* edition;
        std::optional<DWORD> deny;
        bool supported, enabled;
    } cases[] = {{L"Professional", 0, true, true},  {L"Professional", 1, true, false},
                 {L"Professional", std::nullopt, true, false}, {L"Core", 0, false, false},
                 {L"CoreSingleLanguage", 0, false, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(edition.set_string(c.edition));
        if (c.deny) {
            ASSERT_TRUE(deny.set_dword(*c.deny));
        } else {
            deny.remove();
        }
        auto report = win_api::collect_diagnostics();
        ASSERT_TRUE(report) << report.error();
        EXPECT_EQ(report->remote_desktop_supported, c.supported);
        EXPECT_EQ(report->remote_desktop_enabled, c.enabled);
        EXPECT_EQ(report->search_service, "Stopped");  // Wine has no WSearch service
        EXPECT_TRUE(report->hosts_decoded_losslessly);
        EXPECT_FALSE(report->hosts_over_write_limit);
    }
}

}  // namespace
