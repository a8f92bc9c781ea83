/*
 * Keeps the disk cleanup view's state consistent through scanning, selecting and recycling.
 * start_disk_scan spawns a job, and poll_disk_scan drains it on each tick until a final event
 * replaces the result or reports a failure. Selections are stored as scan_path_key strings, so one
 * file spelled differently by the two result lists gets a single entry. apply_recycle_result then
 * removes the moved files from the selection and from both lists. cleanup_path_key gives the form
 * shown to the user and written back into the path box.
 */
#include "zel_app/disk_cleanup_state.h"

#include <algorithm>

#include "core_model/shared_rules.h"
#include "core_model/text.h"
#include "core_model/winpath.h"

namespace zel_app {

// For a verbatim UNC path, display_path gives "UNC\srv\share\x". Dropping its first four
// characters and adding two backslashes yields "\\srv\share\x". The std::min keeps substr in range
// for shorter strings.
std::string cleanup_path_key(std::string_view path) {
    auto prefix = core_model::win_path_prefix(path);
    if (prefix && prefix->kind == core_model::WinPrefixKind::VerbatimUnc) {
        std::string shown = core_model::display_path(path);  // "UNC\srv\share\..."
        return "\\\\" + shown.substr(std::min<std::size_t>(4, shown.size()));
    }
    if (prefix && prefix->kind == core_model::WinPrefixKind::Verbatim) {
        // Other verbatim paths keep their prefix and pass through UTF-16 and back with the lossy
        // converter, instead of going through display_path.
        return core_model::utf16_to_utf8_lossy(core_model::wtf8_to_utf16(path));
    }
    return core_model::display_path(path);
}

// The key is lowered here but the filter is not, so callers must pass an already-lowered filter.
// An empty filter matches every path.
bool scan_path_matches(std::string_view path, std::string_view filter) {
    if (filter.empty()) return true;
    return core_model::to_lower(cleanup_path_key(path)).find(filter) != std::string::npos;
}

// Each component adds its kind as one digit, then its text, then a NUL terminator. A prefix also
// adds its prefix kind digit and its first part, lowered only for drive kinds, then '\x01' and its
// second part. Apart from drive letters the text keeps its case, so "C:\A" and "c:\A" share a key
// but "C:\a" does not.
std::string scan_path_key(std::string_view path) {
    std::string key;
    for (const auto& component : core_model::win_path_components(path)) {
        key += static_cast<char>('0' + static_cast<int>(component.kind));
        if (component.kind == core_model::WinComponentKind::Prefix) {
            auto prefix = core_model::win_path_prefix(path);
            // This relies on win_path_prefix finding a prefix whenever a Prefix component exists,
            // since the optional is read without a check.
            key += static_cast<char>('0' + static_cast<int>(prefix->kind));
            bool disk = prefix->kind == core_model::WinPrefixKind::Disk ||
                        prefix->kind == core_model::WinPrefixKind::VerbatimDisk;
            key += disk ? core_model::ascii_lower(prefix->first) : std::string(prefix->first);
            key += '\x01';
            key += prefix->second;
        } else if (component.kind != core_model::WinComponentKind::RootDir) {
            key += component.text;  // a root is one separator however it was written
        }
        key += '\0';
    }
    return key;
}

bool scan_path_selected(const DiskCleanupState& state, std::string_view path) {
    return state.selection.contains(scan_path_key(path));
}

// Files that can't be recycled never match, so they can never be selected. Exact equality is tried
// before the Windows-aware comparison.
bool paths_equal(std::string_view path, const win_api::ScannedFile& file) {
    if (!file.can_recycle) return false;
    return file.path == path || core_model::win_paths_equal(file.path, path);
}

// Ignored while a cleanup or dialog is active. An explicit target overrides the trimmed path box
// text. A relative path only sets an error status, and any scan already running continues.
void start_disk_scan(DiskCleanupState& state, std::optional<std::string> target, const DiskScanSpawner& spawn) {
    if (state.cleanup_running || state.dialog_open) return;
    std::string path = target ? std::move(*target) : std::string(core_model::trim(state.path_text));
    if (!core_model::win_path_is_absolute(path)) {
        state.status = DiskStatus{"Enter an absolute drive or folder path.", true};
        return;
    }
    // The old worker is told to stop before its job is replaced below.
    if (state.running) state.running->job.cancel->store(true);
    // The path box is rewritten in display form.
    state.path_text = cleanup_path_key(path);
    state.review_open = false;
    state.status = DiskStatus{};
    win_api::DiskScanJob job = spawn(path);
    // Replacing the old job drops its receiving end, so nothing its worker still sends arrives.
    state.running = RunningScan{std::move(job), std::move(path), {}, 0, 0, 0};
}

// Drains every queued event in one call. Progress only updates the counters. A Finished or Failed
// event ends the scan and returns at once. An empty queue on a finished channel means the worker
// ended without a final event.
void poll_disk_scan(DiskCleanupState& state) {
    if (!state.running) return;
    while (true) {
        auto event = state.running->job.events.try_recv();
        if (!event) {
            if (state.running->job.events.is_finished()) {
                state.running.reset();
                state.status = DiskStatus{"The disk scan worker stopped unexpectedly.", true};
            }
            return;
        }
        if (auto* progress = std::get_if<win_api::DiskScanEvent::Progress>(&event->value)) {
            state.running->current_folder = std::move(progress->current_path);
            state.running->files_scanned = progress->files_scanned;
            state.running->logical_bytes = progress->logical_bytes;
            state.running->skipped_entries = progress->skipped_entries;
            continue;
        }
        // Reset before branching, so both Finished and Failed end the scan and drop its job.
        state.running.reset();
        if (auto* finished = std::get_if<win_api::DiskScanEvent::Finished>(&event->value)) {
            state.path_text = cleanup_path_key(finished->result.root);
            // A new result starts with no selection, no open review and no last report, and shows
            // one page of rows.
            state.result = std::move(finished->result);
            state.selection.clear();
            state.review_open = false;
            state.last_report.reset();
            state.visible_rows = kScanRowsStep;
        } else {
            // Any event that is neither Progress nor Finished is read as Failed. The previous
            // result stays in place.
            state.status = DiskStatus{std::get<win_api::DiskScanEvent::Failed>(event->value).message, true};
        }
        return;
    }
}

// Ignored while scanning, reviewing or cleaning, or when there is no result. The largest files are
// searched first, then the temporary files.
void toggle_scan_selection(DiskCleanupState& state, std::string_view path) {
    if (state.running || state.review_open || state.cleanup_running || !state.result) return;
    auto matches = [&](const win_api::ScannedFile& file) { return paths_equal(path, file); };
    const auto& result = *state.result;
    auto found = std::find_if(result.largest_files.begin(), result.largest_files.end(), matches);
    if (found == result.largest_files.end()) {
        found = std::find_if(result.temporary_files.begin(), result.temporary_files.end(), matches);
        if (found == result.temporary_files.end()) return;
    }
    // The key comes from the scan's own spelling of the path, not from the path that was passed
    // in.
    std::string key = scan_path_key(found->path);
    // erase returns 0 when the key was absent, so a single call either deselects or selects.
    if (!state.selection.erase(key)) state.selection.insert(std::move(key));
}

// Walks the largest files and then the temporary files. It skips files that can't be recycled,
// files that aren't selected, and keys already kept. A file listed twice yields one row, in order
// of first appearance.
std::vector<win_api::ScannedFile> collect_selected_scan_rows(const DiskCleanupState& state) {
    std::vector<win_api::ScannedFile> rows;
    if (!state.result || state.selection.empty()) return rows;
    std::set<std::string> kept;
    auto walk = [&](const std::vector<win_api::ScannedFile>& files) {
        for (const auto& file : files) {
            if (!file.can_recycle) continue;
            std::string key = scan_path_key(file.path);
            if (!state.selection.contains(key) || !kept.insert(key).second) continue;
            rows.push_back(file);
        }
    };
    walk(state.result->largest_files);
    walk(state.result->temporary_files);
    return rows;
}

// Only the paths the report lists as moved leave the selection and both lists, so files that
// failed to move stay selected. The review closes and the cleanup ends in every case.
void apply_recycle_result(DiskCleanupState& state, win_api::RecycleReport report) {
    std::set<std::string> moved;
    for (const auto& path : report.moved) moved.insert(scan_path_key(path));
    for (const auto& key : moved) state.selection.erase(key);
    if (state.result) {
        auto gone = [&](const win_api::ScannedFile& file) { return moved.contains(scan_path_key(file.path)); };
        std::erase_if(state.result->largest_files, gone);
        std::erase_if(state.result->temporary_files, gone);
    }
    state.last_report = std::move(report);
    state.review_open = false;
    state.cleanup_running = false;
}

}  // namespace zel_app
