// The disk usage view's messages: its own guards and status line, never the window's busy flag.
#include <limits>

#include "update_handlers.h"
#include "zel_app/jobs.h"

namespace zel_app::handlers {

namespace {

// The closure holds a copy of the backend handle rather than a reference to app.
DiskScanSpawner spawner(const App& app) {
    BackendHandle backend = app.backend_handle;
    return [backend](std::string_view root) { return backend->spawn_disk_scan(root); };
}

}  // namespace

ui::Task on(App& app, const Message::ScanPathChanged& m) {
    // Stored untrimmed; start_disk_scan trims it.
    app.disk_scan.path_text = m.text;
    return {};
}

ui::Task on(App& app, const Message::ChooseScanFolder&) {
    if (app.disk_scan.cleanup_running || app.disk_scan.dialog_open) return {};
    // Blocks a second dialog, new scans and exports until ScanFolderChosen clears the flag.
    app.disk_scan.dialog_open = true;
    return job_choose_scan_folder(app.backend_handle);
}

ui::Task on(App& app, const Message::ScanFolderChosen& m) {
    app.disk_scan.dialog_open = false;
    // An error becomes an error status. An empty answer means no folder was chosen and changes
    // nothing.
    if (!m.answer) {
        app.disk_scan.status = DiskStatus{m.answer.error(), true};
        return {};
    }
    if (m.answer.value()) start_disk_scan(app.disk_scan, *m.answer.value(), spawner(app));
    return {};
}

ui::Task on(App& app, const Message::StartDiskScan& m) {
    start_disk_scan(app.disk_scan, m.path, spawner(app));
    return {};
}

ui::Task on(App& app, const Message::CancelDiskScan&) {
    // Only raises the cancel flag. The scan ends when poll_disk_scan sees the worker's final event
    // or its stopped channel.
    if (app.disk_scan.running) app.disk_scan.running->job.cancel->store(true);
    return {};
}

ui::Task on(App& app, const Message::DiskScanTick&) {
    poll_disk_scan(app.disk_scan);
    return {};
}

ui::Task on(App& app, const Message::ScanViewSelected& m) {
    // Changing the view or the filter goes back to one page of rows.
    app.disk_scan.view = static_cast<ScanResultView>(m.view);
    app.disk_scan.visible_rows = kScanRowsStep;
    return {};
}

ui::Task on(App& app, const Message::ScanFilterChanged& m) {
    app.disk_scan.filter_text = m.text;
    app.disk_scan.visible_rows = kScanRowsStep;
    return {};
}

ui::Task on(App& app, const Message::ShowMoreScanRows&) {
    auto& rows = app.disk_scan.visible_rows;
    // Saturating add. For example, rows = max - 1 becomes max instead of wrapping to a small
    // number.
    rows = rows > std::numeric_limits<std::uint64_t>::max() - kScanRowsStep ? std::numeric_limits<std::uint64_t>::max()
                                                                            : rows + kScanRowsStep;
    return {};
}

ui::Task on(App& app, const Message::ToggleScanSelection& m) {
    toggle_scan_selection(app.disk_scan, m.path);
    return {};
}

ui::Task on(App& app, const Message::ClearScanSelection&) {
    if (app.disk_scan.cleanup_running) return {};
    app.disk_scan.selection.clear();
    app.disk_scan.review_open = false;
    return {};
}

ui::Task on(App& app, const Message::ReviewCleanup&) {
    auto& d = app.disk_scan;
    // The review opens only with a non-empty selection and no scan or cleanup under way.
    if (d.running || d.review_open || d.cleanup_running || d.selection.empty()) return {};
    d.review_open = true;
    return {};
}

ui::Task on(App& app, const Message::CancelCleanup&) {
    // Once the cleanup is running, the review can't be closed from here.
    if (!app.disk_scan.cleanup_running) app.disk_scan.review_open = false;
    return {};
}

ui::Task on(App& app, const Message::ConfirmCleanup&) {
    auto& d = app.disk_scan;
    if (!d.review_open || d.cleanup_running || d.dialog_open || d.running || !d.result) return {};
    auto rows = collect_selected_scan_rows(d);
    // A selection whose files are no longer in the result, or can't be recycled, gives no rows and
    // starts nothing.
    if (rows.empty()) return {};
    // Set before the job is returned, so the guards above block a second confirmation.
    d.cleanup_running = true;
    d.last_report.reset();
    d.status = DiskStatus{};
    return job_recycle_files(app.backend_handle, d.result->root, std::move(rows));
}

ui::Task on(App& app, const Message::CleanupFinished& m) {
    auto& d = app.disk_scan;
    if (m.result) {
        apply_recycle_result(d, m.result.value());
    } else {
        d.review_open = false;
        d.cleanup_running = false;
        d.status = DiskStatus{m.result.error(), true};
    }
    // After either outcome the storage cleanup tab is reloaded, with its in-flight entry erased
    // first.
    LoadKey key{LoadKind::OverviewTab, tab_byte(OverviewTab::StorageCleanup)};
    app.loads_in_flight.erase(key);
    return request_section_data(app, key.kind, key.tab, false);
}

ui::Task on(App& app, const Message::ExportScanReport&) {
    auto& d = app.disk_scan;
    if (d.cleanup_running || d.dialog_open || !d.result) return {};
    d.dialog_open = true;
    return job_export_disk_report(app.backend_handle, *d.result);
}

ui::Task on(App& app, const Message::ScanExportFinished& m) {
    auto& d = app.disk_scan;
    d.dialog_open = false;
    // An error answer sets an error status, and an empty answer means the save dialog was
    // cancelled. A path is shown in display form.
    if (!m.answer) d.status = DiskStatus{m.answer.error(), true};
    else if (!m.answer.value()) d.status = DiskStatus{"Export cancelled.", false};
    else d.status = DiskStatus{"Report saved to " + cleanup_path_key(*m.answer.value()), false};
    return {};
}

ui::Task on(App& app, const Message::RevealScanEntry& m) { return job_reveal_in_explorer(app.backend_handle, m.path); }
ui::Task on(App& app, const Message::CopyScanEntryPath& m) { return job_copy_path(app.backend_handle, m.path); }
ui::Task on(App& app, const Message::OpenRecycleBin&) { return job_open_recycle_bin(app.backend_handle); }

ui::Task on(App& app, const Message::DiskActionFinished& m) {
    // A success with no message leaves the status unchanged.
    if (!m.result) app.disk_scan.status = DiskStatus{m.result.error(), true};
    else if (m.result.value()) app.disk_scan.status = DiskStatus{*m.result.value(), false};
    return {};
}

}  // namespace zel_app::handlers
