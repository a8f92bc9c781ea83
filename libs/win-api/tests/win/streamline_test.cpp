// Streamline against Wine's registry, Service Control Manager and Task Scheduler: the per-user tweaks
// applied and reverted for real, with the baseline file checked on disk. Every registry value and
// key the tests touch is put back as it was.
#include "win_api/streamline.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "core_model/text.h"
#include "win_api/reg.h"

namespace win_api {
namespace {

namespace cm = core_model;
using Id = StreamlineTweakId;
using Value = StreamlineOriginalValue;

// The registry-absent variant. Together with dword, it builds the values that read_tweak_state
// results are compared against.
const Value absent{Value::RegAbsent{}};
Value dword(std::uint32_t n) { return Value{Value::RegDword{n}}; }

// GetTempPathW returns a path ending in a backslash, so the suffix can be appended directly. The
// process ID keeps concurrent runs apart.
std::string temp_folder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return wide_to_string(temp, wcslen(temp)) + "qv-streamline-" + std::to_string(GetCurrentProcessId());
}

// The real Windows side, with its own baseline folder, a Pro edition (Wine names none) and no
// elevation helper.
class TestHost final : public WindowsStreamlineHost {
public:
    explicit TestHost(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // Holds the name of each admin command requested. Tests assert it stays empty to show the
    // per-user work never asks for elevation.
    std::vector<std::string> admin_calls;
    Result<std::optional<std::string>> read_edition_id() override { return std::optional<std::string>("Professional"); }
    // Every admin command fails, so no tweak that needs elevation can succeed in these tests.
    Result<cm::AdminResponse> run_admin_command(const cm::AdminCommand& command) override {
        admin_calls.emplace_back(cm::admin_command_name(command));
        return fail("no helper in this test");
    }
    // The baseline lives in the test's folder. The tests also expect a .lock file beside it and
    // check that no .json.tmp file is left behind.
    std::filesystem::path baseline_path() override { return folder_ / "streamline_baseline.json"; }

private:
    std::filesystem::path folder_;
};

// Opens the key only to test that it exists, and closes the handle straight away.
bool key_exists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Remembers the per-user tweak values and which of their keys exist, and puts both back.
class UserTweaksGuard {
public:
    // For each per-user tweak, walks its path one level at a time and records, once, every prefix
    // key that does not exist yet, from shallowest to deepest. It then saves the DWORD, or nullopt
    // when the key or value is absent. Machine-wide tweaks are skipped.
    UserTweaksGuard() {
        for (Id id : cm::all_streamline_tweak_ids()) {
            const auto setting = cm::streamline_setting(id);
            if (setting.machine_wide) continue;
            std::string prefix;
            for (std::string_view part : split(setting.path)) {
                if (!prefix.empty()) prefix += '\\';
                prefix.append(part);
                if (!key_exists(prefix) && std::find(created_.begin(), created_.end(), prefix) == created_.end())
                    created_.push_back(prefix);
            }
            HKEY key = nullptr;
            std::optional<std::uint32_t> value;
            if (RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(setting.path).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
                value = reg_get_dword(key, setting.name);
                RegCloseKey(key);
            }
            saved_.push_back({id, value});
        }
    }
    // Puts values back through a host first, then deletes the created keys from deepest to
    // shallowest, because RegDeleteKeyW cannot delete a key that still has subkeys.
    ~UserTweaksGuard() {
        TestHost host(".");
        for (const auto& [id, value] : saved_) {
            const auto setting = cm::streamline_setting(id);
            if (value) {
                (void)host.set_user_dword(setting.path, setting.name, *value);
            } else {
                (void)host.delete_user_value(setting.path, setting.name);
            }
        }
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) RegDeleteKeyW(HKEY_CURRENT_USER, to_wide(*it).c_str());
    }

private:
    // Splits on backslashes, so "A\B\C" gives "A", "B", "C". The views point into the caller's
    // string, which must outlive them.
    static std::vector<std::string_view> split(std::string_view path) {
        std::vector<std::string_view> parts;
        while (!path.empty()) {
            const auto cut = path.find('\\');
            parts.push_back(path.substr(0, cut));
            path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
        }
        return parts;
    }
    std::vector<std::pair<Id, std::optional<std::uint32_t>>> saved_;
    std::vector<std::string> created_;  // shallowest first
};

class StreamlineOnWine : public ::testing::Test {
protected:
    // Clears any leftover folder before each test so the baseline starts out absent. guard_ is
    // built with the fixture, before SetUp runs, so registry state is captured before any test
    // writes.
    void SetUp() override {
        folder_ = temp_folder();
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    // A missing file reads as an empty string. A check for an empty file is therefore paired with
    // an existence check where the difference matters.
    std::string read_file(const std::string& name) {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
    UserTweaksGuard guard_;
};

TEST_F(StreamlineOnWine, RegistryReadsAsWindowsHoldsIt) {
    TestHost host(folder_);
    const auto setting = cm::streamline_setting(Id::AdvertisingId);
    // Deleting the value and then writing 7 shows that the reader reports absent and the exact
    // stored DWORD.
    ASSERT_TRUE(host.delete_user_value(setting.path, setting.name).ok());
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::AdvertisingId)), absent);
    ASSERT_TRUE(host.set_user_dword(setting.path, setting.name, 7).ok());
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::AdvertisingId)), dword(7));

    // Another type is an error with the value name and the system's message, no code.
    auto key = reg_create_key(HKEY_CURRENT_USER, setting.path);
    ASSERT_TRUE(key.ok());
    ASSERT_TRUE(reg_set_string(key->get(), setting.name, "1", REG_SZ).ok());
    // A REG_SZ where a DWORD is expected gives an Error. Its text starts with the value name and a
    // colon, and it carries no hex code.
    TweakRead text = read_tweak_state(host, Id::AdvertisingId);
    ASSERT_TRUE(std::holds_alternative<Error>(text));
    const std::string error = std::get<Error>(text).text;
    EXPECT_EQ(error.rfind("Enabled: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Enabled: ").size()) << error;
    EXPECT_EQ(error.find("(0x"), std::string::npos) << error;

    // A policy key that does not exist reads as unset in the 64-bit view.
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::WidgetsPolicy)), absent);
}

TEST_F(StreamlineOnWine, UserTweaksAppliedAndRevertedWithTheBaselineOnDisk) {
    TestHost host(folder_);
    const auto advertising = cm::streamline_setting(Id::AdvertisingId);
    const auto feedback = cm::streamline_setting(Id::FeedbackFrequencyNever);
    const auto language = cm::streamline_setting(Id::WebsiteLanguageOptOut);
    // The starting values force each tweak to change: 1 to 0, absent to 0, and 0 to 1.
    ASSERT_TRUE(host.set_user_dword(advertising.path, advertising.name, 1).ok());
    ASSERT_TRUE(host.delete_user_value(feedback.path, feedback.name).ok());
    ASSERT_TRUE(host.set_user_dword(language.path, language.name, 0).ok());

    auto applied = apply_streamline(host, {Id::WebsiteLanguageOptOut, Id::AdvertisingId, Id::FeedbackFrequencyNever}, false);
    ASSERT_TRUE(applied.ok()) << applied.error();
    // All three tweaks are per-user, so they are applied without the helper and none is counted as
    // skipped or failed.
    EXPECT_EQ(*applied, "Applied 3. Skipped 0. Skipped 0 on Windows 11 Home. Failed or unverified 0. "
                        "Elevated tweaks without a verified change: 0.");
    EXPECT_TRUE(host.admin_calls.empty());
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::AdvertisingId)), dword(0));
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::FeedbackFrequencyNever)), dword(0));
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::WebsiteLanguageOptOut)), dword(1));

    // The baseline keeps each value from before the apply, including absent with its own label.
    // The lock file is empty and no temporary file remains after the write.
    const std::string stored = read_file("streamline_baseline.json");
    auto parsed = cm::parse_baseline_store(stored);
    ASSERT_TRUE(std::holds_alternative<cm::StreamlineBaselineStore>(parsed)) << stored;
    const auto& records = std::get<cm::StreamlineBaselineStore>(parsed).records;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records.at(Id::AdvertisingId).original, dword(1));
    EXPECT_EQ(records.at(Id::FeedbackFrequencyNever).original, absent);
    EXPECT_EQ(records.at(Id::FeedbackFrequencyNever).original_label, "Windows default (unset)");
    EXPECT_EQ(records.at(Id::WebsiteLanguageOptOut).original, dword(0));
    EXPECT_EQ(records.at(Id::WebsiteLanguageOptOut).applied_label, "Registry DWORD: 1");
    EXPECT_EQ(read_file("streamline_baseline.lock"), "");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "streamline_baseline.json.tmp"));

    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok()) << inspected.error();
    EXPECT_EQ(inspected->tracked_count, 3u);
    // tweaks lists every known tweak, while tracked_count counts only those with a baseline
    // record.
    EXPECT_EQ(inspected->tweaks.size(), cm::kStreamlineTweakCount);

    // Revert writes each original back, deletes the value where it was absent, and leaves an empty
    // records object. The lock file remains.
    auto reverted = revert_streamline(host, {Id::AdvertisingId, Id::FeedbackFrequencyNever, Id::WebsiteLanguageOptOut});
    ASSERT_TRUE(reverted.ok()) << reverted.error();
    EXPECT_EQ(*reverted, "Restored 3 baselines. Skipped 0 duplicate selections or tweaks without a baseline. "
                         "Could not confirm 0 reverts.");
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::AdvertisingId)), dword(1));
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::FeedbackFrequencyNever)), absent);
    EXPECT_EQ(std::get<Value>(read_tweak_state(host, Id::WebsiteLanguageOptOut)), dword(0));
    EXPECT_EQ(read_file("streamline_baseline.json"), "{\n  \"records\": {}\n}");
    EXPECT_TRUE(std::filesystem::exists(folder_ / "streamline_baseline.lock"));
}

TEST_F(StreamlineOnWine, DeletingAnAbsentUserValueSucceeds) {
    TestHost host(folder_);
    const auto setting = cm::streamline_setting(Id::FeedbackFrequencyNever);
    // Deleting a value that is already absent, applying absent to it, and deleting from a key that
    // does not exist are all expected to succeed.
    ASSERT_TRUE(host.delete_user_value(setting.path, setting.name).ok());
    EXPECT_TRUE(apply_user_tweak(host, Id::FeedbackFrequencyNever, absent).ok());
    EXPECT_TRUE(host.delete_user_value("Software\\Quorvane-no-such-key-" + std::to_string(GetCurrentProcessId()), "X").ok());
}

// Wine has the Print Spooler but none of the other four services, no CEIP tasks, and no package
// manager: what a machine without them shows.
TEST_F(StreamlineOnWine, MissingServicesTasksAndPackageManager) {
    TestHost host(folder_);
    auto inspected = inspect_streamline(host);
    ASSERT_TRUE(inspected.ok()) << inspected.error();
    std::map<Id, StreamlineTweakState> states;
    // operator[] would default-construct a missing ID, so the checks below rely on inspect listing
    // every tweak.
    for (const auto& state : inspected->tweaks) states[state.tweak_id] = state;
    for (Id id : {Id::CeipConsolidatorTask, Id::CeipUsbTask, Id::DisableWmpNetworkSharing, Id::ManualOfflineMaps,
                  Id::DisableRetailDemo, Id::DisableFaxService}) {
        EXPECT_EQ(states[id].status, StreamlineTweakStatus::NotPresent) << cm::tweak_key(id);
        EXPECT_EQ(states[id].current_label, "Not present");
    }
    // The spooler exists, so its state is a service start type, and the inspected label matches
    // describe_tweak_value for the same read.
    const Value spooler = std::get<Value>(read_tweak_state(host, Id::DisablePrintSpooler));
    EXPECT_TRUE(std::holds_alternative<Value::ServiceStartType>(spooler.value));
    EXPECT_EQ(states[Id::DisablePrintSpooler].current_label, describe_tweak_value(spooler));

    // The consumer apps are unknown, said once, and the tweaks are all there.
    ASSERT_EQ(inspected->load_errors.size(), 1u);
    EXPECT_EQ(inspected->load_errors[0].rfind("Could not inspect current-user packages: ", 0), 0u);
    for (const auto& package : inspected->packages) EXPECT_FALSE(package.installed_known);
    EXPECT_EQ(inspected->tweaks.size(), cm::kStreamlineTweakCount);

    // Apply skips what is missing without a word and sends nothing to the helper.
    auto applied = apply_streamline(host, {Id::DisableFaxService, Id::CeipUsbTask}, false);
    ASSERT_TRUE(applied.ok());
    EXPECT_EQ(*applied, "No actionable tweaks. Skipped 2 duplicate, already streamlined, missing, or unreadable "
                        "selections. Skipped 0 on Windows 11 Home.");
    EXPECT_TRUE(host.admin_calls.empty());
}

// A thread that already runs a single-threaded apartment can still read a task tweak, and keeps its
// apartment afterwards.
TEST_F(StreamlineOnWine, TaskReadOnASingleThreadedApartment) {
    // Both results start as E_FAIL, so the checks fail if the thread never reached its calls.
    HRESULT entered = E_FAIL, again = E_FAIL;
    std::optional<TweakRead> read;
    // The read runs on a new thread, so its apartment does not affect the test thread's COM state.
    std::thread thread([&] {
        entered = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        TestHost host(folder_);
        read = read_tweak_state(host, Id::CeipConsolidatorTask);
        // Still single-threaded: asking again answers S_FALSE, not a change of mode.
        again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Each successful CoInitializeEx, including one that returns S_FALSE, needs its own
        // CoUninitialize, so both calls are balanced here.
        if (SUCCEEDED(again)) CoUninitialize();
        if (SUCCEEDED(entered)) CoUninitialize();
    });
    thread.join();
    // S_OK shows the thread started a fresh single-threaded apartment, and S_FALSE on the second
    // call shows the read left it that way.
    ASSERT_EQ(entered, S_OK);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(std::holds_alternative<Error>(*read)) << std::get<Error>(*read).text;
    EXPECT_EQ(again, S_FALSE);
}

}  // namespace
}  // namespace win_api
