#include "commands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <deque>
#include <mutex>
#include <thread>

#include "core_model/admin_validation.h"
#include "core_model/text.h"
#include "win_api/process_runner.h"

namespace zel_helper {

using core_model::AdminCommand;
using core_model::AdminEvent;
using core_model::AdminResponse;
using win_api::fail;
using win_api::Result;
using C = AdminCommand;

namespace {

constexpr std::optional<std::string_view> pick(bool flag, std::string_view yes, std::string_view no) {
    return flag ? yes : no;
}

// One overload per variant and no catch-all: a new variant does not compile until it has a row.
struct ShapeOf {
    SuccessShape operator()(const C::SetDnsServers&) const { return {"DNS servers updated"}; }
    SuccessShape operator()(const C::SetStaticIpv4&) const { return {"IPv4 settings updated"}; }
    SuccessShape operator()(const C::RevealWifiPassword&) const { return {}; }
    SuccessShape operator()(const C::SetAdapterEnabled& c) const {
        return {pick(c.enabled, "Adapter enabled", "Adapter disabled")};
    }
    SuccessShape operator()(const C::SetServiceState& c) const {
        return {pick(c.running, "Service started", "Service stopped")};
    }
    SuccessShape operator()(const C::SetServiceStartType&) const { return {"Service start type updated"}; }
    SuccessShape operator()(const C::SetStartupState&) const { return {"Startup entry state updated"}; }
    SuccessShape operator()(const C::RemoveStartupEntry&) const { return {"Startup entry removed"}; }
    SuccessShape operator()(const C::SetDeviceEnabled& c) const {
        return {pick(c.enabled, "Device enabled", "Device disabled")};
    }
    SuccessShape operator()(const C::SetFirewallProfileEnabled&) const { return {"Firewall profile updated"}; }
    SuccessShape operator()(const C::SetFirewallRuleEnabled&) const { return {"Firewall rule updated"}; }
    SuccessShape operator()(const C::CreateFirewallRule&) const { return {"Firewall rule created"}; }
    SuccessShape operator()(const C::DeleteFirewallRule&) const { return {"Firewall rule deleted"}; }
    SuccessShape operator()(const C::SetScheduledTaskEnabled&) const { return {"Scheduled task updated"}; }
    SuccessShape operator()(const C::RunScheduledTask&) const { return {"Scheduled task start requested"}; }
    SuccessShape operator()(const C::SetActivePowerPlan&) const { return {"Power plan activated"}; }
    SuccessShape operator()(const C::CreatePowerPlan&) const { return {}; }
    SuccessShape operator()(const C::DeletePowerPlan&) const { return {"Power plan deleted"}; }
    SuccessShape operator()(const C::UpdatePowerPlanSettings&) const { return {"Power plan settings updated"}; }
    SuccessShape operator()(const C::SetHibernateEnabled& c) const {
        return {pick(c.enabled, "Hibernation enabled", "Hibernation disabled")};
    }
    SuccessShape operator()(const C::RenameComputer&) const { return {"Computer name updated", true}; }
    SuccessShape operator()(const C::SetSystemEnvVar&) const { return {"System environment updated"}; }
    SuccessShape operator()(const C::CleanWindowsTemp&) const { return {}; }
    SuccessShape operator()(const C::SetHagsEnabled&) const {
        return {"Hardware-accelerated GPU scheduling updated", true};
    }
    SuccessShape operator()(const C::SetDeveloperOptions&) const { return {"Developer options updated"}; }
    SuccessShape operator()(const C::SetRemoteDesktopEnabled& c) const {
        return {pick(c.enabled, "Remote Desktop enabled", "Remote Desktop disabled")};
    }
    SuccessShape operator()(const C::WriteHostsFile&) const { return {"Hosts file updated"}; }
    SuccessShape operator()(const C::SetUpdatePolicy&) const { return {"Windows Update settings updated"}; }
    SuccessShape operator()(const C::SetTimeZone&) const { return {"Time zone updated"}; }
    SuccessShape operator()(const C::InstallWindowsUpdates&) const { return {}; }
    SuccessShape operator()(const C::StreamlineApplyBatch&) const { return {}; }
    SuccessShape operator()(const C::StreamlineRevertBatch&) const { return {}; }
    SuccessShape operator()(const C::CreateSystemRestorePoint&) const { return {}; }
    SuccessShape operator()(const C::RestartComputer&) const { return {"Restart scheduled in 5 seconds"}; }
    SuccessShape operator()(const C::SyncSystemTime&) const { return {"System time synchronized"}; }
    SuccessShape operator()(const C::FlushDnsCache&) const { return {"DNS resolver cache flushed"}; }
    SuccessShape operator()(const C::Ping&) const { return {"Pong"}; }
};

// One arm per variant, with no catch-all, so that a new variant without a handler does not compile.
struct Arm {
    CommandHandlers& handlers;
    const AdminEventSink& sink;

    HandlerResult operator()(const C::SetDeviceEnabled& c) const {
        return handlers.set_device_enabled(core_model::trim(c.instance_id), c.enabled);
    }
    HandlerResult operator()(const C::SetTimeZone& c) const {
        return handlers.set_time_zone(core_model::trim(c.timezone_id));
    }
    HandlerResult operator()(const C::SyncSystemTime&) const { return handlers.sync_system_time(); }
    HandlerResult operator()(const C::RestartComputer&) const { return handlers.restart_computer(); }
    HandlerResult operator()(const C::FlushDnsCache&) const { return handlers.flush_dns_cache(); }
    HandlerResult operator()(const C::SetDnsServers& c) const {
        return handlers.set_dns_servers(c.interface_index, c.servers);
    }
    HandlerResult operator()(const C::SetStaticIpv4& c) const { return handlers.set_static_ipv4(c); }
    HandlerResult operator()(const C::SetAdapterEnabled& c) const {
        return handlers.set_adapter_enabled(c.interface_index, c.enabled);
    }
    HandlerResult operator()(const C::SetServiceState& c) const {
        return handlers.set_service_state(core_model::trim(c.service_name), c.running);
    }
    HandlerResult operator()(const C::SetServiceStartType& c) const {
        return handlers.set_service_start_type(core_model::trim(c.service_name), c.start_type);
    }
    HandlerResult operator()(const C::SetStartupState& c) const {
        return handlers.change_startup_entry(c.location, c.name,
                                             c.enabled ? StartupAction::Enable : StartupAction::Disable);
    }
    HandlerResult operator()(const C::RemoveStartupEntry& c) const {
        return handlers.change_startup_entry(c.location, c.name, StartupAction::Remove);
    }
    HandlerResult operator()(const C::SetFirewallProfileEnabled& c) const {
        return handlers.set_firewall_profile_enabled(c.profile, c.enabled);
    }
    HandlerResult operator()(const C::CreateFirewallRule& c) const {
        return handlers.create_firewall_rule(c);
    }
    HandlerResult operator()(const C::SetFirewallRuleEnabled& c) const {
        return handlers.change_firewall_rule(c.selector,
                                             c.enabled ? FirewallRuleChange::Enable : FirewallRuleChange::Disable);
    }
    HandlerResult operator()(const C::DeleteFirewallRule& c) const {
        return handlers.change_firewall_rule(c.selector, FirewallRuleChange::Delete);
    }
    HandlerResult operator()(const C::SetScheduledTaskEnabled& c) const {
        return handlers.set_scheduled_task_enabled(c.task_path, c.enabled);
    }
    HandlerResult operator()(const C::RunScheduledTask& c) const {
        return handlers.run_scheduled_task(c.task_path);
    }
    HandlerResult operator()(const C::SetActivePowerPlan& c) const {
        return handlers.set_active_power_plan(c.guid);
    }
    HandlerResult operator()(const C::CreatePowerPlan& c) const {
        return handlers.create_power_plan(c.source_guid, core_model::trim(c.name), c.activate);
    }
    HandlerResult operator()(const C::DeletePowerPlan& c) const {
        return handlers.delete_power_plan(c.guid);
    }
    HandlerResult operator()(const C::UpdatePowerPlanSettings& c) const {
        return handlers.update_power_plan_settings(c);
    }
    HandlerResult operator()(const C::SetHibernateEnabled& c) const {
        return handlers.set_hibernate_enabled(c.enabled);
    }
    HandlerResult operator()(const C::RenameComputer& c) const {
        return handlers.rename_computer(core_model::trim(c.new_name));
    }
    HandlerResult operator()(const C::SetSystemEnvVar& c) const {
        return handlers.set_system_env_var(core_model::trim(c.name), c.value);
    }
    HandlerResult operator()(const C::SetHagsEnabled& c) const {
        return handlers.set_hags_enabled(c.enabled);
    }
    HandlerResult operator()(const C::SetDeveloperOptions& c) const {
        return handlers.set_developer_options(c);
    }
    HandlerResult operator()(const C::SetRemoteDesktopEnabled& c) const {
        return handlers.set_remote_desktop_enabled(c.enabled);
    }
    HandlerResult operator()(const C::SetUpdatePolicy& c) const {
        return handlers.set_update_policy(c);
    }
    HandlerResult operator()(const C::StreamlineApplyBatch& c) const {
        return handlers.streamline_apply_batch(c.tweaks);
    }
    HandlerResult operator()(const C::StreamlineRevertBatch& c) const {
        return handlers.streamline_revert_batch(c.items);
    }
    HandlerResult operator()(const C::CreateSystemRestorePoint& c) const {
        return handlers.create_system_restore_point(c.description);
    }
    HandlerResult operator()(const C::RevealWifiPassword& c) const {
        return handlers.reveal_wifi_password(c.interface_guid, c.ssid);
    }
    HandlerResult operator()(const C::WriteHostsFile& c) const {
        return handlers.write_hosts_file(c.content);
    }
    HandlerResult operator()(const C::CleanWindowsTemp&) const { return handlers.clean_windows_temp(); }
    HandlerResult operator()(const C::InstallWindowsUpdates& c) const {
        return handlers.install_windows_updates(c.update_ids, sink);
    }
    HandlerResult operator()(const C::Ping&) const { return HandlerResult(Success{}); }
};

}  // namespace

SuccessShape success_shape(const AdminCommand& command) { return std::visit(ShapeOf{}, command.value); }

Result<AdminResponse> execute_admin_command(const AdminCommand& command, CommandHandlers& handlers,
                                            const AdminEventSink& sink) {
    HandlerResult result = std::visit(Arm{handlers, sink}, command.value);
    const SuccessShape shape = success_shape(command);
    struct Map {
        const SuccessShape& shape;
        Result<AdminResponse> operator()(Success&&) const {
            return AdminResponse{true, std::string(shape.message.value_or("Done")), shape.reboot_required};
        }
        // Moved, not copied: a text may be a secret that must not be left behind in a second buffer.
        Result<AdminResponse> operator()(SuccessText&& s) const { return AdminResponse{true, std::move(s.text), false}; }
        Result<AdminResponse> operator()(AdminResponse&& r) const { return std::move(r); }
        Result<AdminResponse> operator()(win_api::Error&& e) const { return std::move(e); }
    };
    return std::visit(Map{shape}, std::move(result));
}

std::optional<std::chrono::milliseconds> command_overall_limit(const AdminCommand& command) {
    if (command.is<C::InstallWindowsUpdates>()) return std::nullopt;
    return kCommandOverallLimit;
}

std::string overall_limit_text(const AdminCommand& command, std::chrono::milliseconds limit) {
    return win_api::deadline_sentence(core_model::admin_command_name(command), limit) +
           " The outcome is unknown: part of the change may have been made.";
}

Result<AdminResponse> handle_admin_request(const AdminCommand& command, CommandHandlers& handlers,
                                           const AdminEventSink& sink, std::chrono::milliseconds interval,
                                           std::optional<RunLimit> limit) {
    if (auto refusal = core_model::validate_admin_command(command)) return fail(*refusal);
    if (!limit) {
        limit.emplace();
        limit->after = command_overall_limit(command);
        if (limit->after) limit->text = overall_limit_text(command, *limit->after);
    }
    return run_with_heartbeat(
        [&command, &handlers](const AdminEventSink& worker_sink) {
            return execute_admin_command(command, handlers, worker_sink);
        },
        sink, interval, *limit);
}

namespace {

std::atomic<bool> g_abandoned{false};

// Shared by the calling thread and the worker, so that a worker given up can still finish
// without touching anything the caller has released.
struct RunState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AdminEvent> queued;
    std::optional<Result<AdminResponse>> outcome;
};

}  // namespace

bool abandoned_work() { return g_abandoned.load(); }

Result<AdminResponse> run_with_heartbeat(
    const std::function<Result<AdminResponse>(const AdminEventSink&)>& work, const AdminEventSink& sink,
    std::chrono::milliseconds interval, const RunLimit& limit) {
    auto state = std::make_shared<RunState>();

    // The worker only queues; the calling thread alone writes, so events never interleave.
    AdminEventSink worker_sink = [state](AdminEvent event) {
        std::lock_guard lock(state->mutex);
        state->queued.push_back(std::move(event));
        state->changed.notify_one();
    };
    std::thread worker([state, work, worker_sink] {
        Result<AdminResponse> result = work(worker_sink);
        std::lock_guard lock(state->mutex);
        state->outcome.emplace(std::move(result));
        state->changed.notify_one();
    });

    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(state->mutex);
    auto next_heartbeat = start + interval;
    while (true) {
        auto wake = next_heartbeat;
        if (limit.after) wake = std::min(wake, start + *limit.after);
        state->changed.wait_until(lock, wake, [&] { return state->outcome.has_value() || !state->queued.empty(); });
        while (!state->queued.empty()) {
            AdminEvent event = std::move(state->queued.front());
            state->queued.pop_front();
            lock.unlock();
            sink(std::move(event));
            lock.lock();
            next_heartbeat = std::chrono::steady_clock::now() + interval;
        }
        if (state->outcome) break;
        const auto now = std::chrono::steady_clock::now();
        if (limit.after && now >= start + *limit.after) {
            lock.unlock();
            g_abandoned = true;
            worker.detach();
            return fail(limit.text);
        }
        if (now >= next_heartbeat) {
            lock.unlock();
            sink(AdminEvent(AdminEvent::Heartbeat{}));
            lock.lock();
            next_heartbeat = std::chrono::steady_clock::now() + interval;
        }
    }
    lock.unlock();
    worker.join();
    return std::move(*state->outcome);
}

}  // namespace zel_helper
