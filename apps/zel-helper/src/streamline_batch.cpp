/*
 * Runs Streamline's elevated tweak batches. Each id is looked up in a fixed allow-list, whose row
 * gives the kind, the location and the applied value, and is sent to the policy, task or service
 * step. Revert uses the recorded original value instead, which must be the variant that fits the
 * row's kind. Outcomes are tallied into done, skipped and failed counts with note lines, and a
 * batch succeeds only when nothing failed.
 */
#include "streamline_batch.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "win_api/streamline.h"

namespace zel_helper {

namespace cm = core_model;
using Id = cm::StreamlineTweakId;
using Kind = cm::StreamlineSettingKind;
using Value = cm::StreamlineOriginalValue;

namespace {

// A task missing under either of these HRESULTs is skipped, not failed.
constexpr std::uint32_t kHresultFileNotFound = 0x80070002;
constexpr std::uint32_t kHresultPathNotFound = 0x80070003;
// Reverting a service to this start type also starts the service again.
constexpr std::uint32_t kStartAutomatic = 2;

std::string task_path_of(const ElevatedTweakRow& row) {
    // For example, folder A and name B give A\B.
    return std::string(row.path) + "\\" + std::string(row.name);
}

struct BatchCounts {
    std::uint32_t done = 0;
    std::uint32_t skipped = 0;
    std::uint32_t failed = 0;
    bool reboot_required = false;
    std::vector<std::string> lines;

    void count(Id tweak, const TweakOutcome& outcome) {
        switch (outcome.kind) {
            case TweakOutcome::Kind::Done: ++done; break;
            case TweakOutcome::Kind::Skipped: ++skipped; break;
            case TweakOutcome::Kind::Failed: ++failed; break;
        }
        // Only outcomes with text add a line, prefixed by the tweak's key; a done tweak carrying a
        // note adds one too.
        if (!outcome.text.empty()) lines.push_back(std::string(cm::tweak_key(tweak)) + ": " + outcome.text);
        reboot_required = reboot_required || outcome.reboot_required;
    }

    cm::AdminResponse response(std::string_view verb) const {
        // For example, 3 done, 1 skipped and 0 failed with the verb "Applied" gives "Applied 3.
        // Skipped 1. Failed 0.", followed by one line per note.
        std::string message = std::string(verb) + " " + std::to_string(done) + ". Skipped " + std::to_string(skipped) +
                              ". Failed " + std::to_string(failed) + ".";
        for (const std::string& line : lines) message.append("\n").append(line);
        // Skipped tweaks never fail the batch; any failure does, but the remaining tweaks still
        // run.
        return {failed == 0, std::move(message), reboot_required};
    }
};

TweakOutcome apply_one(StreamlineMachine& machine, Id tweak) {
    const auto row = elevated_tweak_row(tweak);
    if (!row) return TweakOutcome::failed(kOutsideAllowlistText);
    switch (row->kind) {
        case Kind::RegistryDword:
            return streamline_set_policy(machine, row->path, row->name, PolicyMode::Set, row->applied_value);
        // Applying always disables a task, and always stops a service before its start type
        // changes.
        case Kind::ScheduledTask: return streamline_set_task(machine, task_path_of(*row), false);
        case Kind::Service: return streamline_set_service(machine, row->name, row->applied_value, true);
    }
    // Reached only for a kind value outside the three handled cases.
    return TweakOutcome::failed(kOutsideAllowlistText);
}

TweakOutcome revert_one(StreamlineMachine& machine, const cm::StreamlineRevertItem& item) {
    const auto row = elevated_tweak_row(item.tweak_id);
    if (!row) return TweakOutcome::failed(kOutsideAllowlistText);
    // A recorded value of any other variant for the row's kind falls through to the
    // baseline-mismatch failure.
    const auto& original = item.original.value;
    switch (row->kind) {
        case Kind::RegistryDword:
            if (const auto* dword = std::get_if<Value::RegDword>(&original))
                return streamline_set_policy(machine, row->path, row->name, PolicyMode::Set, dword->value);
            // RegAbsent means the value did not exist before, so the revert deletes it.
            if (std::holds_alternative<Value::RegAbsent>(original))
                return streamline_set_policy(machine, row->path, row->name, PolicyMode::Delete, 0);
            break;
        case Kind::ScheduledTask:
            if (const auto* task = std::get_if<Value::TaskEnabled>(&original))
                return streamline_set_task(machine, task_path_of(*row), task->value);
            break;
        case Kind::Service:
            if (const auto* start = std::get_if<Value::ServiceStartType>(&original);
                start && start->value >= 2 && start->value <= 4) {
                // A revert never stops the service first, and starts it only when the original
                // start type was automatic.
                return streamline_set_service(machine, row->name, start->value, false, start->value == kStartAutomatic);
            }
            break;
    }
    return TweakOutcome::failed(kBaselineMismatchText);
}

}  // namespace

std::optional<ElevatedTweakRow> elevated_tweak_row(Id tweak) {
    // Fixed here rather than taken from the catalogue's administrator flag: the helper's reach does
    // not grow with the catalogue.
    static constexpr Id kAllowed[] = {
        Id::DiagnosticDataRequired, Id::SearchHighlights,         Id::WidgetsPolicy,
        Id::CeipConsolidatorTask,   Id::CeipUsbTask,              Id::DisablePrintSpooler,
        Id::DisableWmpNetworkSharing, Id::ManualOfflineMaps,      Id::DisableRetailDemo,
        Id::DisableFaxService,
    };
    // An id missing from this list gets no row, whatever the catalogue says about it.
    if (std::find(std::begin(kAllowed), std::end(kAllowed), tweak) == std::end(kAllowed)) return std::nullopt;
    const cm::StreamlineSetting setting = cm::streamline_setting(tweak);
    ElevatedTweakRow row{tweak, setting.kind, setting.path, setting.name, 0};
    const Value target = win_api::tweak_target_value(tweak);
    // applied_value stays 0 for a target that is neither a DWORD nor a start type, as for a task.
    if (const auto* dword = std::get_if<Value::RegDword>(&target.value)) row.applied_value = dword->value;
    if (const auto* start = std::get_if<Value::ServiceStartType>(&target.value)) row.applied_value = start->value;
    return row;
}

TweakOutcome streamline_set_policy(StreamlineMachine& machine, std::string_view key, std::string_view name,
                                   PolicyMode mode, std::uint32_t value) {
    win_api::Status written =
        mode == PolicyMode::Set ? machine.set_policy_dword(key, name, value) : machine.delete_policy_value(key, name);
    if (!written) return TweakOutcome::failed(written.error());
    return TweakOutcome::done();
}

TweakOutcome streamline_set_task(StreamlineMachine& machine, std::string_view task_path, bool enabled) {
    auto failure = machine.set_task_enabled(task_path, enabled);
    if (!failure) return TweakOutcome::done();
    // Both not-found codes mean the task does not exist; every other failure keeps its Windows
    // text.
    if (failure->code == kHresultFileNotFound || failure->code == kHresultPathNotFound)
        return TweakOutcome::skipped(kTaskMissingNote);
    return TweakOutcome::failed(failure->text);
}

TweakOutcome streamline_set_service(StreamlineMachine& machine, std::string_view name, std::uint32_t start_type,
                                    bool stop_first, bool start_after) {
    // Closer calls close_service on every return below, including the early returns after a failed
    // or empty open.
    struct Closer {
        StreamlineMachine& machine;
        ~Closer() { machine.close_service(); }
    } closer{machine};

    // The spooler checks run only when stopping the Spooler service, that is on apply and never on
    // revert.
    const bool spooler_checks = stop_first && name == "Spooler";
    auto opened = machine.open_service(name, spooler_checks);
    if (!opened) return TweakOutcome::failed(opened.error());
    // The open itself worked, but the service does not exist.
    if (!*opened) return TweakOutcome::skipped(kServiceMissingNote);

    if (spooler_checks) {
        auto jobs = machine.queued_print_jobs();
        if (!jobs) return TweakOutcome::failed("Could not check the Print Spooler queue: " + jobs.error());
        // A single queued job is enough to skip the tweak before the service is touched.
        if (*jobs > 0) return TweakOutcome::skipped(kSpoolerJobsNote);
        auto dependents = machine.has_active_dependents();
        if (!dependents) return TweakOutcome::failed("Could not check Print Spooler dependent services: " + dependents.error());
        if (*dependents) return TweakOutcome::skipped(kSpoolerDependentsNote);
    }
    if (stop_first) {
        // The stop comes before the start type change, so a failed stop leaves the start type as
        // it was.
        if (win_api::Status stopped = machine.set_service_running(name, false); !stopped)
            return TweakOutcome::failed(stopped.error());
    }
    if (win_api::Status changed = machine.change_start_type(start_type); !changed)
        return TweakOutcome::failed(changed.error());
    if (start_after) {
        if (win_api::Status started = machine.set_service_running(name, true); !started) {
            // The restored start type makes this done even though the start failed; the note and
            // the reboot flag tell the caller to restart.
            TweakOutcome outcome = TweakOutcome::done();
            outcome.text = "Start type restored to automatic, but the service did not start (" + started.error() +
                           "). Restart Windows to start it.";
            outcome.reboot_required = true;
            return outcome;
        }
    }
    return TweakOutcome::done();
}

cm::AdminResponse apply_streamline_elevated(const std::vector<Id>& tweaks, StreamlineMachine& machine) {
    BatchCounts counts;
    std::set<Id> seen;
    for (Id tweak : tweaks) {
        // A repeated id is counted as skipped, adds no note line and is not run again.
        if (!seen.insert(tweak).second) {
            ++counts.skipped;
            continue;
        }
        counts.count(tweak, apply_one(machine, tweak));
    }
    return counts.response("Applied");
}

cm::AdminResponse revert_streamline_elevated(const std::vector<cm::StreamlineRevertItem>& items,
                                             StreamlineMachine& machine) {
    BatchCounts counts;
    std::set<Id> seen;
    for (const cm::StreamlineRevertItem& item : items) {
        // Only the first item for each tweak id is reverted; later ones count as skipped with no
        // note line.
        if (!seen.insert(item.tweak_id).second) {
            ++counts.skipped;
            continue;
        }
        counts.count(item.tweak_id, revert_one(machine, item));
    }
    return counts.response("Reverted");
}

}  // namespace zel_helper
