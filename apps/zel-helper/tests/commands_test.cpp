// The dispatcher over fake handlers: which handler runs with which fields, how each result shape
// becomes the response, and the heartbeat that keeps the client's deadline alive.
#include "commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "core_model/admin_validation.h"
#include "core_model/streamline_tweaks.h"
#include "device_clock.h"
#include "helper_entry.h"
#include "system_tool.h"
#include "win_api/elevated_client.h"

namespace zel_helper {
namespace {

using core_model::AdminCommand;
using core_model::AdminEvent;
using core_model::AdminResponse;
using C = AdminCommand;

// Every override turns its arguments into one line of text and passes it to record. Tests then
// compare calls with the exact fields the dispatcher handed each handler, untrimmed or trimmed.
class FakeHandlers final : public CommandHandlers {
public:
    // Copied out of every call unless handed_over is set; the Success default makes the dispatcher
    // fall back to its table message.
    HandlerResult result = Success{};
    // One entry per handler call, in order; comparing with a one-element vector proves exactly one
    // handler ran.
    std::vector<std::string> calls;
    // The heartbeat test blocks here to keep the handler running until beats arrive.
    std::function<void()> during;  // runs inside each handler
    std::optional<HandlerResult> handed_over;  // returned by move instead of `result`, once

    // The call is logged before during runs, so a handler blocked in during has already been
    // recorded. std::exchange empties handed_over before the move, so the next call falls back to
    // result.
    HandlerResult record(std::string call) {
        calls.push_back(std::move(call));
        if (during) during();
        if (handed_over) return std::move(*std::exchange(handed_over, std::nullopt));
        return result;
    }
    HandlerResult set_device_enabled(std::string_view id, bool enabled) override {
        return record("device " + std::string(id) + (enabled ? " on" : " off"));
    }
    HandlerResult set_time_zone(std::string_view id) override { return record("tz " + std::string(id)); }
    HandlerResult sync_system_time() override { return record("sync"); }
    HandlerResult restart_computer() override { return record("restart"); }
    HandlerResult flush_dns_cache() override { return record("flush"); }
    HandlerResult set_dns_servers(std::uint32_t index, const std::vector<std::string>& servers) override {
        std::string call = "dns " + std::to_string(index);
        for (const auto& s : servers) call += " " + s;
        return record(call);
    }
    HandlerResult set_static_ipv4(const C::SetStaticIpv4& r) override {
        return record("ipv4 " + std::to_string(r.interface_index) + " " + r.address.value_or("dhcp") + "/" +
                      std::to_string(r.prefix_length) + " " + r.gateway.value_or("-"));
    }
    HandlerResult set_adapter_enabled(std::uint32_t index, bool enabled) override {
        return record("adapter " + std::to_string(index) + (enabled ? " on" : " off"));
    }
    HandlerResult set_service_state(std::string_view name, bool running) override {
        return record("service [" + std::string(name) + (running ? "] start" : "] stop"));
    }
    HandlerResult set_service_start_type(std::string_view name, std::string_view type) override {
        return record("start type [" + std::string(name) + "] [" + std::string(type) + "]");
    }
    HandlerResult change_startup_entry(std::string_view location, std::string_view name, StartupAction action) override {
        // Indexed by the enumerator's integer value, so this assumes StartupAction numbers
        // disable, enable and remove as 0, 1 and 2; the table cases for SetStartupState and
        // RemoveStartupEntry check that mapping.
        static const char* const actions[] = {"disable", "enable", "remove"};
        return record("startup " + std::string(location) + " [" + std::string(name) + "] " +
                      actions[static_cast<int>(action)]);
    }
    HandlerResult set_firewall_profile_enabled(std::string_view profile, bool enabled) override {
        return record("profile " + std::string(profile) + (enabled ? " on" : " off"));
    }
    HandlerResult create_firewall_rule(const C::CreateFirewallRule& rule) override {
        return record("new rule [" + rule.name + "] [" + rule.local_ports + "]");
    }
    HandlerResult change_firewall_rule(const core_model::FirewallRuleSelector& selector, FirewallRuleChange change) override {
        // Same indexing assumption for FirewallRuleChange: disable, enable, delete as 0, 1, 2.
        static const char* const changes[] = {"disable", "enable", "delete"};
        return record("rule [" + selector.name + "] " + changes[static_cast<int>(change)]);
    }
    HandlerResult set_scheduled_task_enabled(std::string_view path, bool enabled) override {
        return record("task [" + std::string(path) + (enabled ? "] on" : "] off"));
    }
    HandlerResult run_scheduled_task(std::string_view path) override { return record("run [" + std::string(path) + "]"); }
    HandlerResult set_active_power_plan(std::string_view guid) override {
        return record("activate [" + std::string(guid) + "]");
    }
    HandlerResult create_power_plan(std::string_view source, std::string_view name, bool activate) override {
        return record("new plan [" + std::string(source) + "] [" + std::string(name) + "]" + (activate ? " active" : ""));
    }
    HandlerResult delete_power_plan(std::string_view guid) override { return record("delete plan [" + std::string(guid) + "]"); }
    HandlerResult update_power_plan_settings(const C::UpdatePowerPlanSettings& s) override {
        return record("plan values [" + s.guid + "]");
    }
    HandlerResult set_hibernate_enabled(bool enabled) override { return record(enabled ? "hibernate on" : "hibernate off"); }
    HandlerResult rename_computer(std::string_view name) override { return record("rename [" + std::string(name) + "]"); }
    HandlerResult set_system_env_var(std::string_view name, const std::optional<std::string>& value) override {
        return record("env [" + std::string(name) + "] " + (value ? "[" + *value + "]" : "delete"));
    }
    HandlerResult set_hags_enabled(bool enabled) override { return record(enabled ? "hags on" : "hags off"); }
    HandlerResult set_developer_options(const C::SetDeveloperOptions& o) override {
        // An absent sudo_mode shows up as 9 in the call text, so the table can tell it from a
        // passed value such as 2.
        return record("developer " + std::to_string(o.sudo_mode.value_or(9)));
    }
    HandlerResult set_remote_desktop_enabled(bool enabled) override { return record(enabled ? "rdp on" : "rdp off"); }
    HandlerResult set_update_policy(const C::SetUpdatePolicy& p) override {
        // The table's SetUpdatePolicy{8, 17, 7, nullopt} records "policy 7", so pause_days is the
        // third field.
        return record("policy " + std::to_string(p.pause_days.value_or(99)));
    }
    HandlerResult streamline_apply_batch(const std::vector<core_model::StreamlineTweakId>& tweaks) override {
        std::string call = "streamline apply";
        // Uses the tweak's text key, so WidgetsPolicy appears as "widgets_policy" in the recorded
        // call.
        for (auto id : tweaks) call.append(" ").append(core_model::tweak_key(id));
        return record(call);
    }
    HandlerResult streamline_revert_batch(const std::vector<core_model::StreamlineRevertItem>& items) override {
        std::string call = "streamline revert";
        for (const auto& item : items) call.append(" ").append(core_model::tweak_key(item.tweak_id));
        return record(call);
    }
    HandlerResult create_system_restore_point(std::string_view description) override {
        return record("restore point " + std::string(description));
    }
    HandlerResult reveal_wifi_password(std::string_view guid, std::string_view ssid) override {
        return record("wifi key [" + std::string(guid) + "] [" + std::string(ssid) + "]");
    }
    HandlerResult write_hosts_file(std::string_view content) override {
        return record("hosts [" + std::string(content) + "]");
    }
    HandlerResult clean_windows_temp() override { return record("clean temp"); }
    // Sends one Progress event through the sink before recording, which lets the arm test count
    // events: one for the installation and none for the other commands.
    HandlerResult install_windows_updates(const std::vector<std::string>& ids, const AdminEventSink& sink) override {
        std::string call = "install";
        for (const auto& id : ids) call.append(" [").append(id).append("]");
        AdminEvent::Progress progress;
        progress.phase = "Searching";
        sink(AdminEvent(progress));
        return record(call);
    }
};

// Runs a command with a sink that drops every event, for tests that only look at the result and
// the calls.
win_api::Result<AdminResponse> execute(const AdminCommand& c, FakeHandlers& h) {
    return execute_admin_command(c, h, [](AdminEvent) {});
}

const std::string kPlan = "0b6f7a1c-3d2e-4f50-9a8b-7c6d5e4f3a2b";

// Sets only guid, because the fake records nothing else from these settings.
C::UpdatePowerPlanSettings plan_values() {
    C::UpdatePowerPlanSettings settings;
    settings.guid = kPlan;
    return settings;
}

// Each case gets the default Success result, so the response must be ok with the table's message
// and no restart flag.
TEST(Dispatch, ArmsCallTheirHandlerWithTrimmedFieldsAndTheTableMessage) {
    struct Case {
        AdminCommand command;
        std::string call;
        std::string message;
    };
    // Trimming differs per command. Device id, time zone, service name and variable name arrive
    // trimmed. Startup name, firewall ports, power-plan guid, gateway and variable value arrive
    // exactly as sent.
    const Case cases[] = {
        {C::SetDeviceEnabled{"  USB\\VID_1  ", true}, "device USB\\VID_1 on", "Device enabled"},
        {C::SetDeviceEnabled{"USB\\VID_1", false}, "device USB\\VID_1 off", "Device disabled"},
        {C::SetTimeZone{" pacific standard time "}, "tz pacific standard time", "Time zone updated"},
        {C::SyncSystemTime{}, "sync", "System time synchronized"},
        {C::RestartComputer{}, "restart", "Restart scheduled in 5 seconds"},
        {C::FlushDnsCache{}, "flush", "DNS resolver cache flushed"},
        {C::SetDnsServers{7, {"192.0.2.1", "2001:db8::1"}}, "dns 7 192.0.2.1 2001:db8::1", "DNS servers updated"},
        {C::SetStaticIpv4{7, "10.0.0.5", 24, " 10.0.0.1 "}, "ipv4 7 10.0.0.5/24  10.0.0.1 ", "IPv4 settings updated"},
        {C::SetAdapterEnabled{7, false}, "adapter 7 off", "Adapter disabled"},
        {C::SetAdapterEnabled{7, true}, "adapter 7 on", "Adapter enabled"},
        {C::SetServiceState{" Spooler ", true}, "service [Spooler] start", "Service started"},
        {C::SetServiceState{"Spooler", false}, "service [Spooler] stop", "Service stopped"},
        {C::SetServiceStartType{" Spooler", "manual"}, "start type [Spooler] [manual]", "Service start type updated"},
        {C::SetStartupState{"HKLM32", " Tool ", false}, "startup HKLM32 [ Tool ] disable", "Startup entry state updated"},
        {C::SetStartupState{"HKLM", "Tool", true}, "startup HKLM [Tool] enable", "Startup entry state updated"},
        {C::RemoveStartupEntry{"CommonStartup", "Tool.lnk"}, "startup CommonStartup [Tool.lnk] remove",
         "Startup entry removed"},
        {C::SetFirewallProfileEnabled{"public", false}, "profile public off", "Firewall profile updated"},
        {C::CreateFirewallRule{"Web", "Inbound", "Allow", "TCP", " 80 ", "", ""}, "new rule [Web] [ 80 ]",
         "Firewall rule created"},
        {C::SetFirewallRuleEnabled{{"Web", "Inbound", "TCP", "80", ""}, true}, "rule [Web] enable", "Firewall rule updated"},
        {C::SetFirewallRuleEnabled{{"Web", "Inbound", "TCP", "80", ""}, false}, "rule [Web] disable",
         "Firewall rule updated"},
        {C::DeleteFirewallRule{{"Web", "Inbound", "TCP", "80", ""}}, "rule [Web] delete", "Firewall rule deleted"},
        {C::SetScheduledTaskEnabled{"\\Tasks\\Nightly", false}, "task [\\Tasks\\Nightly] off", "Scheduled task updated"},
        {C::RunScheduledTask{"\\Nightly"}, "run [\\Nightly]", "Scheduled task start requested"},
        {C::SetActivePowerPlan{" {" + kPlan + "} "}, "activate [ {" + kPlan + "} ]", "Power plan activated"},
        {C::DeletePowerPlan{kPlan}, "delete plan [" + kPlan + "]", "Power plan deleted"},
        {plan_values(), "plan values [" + kPlan + "]", "Power plan settings updated"},
        {C::SetHibernateEnabled{false}, "hibernate off", "Hibernation disabled"},
        {C::SetHibernateEnabled{true}, "hibernate on", "Hibernation enabled"},
        {C::SetSystemEnvVar{" TOOLS ", " %A% "}, "env [TOOLS] [ %A% ]", "System environment updated"},
        {C::SetSystemEnvVar{"TOOLS", std::nullopt}, "env [TOOLS] delete", "System environment updated"},
        {C::SetDeveloperOptions{std::nullopt, std::nullopt, 2}, "developer 2", "Developer options updated"},
        {C::SetRemoteDesktopEnabled{true}, "rdp on", "Remote Desktop enabled"},
        {C::SetRemoteDesktopEnabled{false}, "rdp off", "Remote Desktop disabled"},
        {C::SetUpdatePolicy{8, 17, 7, std::nullopt}, "policy 7", "Windows Update settings updated"},
    };
    // A fresh fake per case keeps calls limited to this command's single entry.
    for (const Case& c : cases) {
        FakeHandlers h;
        auto r = execute(c.command, h);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, (AdminResponse{true, c.message, false}));
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call});
    }
}

// The two commands that need a restart say so; a handler's own text never does.
TEST(Dispatch, RestartFlagAndHandlerTexts) {
    struct Case {
        AdminCommand command;
        std::string call;
        AdminResponse response;
    };
    const Case cases[] = {
        {C::RenameComputer{" PC-01 "}, "rename [PC-01]", {true, "Computer name updated", true}},
        {C::SetHagsEnabled{false}, "hags off", {true, "Hardware-accelerated GPU scheduling updated", true}},
        {C::CreatePowerPlan{kPlan, "  Quiet  ", true}, "new plan [" + kPlan + "] [Quiet] active",
         {true, "Created power plan Quiet (X)", false}},
    };
    for (const Case& c : cases) {
        FakeHandlers h;
        // Only CreatePowerPlan gets a handler text, since its table entry has no message. The
        // other two return Success and take the table message with the restart flag set.
        if (c.command.is<C::CreatePowerPlan>()) h.result = SuccessText{"Created power plan Quiet (X)"};
        auto r = execute(c.command, h);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, c.response);
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call});
    }
}

// Every handler is made to fail, so a Pong answer with no recorded call shows Ping never reaches a
// handler.
TEST(Dispatch, PingTouchesNoHandler) {
    FakeHandlers h;
    h.result = win_api::Error{"every Windows call fails"};
    auto r = execute(C::Ping{}, h);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, (AdminResponse{true, "Pong", false}));
    EXPECT_TRUE(h.calls.empty());
}

// An Error becomes a failed Result with its text unchanged. SuccessText replaces the table message
// and keeps the flag false. A whole AdminResponse passes through even with ok false and the flag
// true.
TEST(Dispatch, ResultShapes) {
    FakeHandlers h;
    h.result = win_api::Error{"Could not locate device X (CONFIGRET 13)"};
    auto failed = execute(C::SetDeviceEnabled{"X", true}, h);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Could not locate device X (CONFIGRET 13)");

    h.result = SuccessText{"own text"};
    EXPECT_EQ(*execute(C::FlushDnsCache{}, h), (AdminResponse{true, "own text", false}));

    h.result = AdminResponse{false, "passed on", true};
    EXPECT_EQ(*execute(C::FlushDnsCache{}, h), (AdminResponse{false, "passed on", true}));
}

// The Streamline batches and the restore point answer with their handler's whole response, failures
// (ok false) included.
TEST(Dispatch, StreamlineAndRestorePointPassTheirResponseOn) {
    using Id = core_model::StreamlineTweakId;
    using Value = core_model::StreamlineOriginalValue;
    struct Case {
        AdminCommand command;
        std::string call;
    };
    const Case cases[] = {
        {C::StreamlineApplyBatch{{Id::WidgetsPolicy, Id::DisableFaxService}},
         "streamline apply widgets_policy disable_fax_service"},
        {C::StreamlineRevertBatch{{{Id::CeipUsbTask, Value{Value::TaskEnabled{true}}}}}, "streamline revert ceip_usb_task"},
        {C::CreateSystemRestorePoint{"Quorvane Streamline"}, "restore point Quorvane Streamline"},
    };
    for (const Case& c : cases) {
        FakeHandlers h;
        // A response with ok false is still a successful Result. The dispatcher hands it back as
        // is instead of turning it into an error.
        h.result = AdminResponse{false, "Applied 0. Skipped 0. Failed 1.", false};
        auto r = execute(c.command, h);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, (AdminResponse{false, "Applied 0. Skipped 0. Failed 1.", false}));
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call});
    }
}

// The file, Wi-Fi and Windows Update arms: fields go to the handler as received, the handler's
// own text or whole response is the answer, and only the installation is handed the event sink.
TEST(Dispatch, WifiHostsTempAndWindowsUpdateArms) {
    struct Case {
        AdminCommand command;
        HandlerResult result;
        std::string call;
        AdminResponse response;
        std::size_t events;
    };
    // The GUID, SSID, CRLF hosts content and padded update ids all reach the handler untrimmed.
    const Case cases[] = {
        {C::RevealWifiPassword{" {6B29FC40-CA47-1067-B31D-00DD010662DA} ", " Home "}, SuccessText{"p&ss w0rd"},
         "wifi key [ {6B29FC40-CA47-1067-B31D-00DD010662DA} ] [ Home ]", {true, "p&ss w0rd", false}, 0},
        {C::WriteHostsFile{"127.0.0.1 a\r\n"}, Success{}, "hosts [127.0.0.1 a\r\n]", {true, "Hosts file updated", false}, 0},
        {C::CleanWindowsTemp{}, SuccessText{"Deleted 2 items and freed 0.5 MB"}, "clean temp",
         {true, "Deleted 2 items and freed 0.5 MB", false}, 0},
        {C::InstallWindowsUpdates{{" ABC ", "def"}},
         AdminResponse{true, "Installed 1 of 1 selected update(s). Restart required", true}, "install [ ABC ] [def]",
         {true, "Installed 1 of 1 selected update(s). Restart required", true}, 1},
    };
    for (const Case& c : cases) {
        FakeHandlers h;
        h.result = c.result;
        std::vector<AdminEvent> events;
        // Collects every event that reaches the caller's sink, so only the installation case
        // should count one.
        auto r = execute_admin_command(c.command, h, [&](AdminEvent e) { events.push_back(std::move(e)); });
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(*r, c.response);
        EXPECT_EQ(h.calls, std::vector<std::string>{c.call});
        EXPECT_EQ(events.size(), c.events);
    }
    // A handler error on the hosts arm comes back as a failed Result carrying the handler's text
    // verbatim.
    FakeHandlers failing;
    failing.result = win_api::Error{"The system cannot find the file specified. (0x80070002)"};
    auto r = execute(C::WriteHostsFile{""}, failing);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "The system cannot find the file specified. (0x80070002)");
}

// A revealed Wi-Fi key must reach the final message in the buffer its handler filled: a copy on
// the way (the worker's hand-over included) would leave the key in memory nobody wipes.
TEST(Dispatch, RevealedKeyTravelsInItsOwnBufferToTheResponse) {
    FakeHandlers h;
    std::string key;
    key.reserve(64);  // beyond what a string keeps inline, as the key reader makes it
    key = "short key";
    // Remembers the heap buffer's address; equal data() pointers later prove no copy was made.
    const char* const buffer = key.data();
    // Moved into the fake so the handler returns this very string, not a copy of result.
    h.handed_over = SuccessText{std::move(key)};
    // Goes through handle_admin_request rather than execute, so the worker hand-over is part of
    // the path the buffer must survive.
    auto r = handle_admin_request(C::RevealWifiPassword{"{6B29FC40-CA47-1067-B31D-00DD010662DA}", "Home"}, h,
                                  [](AdminEvent) {});
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "short key");
    EXPECT_EQ(r->message.data(), buffer);
    // The helper cuts the final message to its limit in place before writing it.
    const std::string cut = cut_done_message(std::move(r->message));
    EXPECT_EQ(cut.data(), buffer);
}

// success_shape exposes the table entry itself: an optional message and the restart flag.
// CreatePowerPlan has no message, which is why its handler must supply one.
TEST(Dispatch, TableFlagsAndMessagesOfOtherCommands) {
    EXPECT_EQ(success_shape(C::SetServiceState{"Spooler", true}).message, "Service started");
    EXPECT_EQ(success_shape(C::SetServiceState{"Spooler", false}).message, "Service stopped");
    EXPECT_TRUE(success_shape(C::RenameComputer{"PC"}).reboot_required);
    EXPECT_TRUE(success_shape(C::SetHagsEnabled{true}).reboot_required);
    EXPECT_FALSE(success_shape(C::RestartComputer{}).reboot_required);
    EXPECT_FALSE(success_shape(C::CreatePowerPlan{}).message.has_value());
}

// A 200-character time zone fails validate_admin_command. The refusal text is returned before any
// handler or heartbeat runs, even with a 1 ms heartbeat interval.
TEST(Dispatch, RefusedRequestRunsNothingAndSendsNothing) {
    FakeHandlers h;
    std::vector<AdminEvent> sent;
    AdminCommand bad = C::SetTimeZone{std::string(200, 'a')};
    auto r = handle_admin_request(bad, h, [&](AdminEvent e) { sent.push_back(e); }, std::chrono::milliseconds(1));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), *core_model::validate_admin_command(bad));
    EXPECT_TRUE(h.calls.empty());
    EXPECT_TRUE(sent.empty());
}

// The handler blocks inside during until the sink has seen three heartbeats. The run can only
// finish if heartbeats keep flowing while the handler is busy, and all of them must be written on
// the calling thread.
TEST(Dispatch, HeartbeatsFlowWhileAnyCommandRunsOnTheCallingThread) {
    FakeHandlers h;
    std::promise<void> three_beats;
    std::atomic<int> beats{0};
    const auto caller = std::this_thread::get_id();
    bool all_on_caller = true;
    // get_future may be called only once per promise, so this relies on SyncSystemTime making a
    // single handler call.
    h.during = [&] { three_beats.get_future().wait(); };
    auto r = handle_admin_request(C::SyncSystemTime{}, h,
                                  [&](AdminEvent e) {
                                      all_on_caller = all_on_caller && std::this_thread::get_id() == caller;
                                      // ++beats reaches 3 exactly once, so set_value runs once;
                                      // later beats only raise the count.
                                      if (std::holds_alternative<AdminEvent::Heartbeat>(e.value) && ++beats == 3)
                                          three_beats.set_value();
                                  },
                                  std::chrono::milliseconds(2));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->message, "System time synchronized");
    EXPECT_GE(beats.load(), 3);
    EXPECT_TRUE(all_on_caller);
}

// A one-hour heartbeat interval leaves only the worker's progress events. They must reach the
// caller's sink on the calling thread in the order sent: a, b, c.
TEST(Dispatch, WorkerEventsAreWrittenByTheCallingThreadInOrder) {
    const auto caller = std::this_thread::get_id();
    std::vector<std::string> phases;
    bool all_on_caller = true;
    auto r = run_with_heartbeat(
        [](const AdminEventSink& sink) -> win_api::Result<AdminResponse> {
            for (const char* phase : {"a", "b", "c"}) {
                AdminEvent::Progress p;
                p.phase = phase;
                sink(AdminEvent(p));
            }
            return AdminResponse{true, "ok", false};
        },
        [&](AdminEvent e) {
            all_on_caller = all_on_caller && std::this_thread::get_id() == caller;
            if (auto* p = std::get_if<AdminEvent::Progress>(&e.value)) phases.push_back(p->phase);
        },
        std::chrono::hours(1));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(phases, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(all_on_caller);
}

// A handler stuck for good: the run answers with the limit's sentence while the worker is still
// inside it, and marks the process as having work it must not wait for.
TEST(Dispatch, AStuckHandlerIsGivenUpAtItsLimit) {
    // The promises sit in shared_ptrs captured by value, so they stay alive for the worker after
    // the run has given up and returned.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> worker_done = finished->get_future();
    std::vector<AdminEvent> sent;
    auto r = run_with_heartbeat(
        [released, finished](const AdminEventSink& worker_sink) -> win_api::Result<AdminResponse> {
            released.wait();
            // This event is sent after the run has returned; sent staying empty shows the worker's
            // sink no longer forwards to the released sink.
            worker_sink(AdminEvent(AdminEvent::Heartbeat{}));
            finished->set_value();
            return AdminResponse{true, "too late", false};
        },
        [&](AdminEvent e) { sent.push_back(std::move(e)); }, std::chrono::hours(1),
        RunLimit{std::chrono::milliseconds(1), "given up"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "given up");
    // abandoned_work reports that a worker was left running.
    EXPECT_TRUE(abandoned_work());
    // The worker finishes later without touching what the run has released.
    release->set_value();
    // Waits for the worker before the test ends, so it does not outlive the objects it captured.
    worker_done.wait();
    EXPECT_TRUE(sent.empty());
}

// The installation returns nullopt, so it is never cut off by the overall limit. The expected text
// shows kCommandOverallLimit is 600 seconds and names the command.
TEST(Dispatch, EveryCommandButTheUpdateInstallationHasAnOverallLimit) {
    EXPECT_EQ(command_overall_limit(C::SetServiceState{"Spooler", false}), kCommandOverallLimit);
    EXPECT_EQ(command_overall_limit(C::Ping{}), kCommandOverallLimit);
    EXPECT_EQ(command_overall_limit(C::InstallWindowsUpdates{{}}), std::nullopt);
    EXPECT_EQ(overall_limit_text(C::SetServiceState{"Spooler", false}, kCommandOverallLimit),
              "SetServiceState did not finish within 600 seconds and was stopped. The outcome is unknown: part of the "
              "change may have been made.");
    // The helper answers before the client stops listening.
    EXPECT_LE(kCommandOverallLimit + win_api::ADMIN_RESPONSE_TIMEOUT, win_api::ADMIN_OVERALL_TIMEOUT);
}

// Code 1 prints in decimal and 0xC0000005 in lowercase hex. When the second text is empty,
// w32tm_failure_text uses the first one, here "bad" plus its trailing byte.
TEST(DeviceClock, Texts) {
    EXPECT_EQ(exit_status_text(1), "exit code: 1");
    EXPECT_EQ(exit_status_text(0xC0000005u), "exit code: 0xc0000005");
    EXPECT_EQ(w32tm_failure_text(1, "", "  The computer did not resync.\r\n"),
              "w32tm exited with exit code: 1:  The computer did not resync.");
    EXPECT_EQ(w32tm_failure_text(2, "bad\xFF", ""), "w32tm exited with exit code: 2: bad\xEF\xBF\xBD ");
    EXPECT_EQ(configret_text("Could not locate device", "X\\1", 13), "Could not locate device X\\1 (CONFIGRET 13)");
    EXPECT_EQ(disable_refusal_text("X", "Keyboard"), "Refusing to disable device 'X' (class 'Keyboard')");
}

// Matching ignores letter case but needs the whole key, so a prefix fails. Disabling is refused
// for a Keyboard device and for a blank class, and allowed for a Camera.
TEST(DeviceClock, Decisions) {
    EXPECT_TRUE(time_zone_key_matches("Pacific Standard Time", "pacific standard time"));
    EXPECT_FALSE(time_zone_key_matches("\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"));
    EXPECT_FALSE(time_zone_key_matches("Pacific Standard Time", "Pacific Standard"));
    EXPECT_TRUE(refuse_to_disable("USB\\VID_1", "Keyboard"));
    EXPECT_TRUE(refuse_to_disable("USB\\VID_1", "  "));
    EXPECT_FALSE(refuse_to_disable("USB\\VID_1", "Camera"));
}

TEST(DeviceClock, HelperLimitsNestInsideTheClientsSilenceLimit) {
    // A stuck w32tm is stopped before the client would give up, and several heartbeats fit into
    // one client window, so a lost one does not end a healthy exchange.
    EXPECT_LT(kW32tmDeadline, win_api::ADMIN_RESPONSE_TIMEOUT);
    // The general tool deadline must also end before the client's silence limit.
    EXPECT_LT(kSystemToolDeadline, win_api::ADMIN_RESPONSE_TIMEOUT);
    // Four heartbeat intervals fit in one client window, so one lost heartbeat is absorbed.
    EXPECT_LE(kHeartbeatInterval * 4, win_api::ADMIN_RESPONSE_TIMEOUT);
}

}  // namespace
}  // namespace zel_helper
