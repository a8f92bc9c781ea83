#pragma once
// The Windows side of the seams the command handlers are written against, and the pieces other
// commands reuse (a service start or stop with its wait, a task switched on or off).
#include <optional>
#include <string>
#include <string_view>

#include "firewall_commands.h"
#include "machine_registry.h"
#include "network_commands.h"
#include "power_commands.h"
#include "service_commands.h"
#include "startup_commands.h"
#include "system_settings.h"
#include "system_tool.h"
#include "task_commands.h"
#include "win_api/result.h"

namespace zel_helper {

// Tools through the process runner, from the system folder as GetSystemDirectoryW names it.
class WindowsToolRunner final : public ToolRunner {
public:
    win_api::Result<std::string> system_directory() override;
    win_api::Result<win_api::ProcessOutput> run(const std::string& program_path, const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds deadline,
                                                const std::string& working_directory) override;
};

// HKEY_LOCAL_MACHINE.
class WindowsMachineRegistry final : public MachineRegistry {
public:
    win_api::Result<std::unique_ptr<MachineKey>> open_machine_key(std::string_view path, std::uint32_t access) override;
    win_api::Result<std::unique_ptr<MachineKey>> create_machine_key(std::string_view path) override;
    std::string error_text(std::uint32_t win32_code) override;
};

class WindowsStartupFolder final : public StartupFolderSystem {
public:
    win_api::Result<std::string> common_startup_folder() override;
    bool is_regular_file(const std::string& path) override;
    win_api::Status delete_file(const std::string& path) override;
};

class WindowsServices final : public ServiceSystem {
public:
    win_api::Result<std::unique_ptr<OpenedService>> open_service(std::string_view service_name, std::uint32_t access) override;
    std::string error_text(std::uint32_t win32_code) override;
    std::chrono::steady_clock::time_point now() override;
    void sleep(std::chrono::milliseconds duration) override;
};

class WindowsFirewall final : public FirewallSystem {
public:
    win_api::Status set_profile_enabled(std::int32_t profile_type, bool enabled) override;
    win_api::Status add_rule(const NewFirewallRule& rule) override;
    win_api::Result<std::unique_ptr<FirewallRuleCursor>> rules() override;
};

class WindowsSystemSettings final : public SystemSettingsCalls {
public:
    win_api::Result<bool> is_domain_member() override;
    win_api::Status set_computer_name(std::string_view name) override;
    void broadcast_environment_change() override;
    win_api::Status set_remote_desktop_rules(bool enabled) override;
    std::uint64_t now_file_time() override;
};

// Seams over libraries outside Windows' known DLLs, loaded from System32 when a command needs them.
win_api::Result<std::unique_ptr<NetworkSystem>> load_network_system();
win_api::Result<std::unique_ptr<PowerSystem>> load_power_system();

// Starts or stops a service and waits for it (see the portable set_service_state).
win_api::Status set_service_state(std::string_view service_name, bool running);
// Switches a registered task on or off; the failure keeps its HRESULT.
std::optional<TaskFailure> set_scheduled_task_enabled(std::string_view task_path, bool enabled);
std::optional<TaskFailure> run_scheduled_task(std::string_view task_path);

}  // namespace zel_helper
