/*
 * Dispatches a validated AdminCommand to the matching CommandHandlers method and turns the
 * handler's HandlerResult into an AdminResponse or an error. Arm picks the handler and returns
 * nullopt for variants this build does not carry out, which execute_admin_command reports as not
 * available. ShapeOf supplies the success message and reboot flag used when a handler returns
 * plain Success. handle_admin_request validates first, then hands the work to run_with_heartbeat,
 * which runs it on a worker thread. The calling thread alone forwards queued events to the sink
 * and sends a Heartbeat whenever an interval passes with nothing to forward, then joins the worker
 * and returns its outcome.
 */
#include "commands.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core_model/admin_validation.h"
#include "core_model/text.h"

namespace zel_helper {

using core_model::AdminCommand;
using core_model::AdminEvent;
using core_model::AdminResponse;
using win_api::fail;
using win_api::Result;
using C = AdminCommand;

namespace {

// Wraps the chosen text in an optional so on/off variants fit SuccessShape::message; both branches
// are string literals, so the view outlives the call.
constexpr std::optional<std::string_view> pick(bool flag, std::string_view yes, std::string_view no) {
    return flag ? yes : no;
}

// One overload per variant and no catch-all: a new variant does not compile until it has a row.
struct ShapeOf {
    SuccessShape operator()(const C::SetDnsServers&) const { return {"DNS servers updated"}; }
    SuccessShape operator()(const C::SetStaticIpv4&) const { return {"IPv4 settings updated"}; }
    // No message here: if this handler returned plain Success, the response would read "Done".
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
    // The second field sets reboot_required, so the response carries the restart flag for the new
    // name.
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

// The arms this build carries out; every other variant answers that it is not available.
struct Arm {
    // References, not owned: Arm lives only for the std::visit inside execute_admin_command, while
    // handlers and sink outlive it.
    CommandHandlers& handlers;
    const AdminEventSink& sink;

    std::optional<HandlerResult> operator()(const C::SetDeviceEnabled& c) const {
        // Ids are trimmed here, before the handler call, which is how CommandHandlers gets them
        // without surrounding whitespace.
        return handlers.set_device_enabled(core_model::trim(c.instance_id), c.enabled);
    }
    std::optional<HandlerResult> operator()(const C::SetTimeZone& c) const {
        return handlers.set_time_zone(core_model::trim(c.timezone_id));
    }
    std::optional<HandlerResult> operator()(const C::SyncSystemTime&) const { return handlers.sync_system_time(); }
    std::optional<HandlerResult> operator()(const C::RestartComputer&) const { return handlers.restart_computer(); }
    std::optional<HandlerResult> operator()(const C::FlushDnsCache&) const { return handlers.flush_dns_cache(); }
    std::optional<HandlerResult> operator()(const C::StreamlineApplyBatch& c) const {
        return handlers.streamline_apply_batch(c.tweaks);
    }
    std::optional<HandlerResult> operator()(const C::StreamlineRevertBatch& c) const {
        return handlers.streamline_revert_batch(c.items);
    }
    std::optional<HandlerResult> operator()(const C::CreateSystemRestorePoint& c) const {
        return handlers.create_system_restore_point(c.description);
    }
    std::optional<HandlerResult> operator()(const C::RevealWifiPassword& c) const {
        return handlers.reveal_wifi_password(c.interface_guid, c.ssid);
    }
    std::optional<HandlerResult> operator()(const C::WriteHostsFile& c) const {
        return handlers.write_hosts_file(c.content);
    }
    std::optional<HandlerResult> operator()(const C::CleanWindowsTemp&) const { return handlers.clean_windows_temp(); }
    std::optional<HandlerResult> operator()(const C::InstallWindowsUpdates& c) const {
        // The only arm that passes the sink on; under handle_admin_request this is the worker's
        // queuing sink, not the caller's sink.
        return handlers.install_windows_updates(c.update_ids, sink);
    }
    // Ping calls no handler: it succeeds directly and takes "Pong" from ShapeOf.
    std::optional<HandlerResult> operator()(const C::Ping&) const { return HandlerResult(Success{}); }
    // Catch-all for every variant without an arm above, such as SetDnsServers or RenameComputer;
    // its nullopt makes execute_admin_command fail with the not-available text. Unlike ShapeOf, a
    // new variant compiles here without a row and lands in this branch.
    template <class Other>
    std::optional<HandlerResult> operator()(const Other&) const {
        return std::nullopt;
    }
};

}  // namespace

// ShapeOf has an overload for every variant, so this visit covers all commands, including those
// Arm does not run.
SuccessShape success_shape(const AdminCommand& command) { return std::visit(ShapeOf{}, command.value); }

std::string not_available_text(const AdminCommand& command) {
    // For a command whose name is X, this gives "X is not available in this build".
    return std::string(core_model::admin_command_name(command)) + " is not available in this build";
}

Result<AdminResponse> execute_admin_command(const AdminCommand& command, CommandHandlers& handlers,
                                            const AdminEventSink& sink) {
    std::optional<HandlerResult> result = std::visit(Arm{handlers, sink}, command.value);
    // nullopt comes only from Arm's catch-all; a handler that ran and failed returns
    // win_api::Error and goes through Map instead.
    if (!result) return fail(not_available_text(command));
    const SuccessShape shape = success_shape(command);
    struct Map {
        const SuccessShape& shape;
        // Plain Success takes the table's message, or "Done" when the table has none, plus its
        // reboot flag; SetDeviceEnabled with enabled false gives {true, "Device disabled", false}.
        Result<AdminResponse> operator()(Success&&) const {
            return AdminResponse{true, std::string(shape.message.value_or("Done")), shape.reboot_required};
        }
        // Moved, not copied: a text may be a secret that must not be left behind in a second buffer.
        Result<AdminResponse> operator()(SuccessText&& s) const { return AdminResponse{true, std::move(s.text), false}; }
        // A handler's whole response passes through as is, so ShapeOf's message and reboot flag
        // play no part.
        Result<AdminResponse> operator()(AdminResponse&& r) const { return std::move(r); }
        Result<AdminResponse> operator()(win_api::Error&& e) const { return std::move(e); }
    };
    // The result is moved into the visit so the payloads reach the rvalue overloads above.
    return std::visit(Map{shape}, std::move(*result));
}

Result<AdminResponse> handle_admin_request(const AdminCommand& command, CommandHandlers& handlers,
                                           const AdminEventSink& sink, std::chrono::milliseconds interval) {
    // Validation runs here whatever was checked before; a refusal returns as a failure before any
    // thread starts or any event is sent.
    if (auto refusal = core_model::validate_admin_command(command)) return fail(*refusal);
    // The lambda captures command and handlers by reference, which holds only because
    // run_with_heartbeat joins the worker before returning.
    return run_with_heartbeat(
        [&](const AdminEventSink& worker_sink) { return execute_admin_command(command, handlers, worker_sink); },
        sink, interval);
}

Result<AdminResponse> run_with_heartbeat(
    const std::function<Result<AdminResponse>(const AdminEventSink&)>& work, const AdminEventSink& sink,
    std::chrono::milliseconds interval) {
    // These locals are shared with the worker thread by reference; the join before return keeps
    // them alive for the worker's whole run.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<AdminEvent> queued;
    std::optional<Result<AdminResponse>> outcome;

    // The worker only queues; the calling thread alone writes, so events never interleave.
    AdminEventSink worker_sink = [&](AdminEvent event) {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(event));
        changed.notify_one();
    };
    std::thread worker([&] {
        Result<AdminResponse> result = work(worker_sink);
        std::lock_guard lock(mutex);
        // Set under the lock as the worker's last act, so by the time the caller sees outcome,
        // every event the worker queued earlier is already in the queue.
        outcome.emplace(std::move(result));
        changed.notify_one();
    });

    std::unique_lock lock(mutex);
    // The first heartbeat is due one interval after start: with the default 5000 ms, at 5 s if
    // nothing is queued by then.
    auto next_heartbeat = std::chrono::steady_clock::now() + interval;
    while (true) {
        // Wakes on a queued event, a set outcome, or the deadline; the predicate makes spurious
        // wakeups go back to waiting.
        changed.wait_until(lock, next_heartbeat, [&] { return outcome.has_value() || !queued.empty(); });
        while (!queued.empty()) {
            AdminEvent event = std::move(queued.front());
            queued.pop_front();
            // The lock is dropped while the sink runs, so a slow write does not keep the worker
            // from queuing further events.
            lock.unlock();
            sink(std::move(event));
            lock.lock();
            // Every forwarded event counts as a sign of life, so the next heartbeat moves a full
            // interval later.
            next_heartbeat = std::chrono::steady_clock::now() + interval;
        }
        // Checked only after the queue is drained, so events queued before the worker finished all
        // go out before the result is returned.
        if (outcome) break;
        // After forwarding events the deadline was just reset, so this only fires when the wait
        // ended by timeout with nothing to forward.
        if (std::chrono::steady_clock::now() >= next_heartbeat) {
            lock.unlock();
            sink(AdminEvent(AdminEvent::Heartbeat{}));
            lock.lock();
            next_heartbeat = std::chrono::steady_clock::now() + interval;
        }
    }
    lock.unlock();
    // The join must come before returning, since the worker's lambda refers to these locals.
    worker.join();
    // outcome always has a value here, because the loop only breaks once it is set.
    return std::move(*outcome);
}

}  // namespace zel_helper
