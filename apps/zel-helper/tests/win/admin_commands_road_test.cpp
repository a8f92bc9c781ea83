// The network, firewall, service, task, startup, power and system settings commands end to end:
// the stand-in zel-app hands each request to the real helper through the real elevation client,
// and the test reads back what Windows (here Wine) holds. Every registry value, key, file and
// service state the tests touch is put back as it was.
#include <windows.h>

#include <shlobj.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_model/admin_command.h"
#include "core_model/admin_wire.h"
#include "win_api/apps.h"
#include "win_api/environment.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"
#include "wine_paths.h"
#include "win_api/services.h"
#include "win_api/time_language.h"

namespace {

using C = core_model::AdminCommand;

// One value of HKEY_LOCAL_MACHINE in one view, read raw.
struct RawValue {
    // Holds the registry type alongside the bytes, so the defaulted equality below demands the
    // same type as well as the same data.
    DWORD type = 0;
    std::vector<std::uint8_t> data;
    bool operator==(const RawValue&) const = default;
};

// Reads in two calls: the first, with a null buffer, learns type and size; the second fills the
// buffer. The resize then trims to the size the second call reports. A missing key and a missing
// value both give nullopt. view selects the 64-bit or 32-bit registry view and defaults to 64-bit.
std::optional<RawValue> read_value(const std::string& path, const std::string& name, REGSAM view = KEY_WOW64_64KEY) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    win_api::RegKey owned(key);
    const std::wstring wname = win_api::to_wide(name);
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    RawValue value{type, std::vector<std::uint8_t>(size)};
    if (RegQueryValueExW(key, wname.c_str(), nullptr, &type, value.data.data(), &size) != ERROR_SUCCESS) return std::nullopt;
    value.data.resize(size);
    return value;
}

// Opens with KEY_READ in the given view and closes at once; any open failure counts as absent.
bool key_exists(const std::string& path, REGSAM view) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// RegCreateKeyExW also makes any missing parent keys. The ASSERT ends this void helper early if
// the key cannot be created.
void write_value(const std::string& path, const std::string& name, const RawValue& value, REGSAM view = KEY_WOW64_64KEY) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, win_api::to_wide(name).c_str(), 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
}

// A key that cannot be opened leaves nothing to delete, so the call just returns.
void delete_value(const std::string& path, const std::string& name, REGSAM view = KEY_WOW64_64KEY) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(path).c_str(), 0, KEY_SET_VALUE | view, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, win_api::to_wide(name).c_str());
    RegCloseKey(key);
}

// A REG_SZ value whose bytes come from reg_string_bytes, for comparing with what the helper
// writes.
RawValue text_value(const std::string& text) { return RawValue{REG_SZ, win_api::reg_string_bytes(text)}; }

// Remembers values and the keys above them as they were, and puts all back when released: a
// value that was missing is removed, a key the test made is deleted.
class RegistryGuard {
public:
    // Visits every prefix of path up to each backslash. For "A\\B\\C" it checks "A", "A\\B" and
    // then the whole path, where find returns npos and substr takes everything before the break.
    // Each absent prefix is recorded shallowest first, and then the value's current state is
    // saved.
    void keep(const std::string& path, const std::string& name, REGSAM view = KEY_WOW64_64KEY) {
        for (std::size_t cut = path.find('\\');; cut = path.find('\\', cut + 1)) {
            const std::string prefix = path.substr(0, cut);
            if (!key_exists(prefix, view)) missing_.push_back({prefix, view});
            if (cut == std::string::npos) break;
        }
        values_.push_back({path, name, view, read_value(path, name, view)});
    }
    // Values are restored in reverse order of keep, so if a value was kept twice, its earliest
    // snapshot is written last. A value that was absent is deleted. Keys come after values so that
    // a key made for a value is emptied first.
    ~RegistryGuard() {
        for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
            if (it->before)
                write_value(it->path, it->name, *it->before, it->view);
            else
                delete_value(it->path, it->name, it->view);
        }
        // Deepest first, each only once.
        for (auto it = missing_.rbegin(); it != missing_.rend(); ++it)
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, win_api::to_wide(it->first).c_str(), it->second, 0);
    }

private:
    // before is nullopt when the value did not exist at keep time.
    struct Kept {
        std::string path, name;
        REGSAM view;
        std::optional<RawValue> before;
    };
    std::vector<Kept> values_;
    // Keys absent when keep ran, with the view they were checked in; reversing this list gives
    // deepest first.
    std::vector<std::pair<std::string, REGSAM>> missing_;
};

// Gives nullopt unless the value exists and is REG_DWORD, so a value with the wrong type fails the
// comparison instead of being misread.
std::optional<std::uint32_t> dword_of(const std::optional<RawValue>& v) {
    if (!v || v->type != REG_DWORD) return std::nullopt;
    return win_api::dword_from_bytes(v->data);
}

class AdminCommandsRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW's result ends in a backslash, so the name appends directly. The process id
        // keeps concurrent runs apart, and folder_ itself ends in a backslash for the joins below.
        folder_ = win_api::wide_to_string(temp, wcslen(temp)) + "qv-admin-road-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(win_api::to_wide(folder_).c_str(), nullptr);
        // FALSE lets the copy overwrite a file left over from an earlier run in the same folder.
        ASSERT_TRUE(CopyFileW(win_api::to_wide(windows_path(QV_HELPER_EXE)).c_str(),
                              win_api::to_wide(folder_ + "zel-helper.exe").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(win_api::to_wide(windows_path(QV_STANDIN_EXE)).c_str(),
                              win_api::to_wide(folder_ + "zel-app.exe").c_str(), FALSE));
        // Now and then the first elevated start of a fresh Wine session leaves a process behind
        // that holds the stand-in's output open until the reader gives up: let a Ping take that
        // wait, with a short limit, before the tests' own requests.
        (void)win_api::run_program(folder_ + "zel-app.exe", {"run", "\"Ping\""}, std::chrono::seconds(15));
    }
    // The files go first because RemoveDirectoryW only removes an empty folder.
    static void TearDownTestSuite() {
        for (const char* f : {"zel-helper.exe", "zel-app.exe", "request.bin"}) DeleteFileW(win_api::to_wide(folder_ + f).c_str());
        RemoveDirectoryW(win_api::to_wide(folder_).c_str());
    }

    // Each request gets up to 120 seconds. A failed launch is recorded and yields empty output, so
    // the caller's comparison fails with a message rather than reading a missing result.
    static std::string run(const std::vector<std::string>& args) {
        auto r = win_api::run_program(folder_ + "zel-app.exe", args, std::chrono::seconds(120));
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
        return r.ok() ? r->standard_output : std::string();
    }
    // The client's outcome line: "RESPONSE {ok} {events} {message}".
    static std::string client(const C& command) { return run({"run", core_model::serialize_admin_command(command)}); }
    // ok and refused build the expected outcome line: first field 1 or 0, one event, then the
    // message and a newline.
    static std::string ok(const std::string& message) { return "RESPONSE 1 1 " + message + "\n"; }
    static std::string refused(const std::string& message) { return "RESPONSE 0 1 " + message + "\n"; }
    // A request the client would refuse itself, handed straight to the helper.
    static std::string raw(const std::string& request) {
        std::ofstream(folder_ + "request.bin", std::ios::binary) << request;
        return run({"raw", folder_ + "request.bin"});
    }

    // Set once in SetUpTestSuite and shared by every test and helper of the suite.
    static inline std::string folder_;
};

// ---- Services ------------------------------------------------------------------------------------

std::optional<DWORD> start_type_of(const std::string& service) {
    // Gives nullopt if the manager cannot be opened, the query fails, or the query succeeds with
    // no start type.
    auto manager = win_api::open_service_manager(SC_MANAGER_CONNECT);
    if (!manager) return std::nullopt;
    auto type = win_api::query_service_start_type(manager->get(), service);
    if (!type || !*type) return std::nullopt;
    return **type;
}

// Puts a service's start type and running state back as they were.
class ServiceGuard {
public:
    // Captures the start type and running state at construction; a state that cannot be read
    // counts as not running.
    explicit ServiceGuard(std::string service)
        : service_(std::move(service)), type_(start_type_of(service_)),
          running_(win_api::query_service_state(service_).value_or(false)) {}
    // The start type is restored only if it was read, with SERVICE_NO_CHANGE for every other
    // setting. The service is then started or stopped to match the remembered state. Failures here
    // are ignored.
    ~ServiceGuard() {
        auto manager = win_api::open_service_manager(SC_MANAGER_CONNECT);
        if (!manager) return;
        win_api::ServiceHandle service(OpenServiceW(manager->get(), win_api::to_wide(service_).c_str(),
                                                    SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_STOP));
        if (!service.get()) return;
        if (type_)
            ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, *type_, SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
        SERVICE_STATUS status{};
        if (running_)
            StartServiceW(service.get(), 0, nullptr);
        else
            ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    }
    const std::optional<DWORD>& type() const { return type_; }

private:
    std::string service_;
    std::optional<DWORD> type_;
    bool running_;
};

TEST_F(AdminCommandsRoad, ServiceStartTypeAndStateOfAWineService) {
    const std::string service = "Spooler";
    ServiceGuard guard(service);
    ASSERT_TRUE(guard.type().has_value());

    EXPECT_EQ(client(C::SetServiceStartType{service, "disabled"}), ok("Service start type updated"));
    // "disabled" and "auto" read back as the standard start types 4 and 2.
    EXPECT_EQ(start_type_of(service), 4u);
    EXPECT_EQ(client(C::SetServiceStartType{service, "auto"}), ok("Service start type updated"));
    EXPECT_EQ(start_type_of(service), 2u);

    EXPECT_EQ(client(C::SetServiceState{service, true}), ok("Service started"));
    EXPECT_EQ(win_api::query_service_state(service), true);
    // Already running: nothing is sent and the answer is the same.
    EXPECT_EQ(client(C::SetServiceState{service, true}), ok("Service started"));
    EXPECT_EQ(client(C::SetServiceState{service, false}), ok("Service stopped"));
    EXPECT_EQ(win_api::query_service_state(service), false);

    // An unknown service is refused, and the HRESULT the helper got is kept in parentheses in the
    // message.
    const std::string missing = client(C::SetServiceState{"QuorvaneNoSuchService", true});
    EXPECT_EQ(missing.rfind("RESPONSE 0 1 ", 0), 0u) << missing;
    EXPECT_NE(missing.find("(0x80070424)"), std::string::npos) << missing;
}

// ---- Startup entries -----------------------------------------------------------------------------

std::vector<std::uint8_t> approved(std::uint8_t first) {
    // A 12-byte approved value whose first byte carries the state and whose rest is zero.
    std::vector<std::uint8_t> bytes(12, 0);
    bytes[0] = first;
    return bytes;
}

// For each place, the Run value sits in that place's view, while its approved value lives under
// Run or Run32 in the 64-bit view. Disabling writes first byte 3, enabling writes 2, and neither
// touches the Run command. Removal deletes both values.
TEST_F(AdminCommandsRoad, MachineWideRunEntriesSwitchedAndRemoved) {
    const std::string name = "QuorvaneRoadTest";
    const std::string run_key = win_api::kRunKeyPath;
    const std::string base = std::string(win_api::kStartupApprovedKeyPath) + "\\";
    struct Place {
        std::string location;
        REGSAM run_view;
        std::string approved_key;
        bool every_step;  // the 32-bit view only shows where its values go
    };
    const Place places[] = {{"HKLM", KEY_WOW64_64KEY, base + "Run", true},
                            {"HKLM32", KEY_WOW64_32KEY, base + "Run32", false}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.location);
        // One guard per place, so each place's values and keys are put back before the next place
        // starts.
        RegistryGuard guard;
        guard.keep(run_key, name, p.run_view);
        guard.keep(p.approved_key, name);
        const RawValue command = text_value("\"C:\\Tools\\tool.exe\" /min");
        write_value(run_key, name, command, p.run_view);

        EXPECT_EQ(client(C::SetStartupState{p.location, name, false}), ok("Startup entry state updated"));
        EXPECT_EQ(read_value(p.approved_key, name), (RawValue{REG_BINARY, approved(3)}));
        if (p.every_step) {
            EXPECT_EQ(client(C::SetStartupState{p.location, name, true}), ok("Startup entry state updated"));
            EXPECT_EQ(read_value(p.approved_key, name), (RawValue{REG_BINARY, approved(2)}));
        }
        EXPECT_EQ(read_value(run_key, name, p.run_view), command);

        EXPECT_EQ(client(C::RemoveStartupEntry{p.location, name}), ok("Startup entry removed"));
        EXPECT_EQ(read_value(run_key, name, p.run_view), std::nullopt);
        EXPECT_EQ(read_value(p.approved_key, name), std::nullopt);
        if (p.every_step) {
            const std::string again = client(C::RemoveStartupEntry{p.location, name});
            // A second removal finds nothing and is refused, with the entry's name at the start of
            // the message.
            EXPECT_EQ(again.rfind("RESPONSE 0 1 Removing startup entry " + name + ": ", 0), 0u) << again;
        }
    }
}

// A plain file stands in for the link. Disabling writes approved byte 3 under StartupFolder, and
// removal deletes both the file and that value. After that, enabling is refused because the file
// is gone, and DESKTOP.INI is refused by name.
TEST_F(AdminCommandsRoad, CommonStartupFileSwitchedAndRemoved) {
    auto folder = win_api::known_folder_path(FOLDERID_CommonStartup);
    ASSERT_TRUE(folder.ok()) << folder.error();
    // The common startup folder may not exist in the prefix; if it already exists the call just
    // fails.
    CreateDirectoryW(win_api::to_wide(*folder).c_str(), nullptr);
    const std::string name = "QuorvaneRoadTest.lnk";
    const std::string path = *folder + "\\" + name;
    const std::string key = std::string(win_api::kStartupApprovedKeyPath) + "\\StartupFolder";
    RegistryGuard guard;
    guard.keep(key, name);
    std::ofstream(path, std::ios::binary) << "not really a link";

    EXPECT_EQ(client(C::SetStartupState{"CommonStartup", name, false}), ok("Startup entry state updated"));
    EXPECT_EQ(read_value(key, name), (RawValue{REG_BINARY, approved(3)}));
    EXPECT_EQ(client(C::RemoveStartupEntry{"CommonStartup", name}), ok("Startup entry removed"));
    EXPECT_EQ(GetFileAttributesW(win_api::to_wide(path).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(read_value(key, name), std::nullopt);
    EXPECT_EQ(client(C::SetStartupState{"CommonStartup", name, true}), refused("Startup file no longer exists"));
    EXPECT_EQ(client(C::SetStartupState{"CommonStartup", "DESKTOP.INI", true}), refused("Invalid startup file name"));
    // Removes the file even if the helper's removal failed, since the registry guard does not
    // cover files.
    DeleteFileW(win_api::to_wide(path).c_str());
}

// ---- System settings ------------------------------------------------------------------------------

TEST_F(AdminCommandsRoad, SystemEnvironmentVariableSetAndDeleted) {
    const std::string key = win_api::kSystemEnvironmentKey;
    const std::string name = "QUORVANE_ROAD_TEST";
    RegistryGuard guard;
    guard.keep(key, name);

    // A value holding a %name% reference is stored as REG_EXPAND_SZ, while "50%" with a single
    // percent sign stays REG_SZ, as the read-backs show. A null value deletes the variable.
    EXPECT_EQ(client(C::SetSystemEnvVar{name, std::string("%SystemRoot%\\Tools")}),
              ok("System environment updated"));
    EXPECT_EQ(read_value(key, name), (RawValue{REG_EXPAND_SZ, win_api::reg_string_bytes("%SystemRoot%\\Tools")}));
    EXPECT_EQ(client(C::SetSystemEnvVar{name, std::string("50%")}), ok("System environment updated"));
    EXPECT_EQ(read_value(key, name), text_value("50%"));
    EXPECT_EQ(client(C::SetSystemEnvVar{name, std::nullopt}), ok("System environment updated"));
    EXPECT_EQ(read_value(key, name), std::nullopt);
    // Deleting what is not there is done all the same.
    EXPECT_EQ(client(C::SetSystemEnvVar{name, std::nullopt}), ok("System environment updated"));
}

TEST_F(AdminCommandsRoad, UpdatePolicyWrittenAndReadBack) {
    const std::string ux = win_api::kUpdateUxSettingsKey;
    const std::string delivery = win_api::kDeliveryOptimizationConfigKey;
    RegistryGuard guard;
    for (const char* name : {"ActiveHoursStart", "ActiveHoursEnd", "PauseUpdatesExpiryTime"}) guard.keep(ux, name);
    guard.keep(delivery, "DODownloadMode");

    // Start 20 and end 6 wrap past midnight and span 10 hours. A pause of 7 days is written as a
    // 20-character REG_SZ ending in 'Z', and p2p true writes DODownloadMode 1.
    EXPECT_EQ(client(C::SetUpdatePolicy{20, 6, 7, true}), ok("Windows Update settings updated"));
    EXPECT_EQ(dword_of(read_value(ux, "ActiveHoursStart")), 20u);
    EXPECT_EQ(dword_of(read_value(ux, "ActiveHoursEnd")), 6u);
    EXPECT_EQ(dword_of(read_value(delivery, "DODownloadMode")), 1u);
    const auto pause = read_value(ux, "PauseUpdatesExpiryTime");
    ASSERT_TRUE(pause.has_value());
    EXPECT_EQ(pause->type, static_cast<DWORD>(REG_SZ));
    const std::string until = win_api::reg_string_from_bytes(pause->data);
    EXPECT_EQ(until.size(), 20u) << until;
    EXPECT_EQ(until.back(), 'Z') << until;

    // Null hours leave the stored start of 20 alone. A pause of 0 removes the expiry value, and
    // false writes DODownloadMode 0.
    EXPECT_EQ(client(C::SetUpdatePolicy{std::nullopt, std::nullopt, 0, false}), ok("Windows Update settings updated"));
    EXPECT_EQ(read_value(ux, "PauseUpdatesExpiryTime"), std::nullopt);
    EXPECT_EQ(dword_of(read_value(delivery, "DODownloadMode")), 0u);
    EXPECT_EQ(dword_of(read_value(ux, "ActiveHoursStart")), 20u);

    // Hours Windows would ignore: the client refuses them, and so does the helper when handed them.
    EXPECT_EQ(client(C::SetUpdatePolicy{9, 9, std::nullopt, std::nullopt}),
              "ERROR active hours must start and end at different hours\n");
    // Start 5 and end 0 span 19 hours, from 5 until midnight. That exceeds 18, so the helper
    // refuses it.
    const std::string direct = raw(R"({"SetUpdatePolicy":{"active_hours_start":5,"active_hours_end":0,)"
                                   R"("pause_days":null,"delivery_opt_p2p":null}})");
    EXPECT_NE(direct.find(R"({"Done":{"ok":false,"message":"active hours must span at most 18 hours")"), std::string::npos)
        << direct;
    // Only the end sent, with the start Windows holds: 20 to 15 would span 19 hours.
    const std::string end_only = raw(R"({"SetUpdatePolicy":{"active_hours_start":null,"active_hours_end":15,)"
                                     R"("pause_days":null,"delivery_opt_p2p":null}})");
    EXPECT_NE(end_only.find(R"("ok":false,"message":"active hours must span at most 18 hours")"), std::string::npos)
        << end_only;
    // The refused request left the end written by the first call in place.
    EXPECT_EQ(dword_of(read_value(ux, "ActiveHoursEnd")), 6u);
}

TEST_F(AdminCommandsRoad, GraphicsSchedulingDeveloperOptionsAndRemoteDesktop) {
    RegistryGuard guard;
    guard.keep("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode");
    guard.keep("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo", "Enabled");
    guard.keep("SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled");

    EXPECT_EQ(client(C::SetHagsEnabled{false}), ok("Hardware-accelerated GPU scheduling updated"));
    // Disabling GPU scheduling reads back as HwSchMode 1.
    EXPECT_EQ(dword_of(read_value("SYSTEM\\CurrentControlSet\\Control\\GraphicsDrivers", "HwSchMode")), 1u);
    // This call's writes read back as Sudo Enabled 2 and LongPathsEnabled 1.
    EXPECT_EQ(client(C::SetDeveloperOptions{std::nullopt, true, 2}), ok("Developer options updated"));
    EXPECT_EQ(dword_of(read_value("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Sudo", "Enabled")), 2u);
    EXPECT_EQ(dword_of(read_value("SYSTEM\\CurrentControlSet\\Control\\FileSystem", "LongPathsEnabled")), 1u);

    // Wine keeps no EditionID: the read fails and nothing is written.
    const std::string rdp = client(C::SetRemoteDesktopEnabled{true});
    // The outcome is only checked when the EditionID value is absent; otherwise the answer is not
    // compared.
    if (!read_value("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "EditionID")) {
        EXPECT_EQ(rdp.rfind("RESPONSE 0 1 ", 0), 0u) << rdp;
        EXPECT_NE(rdp.find("(0x80070002)"), std::string::npos) << rdp;
    }
}

// ---- Tasks, network, firewall and power as far as Wine goes ---------------------------------------

TEST_F(AdminCommandsRoad, ScheduledTaskPathsReachTheTaskScheduler) {
    // A path ending in a backslash names no task, and the helper refuses it as invalid.
    EXPECT_EQ(client(C::SetScheduledTaskEnabled{"\\Quorvane\\", false}),
              refused("Invalid scheduled task path (0x80070057)"));
    for (const C& command : {C(C::SetScheduledTaskEnabled{"\\QuorvaneNoSuchTask", true}),
                             C(C::RunScheduledTask{"\\Quorvane\\NoSuchTask"})}) {
        // The task or its folder is missing: file or path not found, with the code kept.
        const std::string missing = client(command);
        EXPECT_EQ(missing.rfind("RESPONSE 0 1 ", 0), 0u) << missing;
        EXPECT_TRUE(missing.find("(0x80070002)") != std::string::npos || missing.find("(0x80070003)") != std::string::npos)
            << missing;
    }
}

TEST_F(AdminCommandsRoad, NetworkFirewallAndPowerAnswerAsWineImplementsThem) {
    // Wine's netsh accepts the arguments and changes nothing: the whole road up to its exit code.
    EXPECT_EQ(client(C::SetStaticIpv4{1, std::nullopt, 0, std::nullopt}), ok("IPv4 settings updated"));
    // Wine has no interface DNS settings; an unknown interface fails before them.
    EXPECT_EQ(client(C::SetDnsServers{1, {"192.0.2.1"}}), refused("GetInterfaceDnsSettings is not available on this system"));
    // An interface index with no interface is refused; only the refusal prefix is checked.
    const std::string unknown = client(C::SetDnsServers{999999, {}});
    EXPECT_EQ(unknown.rfind("RESPONSE 0 1 ", 0), 0u) << unknown;
    // Wine's firewall policy refuses profile switches and has no rule enumeration.
    const std::string profile = client(C::SetFirewallProfileEnabled{"public", true});
    EXPECT_NE(profile.find("(0x80004001)"), std::string::npos) << profile;
    const std::string rule = client(C::SetFirewallRuleEnabled{{"Quorvane", "Inbound", "TCP", "80", ""}, true});
    EXPECT_NE(rule.find("(0x80004001)"), std::string::npos) << rule;
    // Wine's power library lacks the scheme copy; powercfg is not there at all.
    EXPECT_EQ(client(C::CreatePowerPlan{"381b4222-f694-41f0-9685-ff5bb260df2e", "Quorvane", false}).rfind("RESPONSE 0 1 ", 0),
              0u);
    const std::string hibernate = client(C::SetHibernateEnabled{false});
    EXPECT_NE(hibernate.find("(os error 2)"), std::string::npos) << hibernate;
}

}  // namespace
