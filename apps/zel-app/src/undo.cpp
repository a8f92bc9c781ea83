/*
 * Records setting changes in the undo journal and reverts the newest entry. parse_undo_entry turns
 * a journal entry into a typed UndoAction based on its setting id. restore reads the live Windows
 * value, classifies it with restore_step against the recorded previous and new values, and writes
 * the previous value back only when the live value still equals the new one. undo_change and
 * dismiss_latest_undo both reload the journal first and act only when its last entry equals the
 * one the user was shown; then they pop it.
 */
#include <algorithm>

#include "core_model/text.h"
#include "zel_app/backend_ops.h"

namespace zel_app {

namespace {

// Only the exact strings On and Off parse; any other spelling or case gives nullopt, which makes
// the entry impossible to undo.
std::optional<bool> on_off_value(std::string_view text) {
    if (text == "On") return true;
    if (text == "Off") return false;
    return std::nullopt;
}

// The one rule of every undo: already back is fine, a third value means someone else changed it.
enum class Restore { Nothing, Write, Differs };

// Previous is checked first, so an entry whose previous and next are equal always yields Nothing.
// Example: recorded GUID A to GUID B. A live B gives Write, a live A gives Nothing, and a live C
// gives Differs.
template <class T, class Eq>
Restore restore_step(const T& current, const T& previous, const T& next, Eq equal) {
    if (equal(current, previous)) return Restore::Nothing;
    if (!equal(current, next)) return Restore::Differs;
    return Restore::Write;
}

constexpr const char* kDiffers = "The current Windows setting differs from the recorded change.";

// Returns the section whose page shows the restored setting. Personalization is read last with
// std::get, so every other alternative must be matched above it.
Result<Section> restore(Backend& backend, const UndoAction& action) {
    auto same = [](bool a, bool b) { return a == b; };
    if (const auto* privacy = std::get_if<UndoAction::Privacy>(&action.value)) {
        auto current = privacy_capability_state(backend, privacy->capability_key);
        if (!current) return win_api::fail(current.error());
        auto step = restore_step(current.value(), privacy->previous, privacy->next, same);
        if (step == Restore::Differs) return win_api::fail(kDiffers);
        if (step == Restore::Write) {
            auto written = backend.bridge_set_capability_access(privacy->capability_key, privacy->previous);
            if (!written) return win_api::fail(written.error());
        }
        return Section::Privacy;
    }
    if (const auto* plan = std::get_if<UndoAction::PowerPlan>(&action.value)) {
        auto active = active_power_plan(backend);
        if (!active) return win_api::fail(active.error());
        // Power plan GUIDs compare ignoring ASCII case, so a live GUID that differs only in letter
        // case counts as equal.
        auto step = restore_step<std::string>(active.value().guid, plan->previous_guid, plan->next_guid,
                                              [](const std::string& a, const std::string& b) {
                                                  return core_model::eq_ignore_ascii_case(a, b);
                                              });
        if (step == Restore::Differs) return win_api::fail(kDiffers);
        if (step == Restore::Write) {
            auto written = backend.bridge_set_active_power_plan(plan->previous_guid);
            if (!written) return win_api::fail(written.error());
        }
        return Section::Power;
    }
    if (const auto* startup = std::get_if<UndoAction::Startup>(&action.value)) {
        auto entries = backend.bridge_list_startup_entries();
        if (!entries) return win_api::fail(entries.error());
        auto found = std::find_if(entries.value().begin(), entries.value().end(),
                                  [&](const auto& entry) { return entry.id == startup->entry_id; });
        // A startup entry that no longer exists cannot be compared, so the undo fails here instead
        // of treating it as already restored.
        if (found == entries.value().end()) return win_api::fail("The startup entry is no longer available.");
        auto step = restore_step(found->enabled, startup->previous, startup->next, same);
        if (step == Restore::Differs) return win_api::fail(kDiffers);
        if (step == Restore::Write) {
            auto written = backend.bridge_change_startup_entry(
                startup->entry_id, startup->previous ? win_api::StartupChange::Enable : win_api::StartupChange::Disable);
            if (!written) return win_api::fail(written.error());
        }
        return Section::Apps;
    }
    const auto& toggle = std::get<UndoAction::Personalization>(action.value);
    auto settings = backend.bridge_read_personalization();
    if (!settings) return win_api::fail(settings.error());
    auto step = restore_step(personalize_toggle_value(toggle.toggle, settings.value()), toggle.previous, toggle.next, same);
    if (step == Restore::Differs) return win_api::fail(kDiffers);
    if (step == Restore::Write) {
        auto written = backend.bridge_write_personalization(personalize_toggle_write(toggle.toggle, toggle.previous));
        if (!written) return win_api::fail(written.error());
    }
    return Section::Personalize;
}

// The journal as it stands, when its newest entry is still the one the user saw.
std::optional<std::vector<core_model::UndoEntry>> journal_if_newest(Backend& backend, const core_model::UndoEntry& shown) {
    // Reloading from disk means a change recorded after the list was drawn makes the newest entry
    // differ from shown, so the wrong change is never undone.
    auto entries = core_model::load_undo_journal(backend.undo_history_path(), backend.file_system());
    if (entries.empty() || !(entries.back() == shown)) return std::nullopt;
    return entries;
}

}  // namespace

std::optional<UndoAction> parse_undo_entry(const core_model::UndoEntry& entry) {
    const std::string& id = entry.setting_id;
    // Power plan entries hold GUIDs rather than On and Off, so they are matched before the On/Off
    // parse that would reject them.
    if (id == "power.active") return UndoAction{UndoAction::PowerPlan{entry.previous_value, entry.new_value}};
    auto previous = on_off_value(entry.previous_value);
    auto next = on_off_value(entry.new_value);
    if (!previous || !next) return std::nullopt;
    // The 12-character prefix is stripped, and the rest must equal some toggle's
    // personalize_toggle_name; an unmatched name gives nullopt.
    if (id.size() >= 12 && id.starts_with("personalize.")) {
        std::string_view name = std::string_view(id).substr(12);
        for (auto toggle : kAllPersonalizeToggles)
            if (personalize_toggle_name(toggle) == name)
                return UndoAction{UndoAction::Personalization{toggle, *previous, *next}};
        return std::nullopt;
    }
    // Both remaining prefixes are 8 characters long; whatever follows becomes the capability key
    // or the startup entry id.
    if (id.size() < 8) return std::nullopt;
    if (id.starts_with("privacy.")) return UndoAction{UndoAction::Privacy{id.substr(8), *previous, *next}};
    if (id.starts_with("startup.")) return UndoAction{UndoAction::Startup{id.substr(8), *previous, *next}};
    return std::nullopt;
}

// The new entry is stamped with the wall clock in Unix seconds and appended to the freshly loaded
// journal. A save error does not fail the change: the status text comes back with ". History could
// not be saved ·" and the error appended.
ChangeOutcome record_history(Backend& backend, std::string setting_id, std::string description,
                             std::string previous_value, std::string new_value, std::string status_text) {
    auto path = backend.undo_history_path();
    core_model::UndoEntry entry{unix_seconds(backend.clock().wall_now()), std::move(setting_id), std::move(description),
                                std::move(previous_value), std::move(new_value)};
    auto entries = core_model::load_undo_journal(path, backend.file_system());
    auto error = core_model::append_undo_entry(entries, path, std::move(entry), backend.file_system());
    if (error) return ChangeOutcome::Message{status_text + ". History could not be saved · " + *error};
    return ChangeOutcome::Message{std::move(status_text)};
}

ChangeAnswer undo_change(Backend& backend, const core_model::UndoEntry& shown) {
    auto entries = journal_if_newest(backend, shown);
    if (!entries) return win_api::fail(kHistoryChanged);
    auto action = parse_undo_entry(entries->back());
    if (!action) return win_api::fail("This entry cannot be undone.");
    auto section = restore(backend, *action);
    if (!section) return win_api::fail(section.error());
    // The entry is popped only after the restore succeeded. A pop error travels inside Undone
    // instead of failing the answer, because the setting is already restored.
    auto popped = core_model::pop_undo_entry(*entries, backend.undo_history_path(), backend.file_system());
    return ChangeOutcome(ChangeOutcome::Undone{popped.error, section.value()});
}

ChangeAnswer dismiss_latest_undo(Backend& backend, const core_model::UndoEntry& shown) {
    auto entries = journal_if_newest(backend, shown);
    if (!entries) return win_api::fail(kHistoryChanged);
    auto popped = core_model::pop_undo_entry(*entries, backend.undo_history_path(), backend.file_system());
    // Here popping is the whole action, so its error fails the answer.
    if (popped.error) return win_api::fail(*popped.error);
    return ChangeOutcome(ChangeOutcome::Message{"History entry dismissed"});
}

}  // namespace zel_app
