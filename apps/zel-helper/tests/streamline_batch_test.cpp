// The helper's Streamline batches and restore point over a fake machine: which Windows steps run in
// which order, the per-tweak outcomes, and the answers.
#include "streamline_batch.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "restore_point.h"

namespace zel_helper {
namespace {

namespace cm = core_model;
using cm::AdminResponse;
using Id = cm::StreamlineTweakId;
using Value = cm::StreamlineOriginalValue;
using win_api::fail;

// Start type 2 and running by default, which is how stock_machine sets up Spooler and MapsBroker.
struct FakeService {
    std::uint32_t start_type = 2;
    bool running = true;
};

// Fake machine behind the Streamline batches: each step is logged before its planned error is
// checked, so a step that fails still shows in log and the order of Windows calls can be compared
// as a whole.
class FakeMachine final : public StreamlineMachine {
public:
    // Keyed by the policy key and the value name joined with a backslash, as set_policy_dword and
    // delete_policy_value build it.
    std::map<std::string, std::uint32_t> policies;  // "key\name"
    std::map<std::string, bool> tasks;              // full task path
    std::map<std::string, FakeService> services;
    // A step name such as "policy", "task", "open", "printers", "dependents", "start", "stop" or
    // "config", mapped to the error text that step returns.
    std::map<std::string, std::string> errors;      // step name -> error text
    // Queued jobs reported for the spooler check; any nonzero count makes the spooler tweak skip.
    std::uint64_t print_jobs = 0;
    // Result of the active-dependents check; true makes the spooler tweak skip.
    bool dependents = false;
    std::vector<std::string> log;

    win_api::Status set_policy_dword(std::string_view key, std::string_view name, std::uint32_t value) override {
        log.push_back("set " + std::string(name) + "=" + std::to_string(value));
        if (auto e = error("policy")) return fail(*e);
        policies[std::string(key) + "\\" + std::string(name)] = value;
        return win_api::Ok{};
    }
    win_api::Status delete_policy_value(std::string_view key, std::string_view name) override {
        log.push_back("delete " + std::string(name));
        if (auto e = error("policy")) return fail(*e);
        policies.erase(std::string(key) + "\\" + std::string(name));
        return win_api::Ok{};
    }
    // nullopt means success. A planned error comes back with one code and a task that is not in
    // the map with another; the batch cases show the missing task as skipped, not failed.
    std::optional<WindowsFailure> set_task_enabled(std::string_view path, bool enabled) override {
        // Only the part after the last backslash is logged, so log lines read "task UsbCeip off".
        log.push_back("task " + std::string(path.substr(path.rfind('\\') + 1)) + (enabled ? " on" : " off"));
        if (auto e = error("task")) return WindowsFailure{0x80070005, *e};
        auto found = tasks.find(std::string(path));
        if (found == tasks.end()) return WindowsFailure{0x80070002, "The system cannot find the file specified. (0x80070002)"};
        found->second = enabled;
        return std::nullopt;
    }
    // An unknown service is not an error: it returns false and clears open_, which the batch
    // reports as a skipped, missing service.
    win_api::Result<bool> open_service(std::string_view name, bool enumerate_dependents) override {
        log.push_back("open " + std::string(name) + (enumerate_dependents ? " +dependents" : ""));
        if (auto e = error("open")) return fail(*e);
        // open_ names the service that later change_start_type calls affect; it stays empty when
        // the service is absent.
        open_ = services.count(std::string(name)) ? std::string(name) : std::string();
        return !open_.empty();
    }
    win_api::Result<std::uint64_t> queued_print_jobs() override {
        log.push_back("printers");
        if (auto e = error("printers")) return fail(*e);
        return print_jobs;
    }
    win_api::Result<bool> has_active_dependents() override {
        log.push_back("dependents");
        if (auto e = error("dependents")) return fail(*e);
        return dependents;
    }
    win_api::Status set_service_running(std::string_view name, bool running) override {
        log.push_back(std::string(running ? "start " : "stop ") + std::string(name));
        if (auto e = error(running ? "start" : "stop")) return fail(*e);
        services[std::string(name)].running = running;
        return win_api::Ok{};
    }
    // Applies to the most recently opened service, so it depends on open_service having run first.
    win_api::Status change_start_type(std::uint32_t start_type) override {
        log.push_back("config " + std::to_string(start_type));
        if (auto e = error("config")) return fail(*e);
        services[open_].start_type = start_type;
        return win_api::Ok{};
    }
    // Logs "close" only if a service was actually opened, which is why a missing or unopened
    // service shows no close in the cases.
    void close_service() override {
        if (!open_.empty()) log.push_back("close");
        open_.clear();
    }

private:
    // Looks up the planned failure for a step; nullopt lets the step go through.
    std::optional<std::string> error(const std::string& step) {
        auto found = errors.find(step);
        if (found == errors.end()) return std::nullopt;
        return found->second;
    }
    std::string open_;
};

// An expected answer; plain text keeps the case tables free of owned strings.
struct Answer {
    // Defaults to a failed answer with an empty message and no reboot, so a case states only what
    // differs.
    bool ok = false;
    const char* message = "";
    bool reboot_required = false;
    // Builds the AdminResponse that the batch functions return, for a direct equality check.
    AdminResponse admin() const { return {ok, message, reboot_required}; }
};

const std::string kTaskFolder(cm::streamline_task_folder);
// Full map key of the widgets policy value, in the same "key\\name" form that FakeMachine stores.
const std::string kDsh = "SOFTWARE\\Policies\\Microsoft\\Dsh\\AllowNewsAndInterests";

// Both CEIP tasks are enabled and four services exist; Fax is absent, so its tweak always takes
// the missing-service path.
FakeMachine stock_machine() {
    FakeMachine m;
    m.tasks = {{kTaskFolder + "\\Consolidator", true}, {kTaskFolder + "\\UsbCeip", true}};
    m.services = {{"Spooler", {2, true}}, {"WMPNetworkSvc", {3, false}}, {"MapsBroker", {2, true}}, {"RetailDemo", {3, false}}};
    return m;
}

// Exactly the tweaks marked requires_admin have an elevated row, and each row's target and applied
// value must match this table.
TEST(StreamlineAllowlist, TenMachineWideRowsAndNothingElse) {
    std::map<Id, std::pair<std::string, std::uint32_t>> rows;
    for (Id id : cm::all_streamline_tweak_ids()) {
        auto row = elevated_tweak_row(id);
        EXPECT_EQ(row.has_value(), cm::tweak_info(id).requires_admin) << cm::tweak_key(id);
        // Rows are flattened to "path|name" plus the applied value; service rows have an empty
        // path and task rows use the task folder.
        if (row) rows[id] = {std::string(row->path) + "|" + std::string(row->name), row->applied_value};
    }
    const std::map<Id, std::pair<std::string, std::uint32_t>> expected = {
        {Id::DiagnosticDataRequired, {"SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection|AllowTelemetry", 1}},
        {Id::SearchHighlights, {"SOFTWARE\\Policies\\Microsoft\\Windows\\Windows Search|EnableDynamicContentInWSB", 0}},
        {Id::WidgetsPolicy, {"SOFTWARE\\Policies\\Microsoft\\Dsh|AllowNewsAndInterests", 0}},
        {Id::CeipConsolidatorTask, {"\\Microsoft\\Windows\\Customer Experience Improvement Program|Consolidator", 0}},
        {Id::CeipUsbTask, {"\\Microsoft\\Windows\\Customer Experience Improvement Program|UsbCeip", 0}},
        {Id::DisablePrintSpooler, {"|Spooler", 4}},
        {Id::DisableWmpNetworkSharing, {"|WMPNetworkSvc", 4}},
        {Id::ManualOfflineMaps, {"|MapsBroker", 3}},
        {Id::DisableRetailDemo, {"|RetailDemo", 4}},
        {Id::DisableFaxService, {"|Fax", 4}},
    };
    EXPECT_EQ(rows, expected);
}

TEST(StreamlineElevatedApply, Batches) {
    struct Case {
        const char* name;
        std::vector<Id> tweaks;
        std::function<void(FakeMachine&)> setup;
        Answer response;
        std::vector<std::string> log;
    };
    // Each case gives the tweaks asked for, any planned failures, the expected answer and the
    // exact sequence of machine calls.
    const Case cases[] = {
        {"a tweak named twice is written once",
         {Id::WidgetsPolicy, Id::WidgetsPolicy},
         [](FakeMachine&) {},
         {true, "Applied 1. Skipped 1. Failed 0.", false},
         {"set AllowNewsAndInterests=0"}},
        {"a per-user tweak is refused",
         {Id::AdvertisingId, Id::SearchHighlights},
         [](FakeMachine&) {},
         {false, "Applied 1. Skipped 0. Failed 1.\nadvertising_id: Tweak is outside the elevated allowlist", false},
         {"set EnableDynamicContentInWSB=0"}},
        {"every kind, in the order asked",
         {Id::ManualOfflineMaps, Id::CeipConsolidatorTask, Id::DiagnosticDataRequired},
         [](FakeMachine&) {},
         {true, "Applied 3. Skipped 0. Failed 0.", false},
         {"open MapsBroker", "stop MapsBroker", "config 3", "close", "task Consolidator off", "set AllowTelemetry=1"}},
        {"missing service and task are skipped with their notes",
         {Id::DisableFaxService, Id::CeipUsbTask},
         [](FakeMachine& m) { m.tasks.clear(); },
         {true,
          "Applied 0. Skipped 2. Failed 0.\ndisable_fax_service: Service is missing; skipped.\n"
          "ceip_usb_task: Scheduled task is missing; skipped.",
          false},
         {"open Fax", "task UsbCeip off"}},
        {"failures stay inside their tweak and the batch runs to the end",
         {Id::CeipUsbTask, Id::DisableRetailDemo, Id::WidgetsPolicy},
         [](FakeMachine& m) {
             // Planned failures for two different tweaks, to show that one failed tweak does not
             // stop the others.
             m.errors["task"] = "Access is denied. (0x80070005)";
             m.errors["stop"] = "Timed out waiting for the service to change state";
         },
         {false,
          "Applied 1. Skipped 0. Failed 2.\nceip_usb_task: Access is denied. (0x80070005)\n"
          "disable_retail_demo: Timed out waiting for the service to change state",
          false},
         // A stop that failed leaves the start type alone.
         {"task UsbCeip off", "open RetailDemo", "stop RetailDemo", "close", "set AllowNewsAndInterests=0"}},
    };
    // Every case starts from a fresh stock machine, so one case's changes never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m = stock_machine();
        c.setup(m);
        // The answer counts applied, skipped and failed tweaks, followed by one line for each
        // skipped or failed tweak; ok is false as soon as any tweak failed.
        EXPECT_EQ(apply_streamline_elevated(c.tweaks, m), c.response.admin());
        EXPECT_EQ(m.log, c.log);
    }
}

// Before stopping, the spooler tweak opens the service with its dependents listed and checks the
// print queue first, then the dependents. Each check can end the tweak early, and close follows
// whenever the open succeeded.
TEST(StreamlineElevatedApply, PrintSpoolerChecks) {
    struct Case {
        const char* name;
        std::function<void(FakeMachine&)> setup;
        TweakOutcome outcome;
        std::vector<std::string> log;
    };
    // Calls made before the stop decision; cases where those checks fail reuse these entries.
    const std::vector<std::string> checked = {"open Spooler +dependents", "printers", "dependents"};
    // With queued jobs, the dependents check never runs; when open itself fails, no close is
    // logged.
    const Case cases[] = {
        {"idle spooler is stopped and disabled", [](FakeMachine&) {}, TweakOutcome::done(),
         {"open Spooler +dependents", "printers", "dependents", "stop Spooler", "config 4", "close"}},
        {"queued jobs", [](FakeMachine& m) { m.print_jobs = 2; },
         TweakOutcome::skipped("Print Spooler has active print jobs queued; skipped."),
         {"open Spooler +dependents", "printers", "close"}},
        {"running dependents", [](FakeMachine& m) { m.dependents = true; },
         TweakOutcome::skipped("Print Spooler has active dependent services; skipped."), {checked[0], checked[1], checked[2], "close"}},
        {"printers cannot be listed", [](FakeMachine& m) { m.errors["printers"] = "The RPC server is unavailable. (0x800706BA)"; },
         TweakOutcome::failed("Could not check the Print Spooler queue: The RPC server is unavailable. (0x800706BA)"),
         {"open Spooler +dependents", "printers", "close"}},
        {"dependents cannot be listed", [](FakeMachine& m) { m.errors["dependents"] = "Access is denied. (0x80070005)"; },
         TweakOutcome::failed("Could not check Print Spooler dependent services: Access is denied. (0x80070005)"),
         {checked[0], checked[1], checked[2], "close"}},
        {"the manager cannot be opened", [](FakeMachine& m) { m.errors["open"] = "Access is denied. (0x80070005)"; },
         TweakOutcome::failed("Access is denied. (0x80070005)"), {"open Spooler +dependents"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m = stock_machine();
        c.setup(m);
        // Target start type 4, with true requesting the spooler checks.
        EXPECT_EQ(streamline_set_service(m, "Spooler", 4, true), c.outcome);
        EXPECT_EQ(m.log, c.log);
        // The spooler ends up stopped only when the tweak is done; every skip or failure leaves it
        // running.
        EXPECT_EQ(m.services["Spooler"].running, c.outcome.kind != TweakOutcome::Kind::Done);
    }
}

// Reverting writes back saved baseline values: a policy value is set or deleted, a task gets its
// enabled flag again, and a service gets its start type again.
TEST(StreamlineElevatedRevert, Batches) {
    using Item = cm::StreamlineRevertItem;
    struct Case {
        const char* name;
        std::vector<Item> items;
        std::function<void(FakeMachine&)> setup;
        Answer response;
        std::vector<std::string> log;
    };
    // The second WidgetsPolicy item is skipped as a repeat, and RegAbsent deletes the value rather
    // than writing it.
    const Case cases[] = {
        {"policy values written back or deleted, missing key included",
         {{Id::WidgetsPolicy, Value{Value::RegAbsent{}}}, {Id::DiagnosticDataRequired, Value{Value::RegDword{3}}},
          {Id::WidgetsPolicy, Value{Value::RegDword{1}}}},
         [](FakeMachine&) {},
         {true, "Reverted 2. Skipped 1. Failed 0.", false},
         {"delete AllowNewsAndInterests", "set AllowTelemetry=3"}},
        {"a task gets its flag back", {{Id::CeipUsbTask, Value{Value::TaskEnabled{true}}}},
         [](FakeMachine& m) { m.tasks[kTaskFolder + "\\UsbCeip"] = false; },
         {true, "Reverted 1. Skipped 0. Failed 0.", false},
         {"task UsbCeip on"}},
        {"a manual service gets its start type back and is not started",
         {{Id::DisableWmpNetworkSharing, Value{Value::ServiceStartType{3}}}},
         [](FakeMachine&) {},
         {true, "Reverted 1. Skipped 0. Failed 0.", false},
         {"open WMPNetworkSvc", "config 3", "close"}},
        // The spooler was running before it was streamlined: reverting to automatic starts it again,
        // without the spooler checks of the way in.
        {"an automatic service is started again",
         {{Id::DisablePrintSpooler, Value{Value::ServiceStartType{2}}}},
         [](FakeMachine& m) { m.services["Spooler"] = {4, false}; },
         {true, "Reverted 1. Skipped 0. Failed 0.", false},
         {"open Spooler", "config 2", "start Spooler", "close"}},
        {"an automatic service that will not start asks for a restart",
         {{Id::DisablePrintSpooler, Value{Value::ServiceStartType{2}}}},
         [](FakeMachine& m) {
             // Spooler starts disabled and stopped, so the revert has to both reconfigure it and
             // start it.
             m.services["Spooler"] = {4, false};
             // Only the start fails: the start type is already back, so the tweak counts as
             // reverted and the answer asks for a Windows restart.
             m.errors["start"] = "The service did not respond to the start or control request in a timely fashion. (0x8007041D)";
         },
         {true,
          "Reverted 1. Skipped 0. Failed 0.\ndisable_print_spooler: Start type restored to automatic, but the service "
          "did not start (The service did not respond to the start or control request in a timely fashion. "
          "(0x8007041D)). Restart Windows to start it.",
          true},
         {"open Spooler", "config 2", "start Spooler", "close"}},
        {"values of the wrong kind are refused before anything is written",
         {{Id::DisablePrintSpooler, Value{Value::TaskEnabled{true}}},
          {Id::ManualOfflineMaps, Value{Value::ServiceStartType{1}}},
          {Id::CeipUsbTask, Value{Value::RegDword{1}}},
          {Id::SearchHighlights, Value{Value::ServiceStartType{2}}},
          {Id::TailoredExperiences, Value{Value::RegDword{1}}}},
         [](FakeMachine&) {},
         {false,
          "Reverted 0. Skipped 0. Failed 5.\n"
          "disable_print_spooler: Baseline value does not match the allowlisted target\n"
          "manual_offline_maps: Baseline value does not match the allowlisted target\n"
          "ceip_usb_task: Baseline value does not match the allowlisted target\n"
          "search_highlights: Baseline value does not match the allowlisted target\n"
          "tailored_experiences: Tweak is outside the elevated allowlist",
          false},
         {}},
        {"a policy write failure", {{Id::SearchHighlights, Value{Value::RegDword{1}}}},
         [](FakeMachine& m) { m.errors["policy"] = "Access is denied. (0x80070005)"; },
         {false, "Reverted 0. Skipped 0. Failed 1.\nsearch_highlights: Access is denied. (0x80070005)", false},
         {"set EnableDynamicContentInWSB=1"}},
    };
    // Same pattern as the apply batches: a fresh stock machine for each case, checking the answer
    // and the exact call log.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMachine m = stock_machine();
        c.setup(m);
        // In the wrong-kind case the log stays empty: each mismatched baseline is refused without
        // any machine call.
        EXPECT_EQ(revert_streamline_elevated(c.items, m), c.response.admin());
        EXPECT_EQ(m.log, c.log);
    }
}

// Round trip: applying four tweaks and then reverting with matching baselines must leave each
// touched setting where it was before.
TEST(StreamlineElevated, MachineEndsWhereTheTweaksSay) {
    FakeMachine m = stock_machine();
    apply_streamline_elevated({Id::DisablePrintSpooler, Id::ManualOfflineMaps, Id::WidgetsPolicy, Id::CeipUsbTask}, m);
    EXPECT_EQ(m.services["Spooler"].start_type, 4u);
    EXPECT_FALSE(m.services["Spooler"].running);
    // ManualOfflineMaps sets start type 3, not 4, so MapsBroker stays startable.
    EXPECT_EQ(m.services["MapsBroker"].start_type, 3u);  // manual, not disabled
    EXPECT_EQ(m.policies[kDsh], 0u);
    EXPECT_FALSE(m.tasks[kTaskFolder + "\\UsbCeip"]);
    // Each baseline matches its tweak's kind: start type 2 for both services, an absent policy
    // value, and an enabled task.
    revert_streamline_elevated({{Id::DisablePrintSpooler, Value{Value::ServiceStartType{2}}},
                                {Id::ManualOfflineMaps, Value{Value::ServiceStartType{2}}},
                                {Id::WidgetsPolicy, Value{Value::RegAbsent{}}},
                                {Id::CeipUsbTask, Value{Value::TaskEnabled{true}}}},
                               m);
    EXPECT_EQ(m.services["Spooler"].start_type, 2u);
    // Reverting to start type 2 starts the service again, so the spooler stopped by the apply is
    // running at the end.
    EXPECT_TRUE(m.services["Spooler"].running);
    EXPECT_EQ(m.services["MapsBroker"].start_type, 2u);
    EXPECT_EQ(m.policies.count(kDsh), 0u);
    EXPECT_TRUE(m.tasks[kTaskFolder + "\\UsbCeip"]);
}

// ---- Restore point ------------------------------------------------------------------------------

struct ScriptedRestore {
    // Replies handed back in order, one per call; at() throws if the code under test calls more
    // often than the script allows.
    std::vector<RestorePointReply> replies;
    std::vector<RestorePointRequest> calls;
    RestorePointCall call() {
        // Records each request before answering, so calls.size() - 1 picks the reply for this
        // call.
        return [this](const RestorePointRequest& request) {
            calls.push_back(request);
            RestorePointReply reply = replies.at(calls.size() - 1);
            return reply;
        };
    }
};

// Reply fields, as these cases use them: the success flag, a status code, the sequence number and
// the last error.
TEST(RestorePoint, Answers) {
    struct Case {
        const char* name;
        std::vector<RestorePointReply> replies;
        Answer response;
        std::size_t calls;
    };
    // Sequence 0 means Windows reused a point, so no end call is made; status 1058 means System
    // Protection is off whether it arrives as the status or as the last error.
    const Case cases[] = {
        {"new point begun and ended", {{true, 0, 41, 0}, {true, 0, 41, 0}},
         {true, "System Restore point #41 ready (Windows may reuse an existing point if one was created in the last 24 hours).", false},
         2},
        {"Windows reused a point: no end call", {{true, 0, 0, 0}},
         {true, "Windows reused an existing System Restore point from the last 24 hours.", false}, 1},
        {"System Protection off, reported in the status", {{false, 1058, 0, 0}},
         {false, "System Protection is disabled on your system drive; enable it in System Properties to create restore points.", false},
         1},
        {"System Protection off, reported as the last error", {{false, 0, 0, 1058}},
         {false, "System Protection is disabled on your system drive; enable it in System Properties to create restore points.", false},
         1},
        {"a status alongside success still fails", {{true, 112, 5, 0}},
         {false, "Could not create a System Restore point (Win32 error 112).", false}, 1},
        {"negative sequence number", {{true, 0, -3, 0}},
         {false, "System Restore returned an invalid sequence number (-3).", false}, 1},
        {"the end call fails", {{true, 0, 9, 0}, {false, 0, 0, 5}},
         {false, "Could not finalize System Restore point #9 (Win32 error 5).", false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRestore script{c.replies, {}};
        // The first request always begins a point with sequence 0; when there is an end call, it
        // repeats the point type and passes the sequence number from the first reply.
        EXPECT_EQ(create_restore_point_with("Quorvane Streamline", script.call()), c.response.admin());
        ASSERT_EQ(script.calls.size(), c.calls);
        EXPECT_EQ(script.calls[0].event_type, 100u);
        EXPECT_EQ(script.calls[0].point_type, 12u);
        EXPECT_EQ(script.calls[0].sequence_number, 0);
        EXPECT_EQ(script.calls[0].description, u"Quorvane Streamline");
        // Only cases that reach a second call have an end request to check.
        if (c.calls == 2) {
            EXPECT_EQ(script.calls[1].event_type, 101u);
            EXPECT_EQ(script.calls[1].point_type, 12u);
            EXPECT_EQ(script.calls[1].sequence_number, c.replies[0].sequence_number);
            EXPECT_EQ(script.calls[1].description, u"Quorvane Streamline");
        }
    }
}

// The description is cut to at most 255 UTF-16 units without splitting a surrogate pair.
TEST(RestorePoint, DescriptionKeepsWholeCharactersWithin255Units) {
    std::string astral;  // 128 characters of two units each
    for (int i = 0; i < 128; ++i) astral += "\xF0\x9F\x98\x80";
    // 128 characters of two units make 256 units; the last whole pair that fits gives 127 × 2 =
    // 254.
    const std::u16string cut = restore_point_description(astral);
    EXPECT_EQ(cut.size(), 254u);
    // The final unit is a low surrogate, so the last character kept is a complete pair.
    EXPECT_TRUE(cut.back() >= 0xDC00 && cut.back() <= 0xDFFF);
    // With one single-unit character first, 1 + 127 × 2 = 255 units fit exactly.
    EXPECT_EQ(restore_point_description("a" + astral).size(), 255u);
    // Single-unit text is simply cut to 255 units, and short text passes through unchanged.
    EXPECT_EQ(restore_point_description(std::string(300, 'x')).size(), 255u);
    EXPECT_EQ(restore_point_description("Quorvane Streamline"), u"Quorvane Streamline");
}

}  // namespace
}  // namespace zel_helper
