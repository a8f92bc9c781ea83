/*
 * Inspects, applies, reverts and exports the Streamline tweaks, each one a registry DWORD, a
 * service start type or a scheduled-task state read through the host. Admin tweaks go to the
 * elevation helper in one batch and are re-read afterwards to verify them; the others are written
 * in-process for the current user. A baseline store keeps the first original value of each tweak.
 * Apply and revert hold its file lock for the whole run, save new records before changing
 * anything, and drop records whose change failed or was undone. Export turns the records into an
 * undo registry file.
 */
#include "win_api/streamline.h"

#include <algorithm>
#include <exception>
#include <set>
#include <system_error>
#include <thread>

#include "core_model/text.h"

namespace win_api {

namespace cm = core_model;
using Value = StreamlineOriginalValue;
using Id = StreamlineTweakId;

namespace {

// Ids 0 to 7 are written in-process for the current user; every other tweak goes to the helper.
bool is_user_tweak(Id id) { return !cm::tweak_info(id).requires_admin; }

// Lines are joined with newlines between them and none at the end. An empty list gives an empty
// text.
std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) text += '\n';
        text += lines[i];
    }
    return text;
}

// The selection in ascending id order without repetitions, and how many repetitions were dropped.
std::pair<std::vector<Id>, std::uint32_t> unique_sorted(std::vector<Id> tweaks) {
    // The size is taken before duplicates are erased. With {3,1,3,3}, the result is {1,3} with 2
    // dropped.
    const std::size_t given = tweaks.size();
    std::sort(tweaks.begin(), tweaks.end());
    tweaks.erase(std::unique(tweaks.begin(), tweaks.end()), tweaks.end());
    return {std::move(tweaks), static_cast<std::uint32_t>(given - tweaks.size())};
}

std::string title_of(Id id) { return std::string(cm::tweak_info(id).title); }

// The baseline store, locked and loaded, for one apply or revert run. The lock is released when
// this goes out of scope, after the run's last save.
struct LockedStore {
    std::unique_ptr<cm::FileLock> lock;
    cm::StreamlineBaselineStore store;
};

// Locking comes before loading, so another run cannot change the records between this read and
// this run's saves. If either step fails, its text is returned and anything already taken is
// released.
Result<LockedStore> lock_and_load(StreamlineHost& host, const std::filesystem::path& path) {
    auto locked = cm::lock_baseline_store(path, host.files());
    if (auto* error = std::get_if<std::string>(&locked)) return fail(*error);
    LockedStore out{std::move(std::get<std::unique_ptr<cm::FileLock>>(locked)), {}};
    auto loaded = cm::load_baseline_store(path, host.files());
    if (auto* error = std::get_if<std::string>(&loaded)) return fail(*error);
    out.store = std::move(std::get<cm::StreamlineBaselineStore>(loaded));
    return out;
}

}  // namespace

// ---- Targets and labels ------------------------------------------------------------------------

Value tweak_target_value(Id id) {
    // These ids want DWORD 1. The two tasks want to be disabled, offline maps wants start type 3,
    // and four services want start type 4. Every other tweak wants DWORD 0.
    switch (id) {
        case Id::WebsiteLanguageOptOut:
        case Id::DiagnosticDataRequired: return Value{Value::RegDword{1}};
        case Id::CeipConsolidatorTask:
        case Id::CeipUsbTask: return Value{Value::TaskEnabled{false}};
        case Id::ManualOfflineMaps: return Value{Value::ServiceStartType{3}};
        case Id::DisablePrintSpooler:
        case Id::DisableWmpNetworkSharing:
        case Id::DisableRetailDemo:
        case Id::DisableFaxService: return Value{Value::ServiceStartType{4}};
        default: return Value{Value::RegDword{0}};
    }
}

bool is_at_target(Id id, const Value& value) {
    // Besides the exact target, two tweaks accept one other value as done: offline maps at start
    // type 4, and diagnostic data at DWORD 0.
    if (value == tweak_target_value(id)) return true;
    if (id == Id::ManualOfflineMaps) return value == Value{Value::ServiceStartType{4}};
    if (id == Id::DiagnosticDataRequired) return value == Value{Value::RegDword{0}};
    return false;
}

std::string describe_tweak_value(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Value::RegAbsent>) {
                return "Windows default (unset)";
            } else if constexpr (std::is_same_v<T, Value::RegDword>) {
                return "Registry DWORD: " + std::to_string(v.value);
            } else if constexpr (std::is_same_v<T, Value::ServiceStartType>) {
                // Start types 0 to 4 are named by index, so 3 reads Manual. Larger values are
                // shown as numbers.
                static constexpr const char* names[] = {"Boot", "System", "Automatic", "Manual", "Disabled"};
                if (v.value < std::size(names)) return names[v.value];
                return "Service start type: " + std::to_string(v.value);
            } else {
                // Any remaining alternative is read as a flag and shown as Enabled or Disabled.
                return v.value ? "Enabled" : "Disabled";
            }
        },
        value.value);
}

bool edition_is_home(std::string_view edition_id) {
    // Edition ids that start with core in any ASCII case count as Home, for example
    // CoreSingleLanguage.
    return edition_id.size() >= 4 && cm::starts_with_ignore_ascii_case(edition_id, "core");
}

// ---- Reading ------------------------------------------------------------------------------------

TweakRead read_tweak_state(StreamlineHost& host, Id id) {
    // Dispatches on the catalog's setting kind. For services and tasks the outer failure is an
    // error, and an empty inner value means the service or task does not exist.
    const cm::StreamlineSetting setting = cm::streamline_setting(id);
    switch (setting.kind) {
        case cm::StreamlineSettingKind::RegistryDword:
            return host.read_registry_dword(setting.machine_wide, setting.path, setting.name);
        case cm::StreamlineSettingKind::Service: {
            auto start = host.query_service_start_type(setting.name);
            if (!start) return Error{start.error()};
            if (!*start) return TweakNotPresent{};
            return Value{Value::ServiceStartType{**start}};
        }
        case cm::StreamlineSettingKind::ScheduledTask: {
            auto enabled = host.query_task_enabled(setting.path, setting.name);
            if (!enabled) return Error{enabled.error()};
            if (!*enabled) return TweakNotPresent{};
            return Value{Value::TaskEnabled{**enabled}};
        }
    }
    // Reached only for a setting kind outside the three cases above.
    return Error{"Unknown Streamline tweak"};
}

Result<bool> is_home_edition(StreamlineHost& host) {
    auto edition = host.read_edition_id();
    if (!edition) return fail(edition.error());
    // A missing EditionID is an error rather than not-Home, so callers never decide Pro-only
    // tweaks on a guess.
    if (!*edition) return fail("Could not read Windows EditionID");
    return edition_is_home(**edition);
}

// ---- Inspection ---------------------------------------------------------------------------------

StreamlineTweakState build_tweak_states(StreamlineHost& host, const cm::StreamlineTweakInfo& entry,
                                        const cm::StreamlineBaselineRecords& records, bool home_edition) {
    StreamlineTweakState state;
    state.tweak_id = entry.id;
    // The baseline is attached whatever status follows, including for Pro-only tweaks on Home.
    if (auto found = records.find(entry.id); found != records.end()) state.baseline = found->second;
    // On Home, Pro-only tweaks are not read at all.
    if (home_edition && entry.requires_pro) {
        state.current_label = kProEnterpriseOnlyLabel;
        state.status = StreamlineTweakStatus::ProEnterpriseOnly;
        return state;
    }
    TweakRead read = read_tweak_state(host, entry.id);
    if (auto* error = std::get_if<Error>(&read)) {
        state.current_label = error->text;
        state.status = StreamlineTweakStatus::Unreadable;
    } else if (std::holds_alternative<TweakNotPresent>(read)) {
        state.current_label = kNotPresentLabel;
        state.status = StreamlineTweakStatus::NotPresent;
    } else {
        const Value& value = std::get<Value>(read);
        state.current_label = describe_tweak_value(value);
        if (is_at_target(entry.id, value)) {
            state.status = StreamlineTweakStatus::Streamlined;
        } else {
            // A value off target with a baseline on record means the tweak was applied once and
            // has since gone back. Without a record, it was never applied.
            state.status = state.baseline ? StreamlineTweakStatus::ResetByWindows : StreamlineTweakStatus::Unchanged;
        }
    }
    return state;
}

StreamlinePackageState build_package_states(const cm::RemovableApp& app) {
    StreamlinePackageState state;
    state.package_family = app.package_family;
    state.display_name = app.display_name;
    state.description = app.description;
    state.store_link = app.store_link;
    return state;
}

Status current_user_packages(StreamlineHost& host, std::vector<StreamlinePackageState>& states) {
    // Marks the first catalog package whose family matches, ignoring ASCII case. The callback
    // always returns true, so the listing goes on through every package.
    return host.for_each_user_package([&](const UserPackage& package) {
        for (StreamlinePackageState& state : states) {
            if (!cm::eq_ignore_ascii_case(state.package_family, package.family_name)) continue;
            state.installed = true;
            state.installed_full_name = package.full_name;
            break;
        }
        return true;
    });
}

Result<StreamlineInspection> inspect_streamline(StreamlineHost& host) {
    auto home = is_home_edition(host);
    if (!home) return fail(home.error());
    StreamlineInspection inspection;
    inspection.is_home_edition = *home;

    // A missing store is no records. One that exists but cannot be read is no records too, but said
    // out loud: every tweak would otherwise look untracked and nothing could be reverted, silently.
    cm::StreamlineBaselineRecords records;
    // Loaded without the lock, since inspection only reads the store.
    auto loaded = cm::load_baseline_store(host.baseline_path(), host.files());
    if (auto* store = std::get_if<cm::StreamlineBaselineStore>(&loaded)) {
        records = std::move(store->records);
    } else {
        inspection.load_errors.push_back(std::get<std::string>(loaded));
    }

    for (const cm::StreamlineTweakInfo& entry : cm::catalog()) {
        inspection.tweaks.push_back(build_tweak_states(host, entry, records, *home));
        // Only the ResetByWindows status adds to reset_count.
        if (inspection.tweaks.back().status == StreamlineTweakStatus::ResetByWindows) ++inspection.reset_count;
    }
    // tracked_count covers every loaded record, whatever the current status of its tweak.
    inspection.tracked_count = static_cast<std::uint32_t>(records.size());

    for (const cm::RemovableApp& app : cm::removable_apps()) inspection.packages.push_back(build_package_states(app));
    // The package query fails wherever the package manager is missing; the tweaks stay useful then.
    if (Status marked = current_user_packages(host, inspection.packages); !marked) {
        // Any partial marking is undone and every package is flagged as not known, so a failed
        // query never reports a half-filled list.
        for (StreamlinePackageState& state : inspection.packages) {
            state.installed = false;
            state.installed_full_name.reset();
            state.installed_known = false;
        }
        inspection.load_errors.push_back("Could not inspect current-user packages: " + marked.error());
    }
    return inspection;
}

// ---- Apply --------------------------------------------------------------------------------------

Status apply_user_tweak(StreamlineHost& host, Id id, const Value& value) {
    const cm::StreamlineSetting setting = cm::streamline_setting(id);
    // Refuses admin tweaks and any kind other than a registry DWORD, so this path only writes
    // current-user values.
    if (!is_user_tweak(id) || setting.kind != cm::StreamlineSettingKind::RegistryDword)
        return fail("Expected a current-user registry tweak");
    if (const auto* dword = std::get_if<Value::RegDword>(&value.value))
        return host.set_user_dword(setting.path, setting.name, dword->value);
    // An absent baseline is restored by deleting the value, not by writing a zero.
    if (std::holds_alternative<Value::RegAbsent>(value.value)) return host.delete_user_value(setting.path, setting.name);
    return fail("Baseline value does not match the registry target");
}

// Returns a summary text on success. A failure is returned only for the edition check, the lock or
// load, a helper that cannot be reached for the restore point, a declined approval, or a failed
// save.
Result<std::string> apply_streamline(StreamlineHost& host, const std::vector<Id>& tweaks, bool create_restore_point) {
    auto home = is_home_edition(host);
    if (!home) return fail(home.error());
    const std::filesystem::path path = host.baseline_path();
    auto locked = lock_and_load(host, path);
    if (!locked) return fail(locked.error());
    cm::StreamlineBaselineStore& store = locked->store;

    // skipped starts as the number of repeated selections and grows with each selection that needs
    // no change or cannot be read.
    auto [selected, skipped] = unique_sorted(tweaks);
    const std::uint64_t now = host.unix_now();
    std::uint32_t skipped_home = 0;
    std::uint32_t failed = 0;
    std::uint32_t elevated_unverified = 0;
    std::set<Id> new_records;
    std::vector<Id> elevated;
    std::vector<Id> in_process;
    std::vector<Id> applied;
    std::vector<std::string> messages;

    for (Id id : selected) {
        const cm::StreamlineTweakInfo info = cm::tweak_info(id);
        // Pro-only tweaks on Home are counted separately and left untouched, with no record.
        if (*home && info.requires_pro) {
            ++skipped_home;
            continue;
        }
        TweakRead read = read_tweak_state(host, id);
        if (auto* error = std::get_if<Error>(&read)) {
            ++skipped;
            messages.push_back(std::string(info.title) + ": " + error->text);
            continue;
        }
        if (std::holds_alternative<TweakNotPresent>(read)) {
            ++skipped;
            continue;
        }
        const Value current = std::get<Value>(read);
        // A service start type outside 2 to 4 is skipped with a message, before any record is made
        // for it.
        if (const auto* start = std::get_if<Value::ServiceStartType>(&current.value);
            start && (start->value < 2 || start->value > 4)) {
            ++skipped;
            messages.push_back(std::string(info.title) + ": Windows reported service start type " +
                               std::to_string(start->value) + ", which the helper cannot restore.");
            continue;
        }
        // Tweaks already at target are skipped, so a repeated apply adds neither records nor work.
        if (is_at_target(id, current)) {
            ++skipped;
            continue;
        }
        // The first original is the one worth keeping: a record from an earlier run stays as it is.
        if (!store.records.count(id)) {
            store.records[id] = cm::StreamlineBaselineRecord{id, now, current,
                                                             describe_tweak_value(tweak_target_value(id)),
                                                             describe_tweak_value(current)};
            new_records.insert(id);
        }
        (info.requires_admin ? elevated : in_process).push_back(id);
    }

    // Nothing to change is returned as a success text. No restore point is made and the store is
    // not written.
    if (elevated.empty() && in_process.empty()) {
        std::vector<std::string> lines{"No actionable tweaks. Skipped " + std::to_string(skipped) +
                                       " duplicate, already streamlined, missing, or unreadable selections. Skipped " +
                                       std::to_string(skipped_home) + " on Windows 11 Home."};
        lines.insert(lines.end(), messages.begin(), messages.end());
        return join_lines(lines);
    }

    // Only a failure to reach the helper aborts here. A helper answer that is not ok becomes a
    // warning line, and the run goes on.
    if (create_restore_point) {
        auto response = host.run_admin_command(
            cm::AdminCommand(cm::AdminCommand::CreateSystemRestorePoint{kRestorePointDescription}));
        if (!response) return fail(response.error());
        messages.push_back(response->ok ? response->message : "Restore point warning: " + response->message);
    }

    // Write-ahead: the values about to be replaced are on disk before anything changes.
    if (!new_records.empty()) {
        // A failed save stops the run before any tweak is touched.
        if (auto error = cm::save_baseline_store(path, store, host.files())) return fail(*error);
    }

    if (!elevated.empty()) {
        auto response = host.run_admin_command(cm::AdminCommand(cm::AdminCommand::StreamlineApplyBatch{elevated}));
        // A declined approval removes only this run's new records and saves that state, so a later
        // run records the same originals again; older records stay as they were.
        if (!response && response.error() == kApprovalDeclinedText) {
            for (Id id : new_records) store.records.erase(id);
            if (!new_records.empty()) {
                if (auto error = cm::save_baseline_store(path, store, host.files())) return fail(*error);
            }
            messages.push_back(kApprovalDeclinedText);
            return fail(join_lines(messages));
        }
        // Even when the request itself failed, each elevated tweak is still re-read below.
        const bool helper_answered = response.ok();
        messages.push_back(response ? response->message : response.error());
        for (Id id : elevated) {
            // An elevated tweak counts as applied only once a fresh read shows a value accepted as
            // target. A read error counts as failed.
            TweakRead read = read_tweak_state(host, id);
            if (auto* error = std::get_if<Error>(&read)) {
                ++failed;
                messages.push_back("Could not verify " + title_of(id) + ": " + error->text);
            } else if (const auto* value = std::get_if<Value>(&read); value && is_at_target(id, *value)) {
                applied.push_back(id);
            } else {
                ++elevated_unverified;
                // Without an answer the change may still be under way: the record stays so that the
                // original is not lost.
                if (helper_answered && new_records.count(id)) store.records.erase(id);
            }
        }
    }

    for (Id id : in_process) {
        // A failed in-process write drops its new record at once, since nothing changed for that
        // tweak.
        if (Status written = apply_user_tweak(host, id, tweak_target_value(id))) {
            applied.push_back(id);
        } else {
            ++failed;
            messages.push_back(title_of(id) + ": " + written.error());
            if (new_records.count(id)) store.records.erase(id);
        }
    }

    // A second save, made only when this run added records, stores any records removed above.
    if (!new_records.empty()) {
        if (auto error = cm::save_baseline_store(path, store, host.files())) return fail(*error);
    }

    std::vector<std::string> lines{"Applied " + std::to_string(applied.size()) + ". Skipped " +
                                   std::to_string(skipped) + ". Skipped " + std::to_string(skipped_home) +
                                   " on Windows 11 Home. Failed or unverified " + std::to_string(failed) +
                                   ". Elevated tweaks without a verified change: " +
                                   std::to_string(elevated_unverified) + "."};
    lines.insert(lines.end(), messages.begin(), messages.end());
    // Only applied tweaks are considered, and a restart note takes precedence over a sign-out
    // note.
    const bool restart = std::any_of(applied.begin(), applied.end(), [](Id id) { return cm::tweak_info(id).requires_restart; });
    const bool sign_out =
        std::any_of(applied.begin(), applied.end(), [](Id id) { return cm::tweak_info(id).requires_sign_out; });
    if (restart) {
        lines.push_back("Restart Windows to complete some changes.");
    } else if (sign_out) {
        lines.push_back("Sign out and back in to complete some changes.");
    }
    return join_lines(lines);
}

// ---- Revert -------------------------------------------------------------------------------------

Result<std::string> revert_streamline(StreamlineHost& host, const std::vector<Id>& tweaks) {
    const std::filesystem::path path = host.baseline_path();
    auto locked = lock_and_load(host, path);
    if (!locked) return fail(locked.error());
    cm::StreamlineBaselineStore& store = locked->store;

    // Revert does not check the edition. A tweak is reverted only if a record exists for it, and
    // the recorded original is the value to write back.
    auto [selected, skipped] = unique_sorted(tweaks);
    std::uint32_t restored = 0;
    std::uint32_t unconfirmed = 0;
    std::vector<cm::StreamlineRevertItem> elevated;
    std::vector<cm::StreamlineRevertItem> in_process;
    std::vector<std::string> messages;

    for (Id id : selected) {
        auto found = store.records.find(id);
        if (found == store.records.end()) {
            ++skipped;
            continue;
        }
        cm::StreamlineRevertItem item{id, found->second.original};
        (cm::tweak_info(id).requires_admin ? elevated : in_process).push_back(std::move(item));
    }

    if (!elevated.empty()) {
        auto response = host.run_admin_command(cm::AdminCommand(cm::AdminCommand::StreamlineRevertBatch{elevated}));
        // A declined approval returns before anything is saved, so all records stay as they were.
        if (!response && response.error() == kApprovalDeclinedText) return fail(kApprovalDeclinedText);
        messages.push_back(response ? response->message : response.error());
        for (const cm::StreamlineRevertItem& item : elevated) {
            TweakRead read = read_tweak_state(host, item.tweak_id);
            if (auto* error = std::get_if<Error>(&read)) {
                ++unconfirmed;
                messages.push_back("Could not verify " + title_of(item.tweak_id) + ": " + error->text);
            } else if (const auto* value = std::get_if<Value>(&read); value && *value == item.original) {
                store.records.erase(item.tweak_id);
                ++restored;
            } else {
                ++unconfirmed;
            }
        }
    }

    for (const cm::StreamlineRevertItem& item : in_process) {
        // The in-process path writes the original directly, whether that is a DWORD or an absent
        // value, and drops the record only on success.
        if (Status written = apply_user_tweak(host, item.tweak_id, item.original)) {
            store.records.erase(item.tweak_id);
            ++restored;
        } else {
            ++unconfirmed;
            messages.push_back(title_of(item.tweak_id) + ": " + written.error());
        }
    }

    // The store is saved only when a record was removed. Unconfirmed reverts keep their records
    // for another try.
    if (restored != 0) {
        if (auto error = cm::save_baseline_store(path, store, host.files())) return fail(*error);
    }

    std::vector<std::string> lines{"Restored " + std::to_string(restored) + " baselines. Skipped " +
                                   std::to_string(skipped) +
                                   " duplicate selections or tweaks without a baseline. Could not confirm " +
                                   std::to_string(unconfirmed) + " reverts."};
    lines.insert(lines.end(), messages.begin(), messages.end());
    return join_lines(lines);
}

// ---- Undo export --------------------------------------------------------------------------------

Result<std::string> export_streamline_undo(StreamlineHost& host) {
    // The strict reader: a damaged store must not come out as an export that restores nothing.
    auto loaded = cm::load_baseline_store(host.baseline_path(), host.files());
    if (auto* error = std::get_if<std::string>(&loaded)) return fail(*error);
    const cm::StreamlineBaselineRecords records = std::move(std::get<cm::StreamlineBaselineStore>(loaded).records);
    // When the records restore nothing, an info text is returned as success and no dialog opens.
    if (!cm::streamline_undo_restores_something(records)) return std::string(cm::streamline_undo_nothing_to_export);

    // The dialog runs on a thread of its own with its own COM apartment; the worker waits for it.
    std::optional<SaveDialogOutcome> outcome;
    try {
        // The lambda captures outcome by reference, which is safe because join completes before
        // outcome is read. Any exception inside the dialog leaves outcome empty, and that is
        // reported below as the dialog having stopped.
        std::thread dialog([&] {
            try {
                outcome.emplace(host.save_undo_dialog());
            } catch (...) {
                outcome.reset();
            }
        });
        dialog.join();
    } catch (const std::system_error& error) {
        return fail(std::string("Could not start the registry export dialog: ") + error.what());
    }
    if (!outcome) return fail(kUndoDialogStoppedText);
    // A dialog error is returned as a failure, while an empty choice means the user cancelled and
    // is a success text.
    if (!*outcome) return fail(outcome->error());
    if (!outcome->value()) return std::string("Export cancelled.");
    const std::string chosen = *outcome->value();

    // Written beside the chosen file and moved over it, so a failed write never leaves the user's
    // file half-written.
    const std::filesystem::path target(std::u8string(chosen.begin(), chosen.end()));
    // The temp name is the target with .tmp appended, so undo.reg uses undo.reg.tmp.
    std::filesystem::path temp = target;
    temp += ".tmp";
    const std::string bytes = cm::encode_reg_file(cm::build_streamline_undo_reg(records));
    if (auto error = cm::replace_with_flushed_temp(target, temp, bytes, host.files())) {
        (void)host.files().remove_file(temp);
        // The temp file is removed on failure, and the result of that removal is ignored.
        return fail("Writing " + chosen + ": " + error->text());
    }
    return "Exported undo registry file to " + chosen;
}

}  // namespace win_api
