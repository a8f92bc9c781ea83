#pragma once
// Streamline's machine-wide tweaks carried out with administrator rights: the ten-row allow-list,
// the apply and revert batches with their per-tweak outcomes and summary, and the service steps with
// the Print Spooler checks. Only tweak ids (and, for revert, the values zel-app recorded) cross the
// pipe; where each tweak lives and what it sets is known here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/result.h"

namespace zel_helper {

// How one tweak's write ended.
struct TweakOutcome {
    enum class Kind { Done, Skipped, Failed };
    Kind kind = Kind::Done;
    // The note of a skipped tweak, the error of a failed one; a done tweak may carry a note too (a
    // restored service that would not start).
    std::string text;
    bool reboot_required = false;

    static TweakOutcome done() { return {}; }
    static TweakOutcome skipped(std::string note) { return {Kind::Skipped, std::move(note)}; }
    static TweakOutcome failed(std::string error) { return {Kind::Failed, std::move(error)}; }
    bool operator==(const TweakOutcome&) const = default;
};

// One row of the allow-list.
struct ElevatedTweakRow {
    core_model::StreamlineTweakId tweak{};
    core_model::StreamlineSettingKind kind{};
    std::string_view path;  // policy key under HKEY_LOCAL_MACHINE, or the task's folder
    std::string_view name;  // policy value, task or service name
    std::uint32_t applied_value = 0;  // the policy DWORD or the service start type; tasks are disabled
};

// The row of a machine-wide tweak; nothing for the per-user ones.
std::optional<ElevatedTweakRow> elevated_tweak_row(core_model::StreamlineTweakId tweak);

inline constexpr char kOutsideAllowlistText[] = "Tweak is outside the elevated allowlist";
inline constexpr char kBaselineMismatchText[] = "Baseline value does not match the allowlisted target";
inline constexpr char kServiceMissingNote[] = "Service is missing; skipped.";
inline constexpr char kTaskMissingNote[] = "Scheduled task is missing; skipped.";
inline constexpr char kSpoolerJobsNote[] = "Print Spooler has active print jobs queued; skipped.";
inline constexpr char kSpoolerDependentsNote[] = "Print Spooler has active dependent services; skipped.";

// A Windows failure that keeps its code, so a caller can tell a missing object from other failures.
struct WindowsFailure {
    std::uint32_t code = 0;  // HRESULT
    std::string text;        // the Windows error text
};

// The Windows calls behind the batches, one object per batch.
class StreamlineMachine {
public:
    virtual ~StreamlineMachine() = default;
    // HKEY_LOCAL_MACHINE, 64-bit view: the key is created when missing.
    virtual win_api::Status set_policy_dword(std::string_view key, std::string_view name, std::uint32_t value) = 0;
    // A missing key or value counts as deleted.
    virtual win_api::Status delete_policy_value(std::string_view key, std::string_view name) = 0;
    virtual std::optional<WindowsFailure> set_task_enabled(std::string_view task_path, bool enabled) = 0;

    // The service steps. `open_service` connects to the Service Control Manager and opens the
    // service (also for enumerating its dependents when asked): false when it does not exist; the
    // later calls act on the service it opened.
    virtual win_api::Result<bool> open_service(std::string_view name, bool enumerate_dependents) = 0;
    // The jobs waiting in all local print queues together; the error is the Windows error text.
    virtual win_api::Result<std::uint64_t> queued_print_jobs() = 0;
    virtual win_api::Result<bool> has_active_dependents() = 0;
    // Stops or starts the service and waits for it; the error is the finished text.
    virtual win_api::Status set_service_running(std::string_view name, bool running) = 0;
    virtual win_api::Status change_start_type(std::uint32_t start_type) = 0;
    // Closes the service and manager handles (failures ignored).
    virtual void close_service() = 0;
};

enum class PolicyMode { Set, Delete };

TweakOutcome streamline_set_policy(StreamlineMachine& machine, std::string_view key, std::string_view name,
                                   PolicyMode mode, std::uint32_t value);
TweakOutcome streamline_set_task(StreamlineMachine& machine, std::string_view task_path, bool enabled);
// `start_after` (a revert to automatic start): the service is started once its start type is back, so
// that it runs again as it did before; where it will not start, the outcome says a restart is needed.
TweakOutcome streamline_set_service(StreamlineMachine& machine, std::string_view name, std::uint32_t start_type,
                                    bool stop_first, bool start_after = false);

core_model::AdminResponse apply_streamline_elevated(const std::vector<core_model::StreamlineTweakId>& tweaks,
                                                    StreamlineMachine& machine);
core_model::AdminResponse revert_streamline_elevated(const std::vector<core_model::StreamlineRevertItem>& items,
                                                     StreamlineMachine& machine);

}  // namespace zel_helper
