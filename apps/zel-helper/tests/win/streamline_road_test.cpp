// The Streamline batches end to end: the stand-in zel-app hands a batch to the real helper through the
// real elevation client, and the policy values land in (and leave) the 64-bit registry view. The
// policy keys are put back as they were afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/admin_wire.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "win_api/services.h"

namespace {

namespace cm = core_model;
using Id = cm::StreamlineTweakId;
using Value = cm::StreamlineOriginalValue;

// Turns a build-supplied Linux path into its Wine form: a leading '/' gains the Z: drive and every
// '/' becomes '\\', so "/tmp/x.exe" becomes "Z:\\tmp\\x.exe". A path without a leading slash only
// has its separators swapped.
std::string windows_path(std::string path) {
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The three machine-wide policies whose values SetUp saves and TearDown restores; the tests below
// change only these registry values.
const Id kPolicies[] = {Id::DiagnosticDataRequired, Id::SearchHighlights, Id::WidgetsPolicy};

// Reads the policy's DWORD from HKLM through the 64-bit view, so a 32-bit test binary sees the
// same keys the helper writes. The result is empty when the key can't be opened, and otherwise
// whatever reg_get_dword gives for the value.
std::optional<std::uint32_t> policy_value(Id id) {
    const auto setting = cm::streamline_setting(id);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(setting.path).c_str(), 0, KEY_READ | KEY_WOW64_64KEY,
                      &key) != ERROR_SUCCESS)
        return std::nullopt;
    auto value = win_api::reg_get_dword(key, setting.name);
    RegCloseKey(key);
    return value;
}

// Only an open with read access is tried, so true means the key exists in the 64-bit view and can
// be read.
bool policy_key_exists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class StreamlineRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = win_api::wide_to_string(temp, wcslen(temp)) + "qv-streamline-road-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(win_api::to_wide(folder_).c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(win_api::to_wide(windows_path(QV_HELPER_EXE)).c_str(),
                              win_api::to_wide(folder_ + "zel-helper.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(win_api::to_wide(windows_path(QV_STANDIN_EXE)).c_str(),
                              win_api::to_wide(folder_ + "zel-app.exe").c_str(), FALSE));
    }
    static void TearDownTestSuite() {
        // The folder can only be removed once both copies are gone, hence the order.
        for (const char* f : {"zel-helper.exe", "zel-app.exe"}) DeleteFileW(win_api::to_wide(folder_ + f).c_str());
        RemoveDirectoryW(win_api::to_wide(folder_).c_str());
    }

    void SetUp() override {
        // Remember the policy values and which of their keys (and parents) exist.
        for (Id id : kPolicies) {
            saved_.push_back({id, policy_value(id)});
            const std::string path(cm::streamline_setting(id).path);
            // Walks every prefix of the key path and ends with the full path when cut reaches
            // npos: for "A\\B\\C" it checks "A", "A\\B", then "A\\B\\C". Missing prefixes are
            // listed once, parents before children, even when several policies share them.
            for (std::size_t cut = path.find('\\'); ; cut = path.find('\\', cut + 1)) {
                const std::string prefix = path.substr(0, cut);
                if (!policy_key_exists(prefix) && std::find(created_.begin(), created_.end(), prefix) == created_.end())
                    created_.push_back(prefix);
                if (cut == std::string::npos) break;
            }
        }
    }
    void TearDown() override {
        for (const auto& [id, value] : saved_) {
            const auto setting = cm::streamline_setting(id);
            HKEY key = nullptr;
            // RegCreateKeyExW is used rather than an open, because a restore must still reach keys
            // that a revert removed or that never existed. A value that was absent before the test
            // is deleted rather than written.
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(setting.path).c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS)
                continue;
            if (value) {
                const DWORD data = *value;
                RegSetValueExW(key, win_api::to_wide(setting.name).c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&data), sizeof data);
            } else {
                RegDeleteValueW(key, win_api::to_wide(setting.name).c_str());
            }
            RegCloseKey(key);
        }
        // Reverse order removes children before their parents, since a key that still has subkeys
        // can't be deleted. Keys recreated just above only to delete a value are removed here too.
        for (auto it = created_.rbegin(); it != created_.rend(); ++it)
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(*it).c_str(), KEY_WOW64_64KEY, 0);
    }

    static std::string client(const cm::AdminCommand& command) {
        auto r = win_api::run_program(folder_ + "zel-app.exe", {"run", cm::serialize_admin_command(command)},
                                      std::chrono::seconds(60));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
        return r.ok() ? r->standard_output : std::string();
    }

    static inline std::string folder_;
    // One entry per policy in kPolicies order: the value before the test, or empty when it had
    // none.
    std::vector<std::pair<Id, std::optional<std::uint32_t>>> saved_;
    std::vector<std::string> created_;
};

TEST_F(StreamlineRoad, PolicyRowsAppliedAndRevertedThroughTheHelper) {
    using C = cm::AdminCommand;
    // Four rows naming three distinct policies; the expected counts are three applied and one
    // skipped.
    EXPECT_EQ(client(C::StreamlineApplyBatch{{Id::WidgetsPolicy, Id::DiagnosticDataRequired, Id::SearchHighlights,
                                              Id::WidgetsPolicy}}),
              "RESPONSE 1 1 Applied 3. Skipped 1. Failed 0.\n");
    EXPECT_EQ(policy_value(Id::DiagnosticDataRequired), 1u);
    EXPECT_EQ(policy_value(Id::SearchHighlights), 0u);
    EXPECT_EQ(policy_value(Id::WidgetsPolicy), 0u);

    // Each revert row carries the original to put back: a DWORD to write, or the marker that the
    // value did not exist, which the reads after it check as an empty optional.
    EXPECT_EQ(client(C::StreamlineRevertBatch{{{Id::DiagnosticDataRequired, Value{Value::RegDword{3}}},
                                               {Id::SearchHighlights, Value{Value::RegAbsent{}}},
                                               {Id::WidgetsPolicy, Value{Value::RegAbsent{}}}}}),
              "RESPONSE 1 1 Reverted 3. Skipped 0. Failed 0.\n");
    EXPECT_EQ(policy_value(Id::DiagnosticDataRequired), 3u);
    EXPECT_EQ(policy_value(Id::SearchHighlights), std::nullopt);
    EXPECT_EQ(policy_value(Id::WidgetsPolicy), std::nullopt);
    // Deleting what is already gone is done, not failed.
    EXPECT_EQ(client(C::StreamlineRevertBatch{{{Id::WidgetsPolicy, Value{Value::RegAbsent{}}}}}),
              "RESPONSE 1 1 Reverted 1. Skipped 0. Failed 0.\n");
}

TEST_F(StreamlineRoad, ValidationRefusesPerUserTweaksBeforeTheHelperRuns) {
    // A per-user tweak is refused with an ERROR line instead of a RESPONSE, so nothing reaches the
    // helper.
    EXPECT_EQ(client(cm::AdminCommand::StreamlineApplyBatch{{Id::AdvertisingId}}),
              "ERROR tweak 'advertising_id' does not require elevated helper execution\n");
}

// The spooler's state is put back by hand afterwards: start type and whether it ran.
class SpoolerGuard {
public:
    // Either read may fail. An unknown start type leaves the destructor doing nothing, and an
    // unknown running state skips both starting and stopping.
    SpoolerGuard() {
        auto manager = win_api::open_service_manager(SC_MANAGER_CONNECT);
        if (manager) {
            auto type = win_api::query_service_start_type(manager->get(), "Spooler");
            if (type) start_type_ = *type;
        }
        running_ = win_api::query_service_state("Spooler");
    }
    ~SpoolerGuard() {
        if (!start_type_) return;
        win_api::ServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        win_api::ServiceHandle service(
            OpenServiceW(manager.get(), L"Spooler", SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_STOP));
        // The start type is restored before StartServiceW, because a service that is still
        // disabled can't be started.
        ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, *start_type_, SERVICE_NO_CHANGE, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr);
        SERVICE_STATUS status{};
        if (running_ == true) {
            StartServiceW(service.get(), 0, nullptr);
        } else if (running_ == false) {
            ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        }
    }
    std::optional<std::uint32_t> start_type_;
    std::optional<bool> running_;
};

// Empty when the service manager can't be opened or the start type can't be read.
std::optional<std::uint32_t> spooler_start_type() {
    auto manager = win_api::open_service_manager(SC_MANAGER_CONNECT);
    if (!manager) return std::nullopt;
    auto type = win_api::query_service_start_type(manager->get(), "Spooler");
    return type ? *type : std::nullopt;
}

// Wine has a Print Spooler with no print jobs: it is stopped and disabled, and a revert to automatic
// start runs it again.
TEST_F(StreamlineRoad, PrintSpoolerDisabledAndStartedAgainByARevertToAutomatic) {
    SpoolerGuard guard;
    // Without a saved start type the guard could not undo the changes, so the test stops here.
    ASSERT_TRUE(guard.start_type_.has_value());
    using C = cm::AdminCommand;
    // The expected output lists each skipped row with its reason after the summary line; only the
    // spooler row is applied.
    EXPECT_EQ(client(C::StreamlineApplyBatch{{Id::DisablePrintSpooler, Id::CeipUsbTask, Id::DisableFaxService}}),
              "RESPONSE 1 1 Applied 1. Skipped 2. Failed 0.\nceip_usb_task: Scheduled task is missing; skipped.\n"
              "disable_fax_service: Service is missing; skipped.\n");
    EXPECT_EQ(spooler_start_type(), 4u);
    EXPECT_EQ(win_api::query_service_state("Spooler"), false);

    // The revert carries start type 2, and the checks below expect the service to report that type
    // and to be running again.
    EXPECT_EQ(client(C::StreamlineRevertBatch{{{Id::DisablePrintSpooler, Value{Value::ServiceStartType{2}}}}}),
              "RESPONSE 1 1 Reverted 1. Skipped 0. Failed 0.\n");
    EXPECT_EQ(spooler_start_type(), 2u);
    EXPECT_EQ(win_api::query_service_state("Spooler"), true);
}

// Every outcome of the restore point is an answer; Wine's System Restore makes no point.
TEST_F(StreamlineRoad, RestorePointAnswersEvenWithoutSystemRestore) {
    const std::string out = client(cm::AdminCommand::CreateSystemRestorePoint{"Quorvane Streamline"});
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the failure prefix, whatever error code follows it.
    EXPECT_EQ(out.rfind("RESPONSE 0 1 Could not create a System Restore point (Win32 error ", 0), 0u) << out;
}

}  // namespace
