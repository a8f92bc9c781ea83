#pragma once
// Streamline: where each tweak's setting lives and when it counts as done, the inspection behind the
// Streamline page, apply and revert with their baseline records, and the registry-editor undo export.
//
// The decisions run over `StreamlineHost`, the Windows side of one run (registry, services, tasks,
// the user's packages, the elevation helper, the baseline file, the save dialog), so that they can be
// driven natively with a fake host; the functions without a host argument use Windows itself.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core_model/admin_command.h"
#include "core_model/atomic_file.h"
#include "core_model/streamline_baseline.h"
#include "core_model/streamline_tweaks.h"
#include "win_api/result.h"
#include "win_api/user_packages.h"

namespace win_api {

using core_model::StreamlineBaselineRecord;
using core_model::StreamlineOriginalValue;
using core_model::StreamlineTweakId;

// ---- Reading one tweak ------------------------------------------------------------------------

// The service or scheduled task of a tweak does not exist on this system. Registry tweaks never
// give this: a missing key or value is the value RegAbsent.
struct TweakNotPresent {
    bool operator==(const TweakNotPresent&) const = default;
};

// One read of a tweak's setting: its current value, not present, or a finished error sentence.
using TweakRead = std::variant<StreamlineOriginalValue, TweakNotPresent, Error>;

// ---- The Streamline page's data ----------------------------------------------------------------

enum class StreamlineTweakStatus : std::uint8_t {
    Unchanged = 0,          // not at target, no baseline record
    Streamlined = 1,        // at target, with or without a record
    ResetByWindows = 2,     // not at target although a record exists
    NotPresent = 3,         // the service or scheduled task does not exist
    ProEnterpriseOnly = 4,  // a Home edition and a Pro-only tweak; the value is not read
    Unreadable = 5,         // the read failed; the label holds its error text
};

// One tweak as the Streamline page shows it.
struct StreamlineTweakState {
    // The label of the current value, "Requires Windows 11 Pro or Enterprise", "Not present", or the
    // read's error text.
    std::string current_label;
    std::optional<StreamlineBaselineRecord> baseline;  // the tweak's record, when tracked
    StreamlineTweakStatus status = StreamlineTweakStatus::Unchanged;
    StreamlineTweakId tweak_id{};
    bool operator==(const StreamlineTweakState&) const = default;
};

// One removable consumer app and whether it is installed for the current user.
struct StreamlinePackageState {
    std::string package_family;
    std::string display_name;
    std::string description;
    std::string store_link;
    std::optional<std::string> installed_full_name;
    bool installed = false;
    // False when the user's packages could not be listed: `installed` then says nothing, and the
    // page must not offer the app as removable nor claim it is absent.
    bool installed_known = true;
    bool operator==(const StreamlinePackageState&) const = default;
};

struct StreamlineInspection {
    std::vector<StreamlineTweakState> tweaks;      // all 18, in catalogue order
    std::vector<StreamlinePackageState> packages;  // in the order of the removable apps
    std::uint32_t tracked_count = 0;               // records in the baseline store
    std::uint32_t reset_count = 0;                 // tweaks whose status is ResetByWindows
    bool is_home_edition = false;
    // Parts that could not be read although the rest could (the user's packages, a baseline store
    // that exists but cannot be read): the section loader adds each to the page's load errors as
    // "Streamline · {}".
    std::vector<std::string> load_errors;
    bool operator==(const StreamlineInspection&) const = default;
};

// ---- Tweak targets and labels ------------------------------------------------------------------

// The value the tweak sets.
StreamlineOriginalValue tweak_target_value(StreamlineTweakId id);
// The target itself, and MapsBroker disabled for ManualOfflineMaps, AllowTelemetry 0 for
// DiagnosticDataRequired. RegAbsent never is.
bool is_at_target(StreamlineTweakId id, const StreamlineOriginalValue& value);
// "Windows default (unset)", "Registry DWORD: {}", "Automatic", "Enabled", ...
std::string describe_tweak_value(const StreamlineOriginalValue& value);
// Whether an EditionID names a Home edition: it begins with "core" in any letter case.
bool edition_is_home(std::string_view edition_id);

inline constexpr char kProEnterpriseOnlyLabel[] = "Requires Windows 11 Pro or Enterprise";
inline constexpr char kNotPresentLabel[] = "Not present";
inline constexpr char kApprovalDeclinedText[] = "Administrator approval was declined.";
inline constexpr char kRestorePointDescription[] = "Quorvane Streamline";
inline constexpr char kUndoDialogStoppedText[] = "Registry export dialog stopped unexpectedly";

// ---- The Windows side of one run ----------------------------------------------------------------

// What the save dialog gave: the chosen path, nothing when the user cancelled, or its error.
using SaveDialogOutcome = Result<std::optional<std::string>>;

class StreamlineHost {
public:
    virtual ~StreamlineHost() = default;

    // "EditionID" under HKLM "SOFTWARE\Microsoft\Windows NT\CurrentVersion": nothing when it holds no
    // text; the key's open failure or "{} is missing".
    virtual Result<std::optional<std::string>> read_edition_id() = 0;
    // One DWORD: HKEY_LOCAL_MACHINE in the 64-bit view when `machine_wide`, else HKEY_CURRENT_USER.
    // A missing key or value is RegAbsent.
    virtual TweakRead read_registry_dword(bool machine_wide, std::string_view path, std::string_view name) = 0;
    // Nothing when the service does not exist.
    virtual Result<std::optional<std::uint32_t>> query_service_start_type(std::string_view service) = 0;
    // Nothing when the task or its folder does not exist.
    virtual Result<std::optional<bool>> query_task_enabled(std::string_view folder, std::string_view task) = 0;
    // Under HKEY_CURRENT_USER: creates the key when missing.
    virtual Status set_user_dword(std::string_view path, std::string_view name, std::uint32_t value) = 0;
    // Under HKEY_CURRENT_USER: a missing key or value counts as deleted.
    virtual Status delete_user_value(std::string_view path, std::string_view name) = 0;
    // One request to the elevation helper, events ignored.
    virtual Result<core_model::AdminResponse> run_admin_command(const core_model::AdminCommand& command) = 0;
    // Walks the current user's packages in the order Windows gives them until `visit` returns false.
    virtual Status for_each_user_package(const std::function<bool(const UserPackage&)>& visit) = 0;
    // Whole seconds since 1970 (0 before it).
    virtual std::uint64_t unix_now() = 0;
    virtual std::filesystem::path baseline_path() = 0;
    virtual core_model::FileSystem& files() = 0;
    // Shows the save dialog for the undo file; called on a thread of its own.
    virtual SaveDialogOutcome save_undo_dialog() = 0;
};

// ---- Operations over a host --------------------------------------------------------------------

TweakRead read_tweak_state(StreamlineHost& host, StreamlineTweakId id);
Result<bool> is_home_edition(StreamlineHost& host);
StreamlineTweakState build_tweak_states(StreamlineHost& host, const core_model::StreamlineTweakInfo& entry,
                                        const core_model::StreamlineBaselineRecords& records, bool home_edition);
StreamlinePackageState build_package_states(const core_model::RemovableApp& app);
// Marks each state whose family one of the user's packages has (ASCII case ignored) as installed.
Status current_user_packages(StreamlineHost& host, std::vector<StreamlinePackageState>& states);
Result<StreamlineInspection> inspect_streamline(StreamlineHost& host);

// Writes `value` (RegDword or RegAbsent) into a per-user tweak's setting.
Status apply_user_tweak(StreamlineHost& host, StreamlineTweakId id, const StreamlineOriginalValue& value);
// The answer for the status line, or the error; both finished texts, lines joined by "\n".
Result<std::string> apply_streamline(StreamlineHost& host, const std::vector<StreamlineTweakId>& tweaks,
                                     bool create_restore_point);
Result<std::string> revert_streamline(StreamlineHost& host, const std::vector<StreamlineTweakId>& tweaks);
Result<std::string> export_streamline_undo(StreamlineHost& host);

#ifdef _WIN32
// ---- Windows ------------------------------------------------------------------------------------

// The host that talks to Windows, the real elevation helper and the baseline file in the data folder.
class WindowsStreamlineHost : public StreamlineHost {
public:
    Result<std::optional<std::string>> read_edition_id() override;
    TweakRead read_registry_dword(bool machine_wide, std::string_view path, std::string_view name) override;
    Result<std::optional<std::uint32_t>> query_service_start_type(std::string_view service) override;
    Result<std::optional<bool>> query_task_enabled(std::string_view folder, std::string_view task) override;
    Status set_user_dword(std::string_view path, std::string_view name, std::uint32_t value) override;
    Status delete_user_value(std::string_view path, std::string_view name) override;
    Result<core_model::AdminResponse> run_admin_command(const core_model::AdminCommand& command) override;
    Status for_each_user_package(const std::function<bool(const UserPackage&)>& visit) override;
    std::uint64_t unix_now() override;
    std::filesystem::path baseline_path() override;
    core_model::FileSystem& files() override;
    SaveDialogOutcome save_undo_dialog() override;
};

// The common save dialog for "Registry File (*.reg)", proposing "quorvane-streamline-undo.reg"; runs
// in a single-threaded apartment of the calling thread (defined with the other dialogs).
SaveDialogOutcome save_undo_dialog_thread();

TweakRead read_tweak_state(StreamlineTweakId id);
Result<bool> is_home_edition();
Status current_user_packages(std::vector<StreamlinePackageState>& states);
Result<StreamlineInspection> inspect_streamline();
Status apply_user_tweak(StreamlineTweakId id, const StreamlineOriginalValue& value);
Result<std::string> apply_streamline(const std::vector<StreamlineTweakId>& tweaks, bool create_restore_point);
Result<std::string> revert_streamline(const std::vector<StreamlineTweakId>& tweaks);
Result<std::string> export_streamline_undo();
#endif

}  // namespace win_api
