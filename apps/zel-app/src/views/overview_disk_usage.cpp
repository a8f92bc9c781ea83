// The disk usage and safe cleanup view of Storage Cleanup: scan targets, progress, the result lists
// with their selection, the review before recycling and the report of a recycling run. Drive types
// and the user's temporary folder come with the page data; the view asks Windows for nothing.
#include <algorithm>
#include <atomic>
#include <functional>

#include "core_model/shared_rules.h"
#include "core_model/text.h"
#include "core_model/winpath.h"
#include "overview_parts.h"
#include "zel_app/kit/buttons.h"
#include "zel_app/kit/cards.h"
#include "zel_app/kit/constructors.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/panels.h"
#include "zel_app/kit/rows.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/overview_page.h"
#include "zel_app/styles.h"

namespace zel_app {

using ui::Alignment;
using ui::Element;
using ui::Length;

namespace {

using core_model::format_bytes;

// No scan target, path edit, Up, Open or export while a cleanup runs or a dialog is open.
bool actions_allowed(const DiskCleanupState& d) { return !d.cleanup_running && !d.dialog_open; }

// Attaches `message` only when `enabled`; a none result leaves the button with no message.
std::optional<Message> when(bool enabled, Message message) {
    if (!enabled) return std::nullopt;
    return message;
}

// Drive targets come from the Overview section's drives, skipping removable ones, and User Temp
// comes from the Storage Cleanup tab's summary. Until those pages are loaded, no drive buttons
// appear and User Temp has no message.
Element scan_card(const App& app) {
    const DiskCleanupState& d = app.disk_scan;
    const bool allowed = actions_allowed(d);
    ui::Row targets = ui::Row().spacing(8);
    // page_data_for gives a pointer that is null while that page's data is not loaded, so the loop
    // is skipped then.
    if (const PageSnapshot* specs = page_data_for(app, section_key(Section::Overview)))
        for (const auto& drive : specs->drives)
            if (!drive.removable)
                targets.push(action_button(drive.root, when(allowed, Message(Message::ScanPathChanged{drive.root}))));
    std::optional<Message> temp;
    // The User Temp button needs a loaded storage summary and a non-empty temp folder; its path
    // goes through cleanup_path_key like the other scan paths.
    if (const PageSnapshot* storage = page_data_for(app, {LoadKind::OverviewTab, tab_byte(OverviewTab::StorageCleanup)});
        storage && storage->storage_summary && !storage->storage_summary->user_temp_folder.empty())
        temp = when(allowed, Message(Message::ScanPathChanged{cleanup_path_key(storage->storage_summary->user_temp_folder)}));
    targets.push(action_button("User Temp", std::move(temp)));
    targets.push(action_button("Choose folder…", when(allowed, Message(Message::ChooseScanFolder{}))));

    // A blank or all-space path cannot be scanned, so Scan and Enter stay inert for it.
    const bool can_scan = allowed && !core_model::trim(d.path_text).empty();
    // Read-only while actions wait; Enter scans only when "Scan" could.
    std::function<ui::AnyMessage(std::string)> edit;
    if (allowed) edit = text_message<Message::ScanPathChanged>();
    ui::AnyMessage submit;
    if (!d.running && can_scan) submit = ui::AnyMessage(Message(Message::StartDiskScan{}));
    Element path = ui::text_input("Drive or folder path, e.g. C:\\", d.path_text)
                       .padding(8)
                       .on_input(std::move(edit))
                       .on_submit(std::move(submit));
    Element scan;
    // Three states: idle shows Scan; a running scan whose cancel flag is already set shows
    // "Cancelling…" with no message, so cancel is not sent twice; otherwise the button sends
    // CancelDiskScan.
    if (!d.running) scan = action_button("Scan", when(can_scan, Message(Message::StartDiskScan{})));
    else if (d.running->job.cancel && d.running->job.cancel->load()) scan = action_button("Cancelling…", std::nullopt);
    else scan = action_button("Cancel scan", Message(Message::CancelDiskScan{}));

    // Export needs a finished result and the same idle state as the other actions.
    std::optional<Message> export_report = when(allowed && d.result.has_value(), Message(Message::ExportScanReport{}));
    return card(ui::column(section_header("Disk usage & safe cleanup",
                                          "Scan any drive or folder for largest files, folder totals and old temporary "
                                          "files. Nothing is selected or deleted automatically; cleanup moves verified "
                                          "files to the Recycle Bin."),
                           std::move(targets), ui::row(std::move(path), std::move(scan)).spacing(8),
                           ui::row(action_button("Open Recycle Bin ↗", Message(Message::OpenRecycleBin{})),
                                   action_button("Export JSON", std::move(export_report)))
                               .spacing(8))
                    .spacing(12));
}

// Live counters of the running scan; the current folder panel appears only once a folder name is
// known.
Element progress_card(const RunningScan& scan) {
    ui::Column body = ui::Column().spacing(8);
    body.push(strong_text("Scanning " + cleanup_path_key(scan.root) + "…", 16));
    body.push(body_text(std::to_string(scan.files_scanned) + " files scanned · " + format_bytes(scan.logical_bytes) +
                        " · " + std::to_string(scan.skipped_entries) + " skipped"));
    if (!scan.current_folder.empty()) body.push(panel(ui::text(cleanup_path_key(scan.current_folder)).ellipsis()));
    return card(std::move(body));
}

// A run with any failure turns the callout to Warning and lists each failed path with its error;
// with none it is Success.
Element report_callout(const win_api::RecycleReport& report) {
    ui::Column body = ui::Column().spacing(6);
    body.push(ui::text(std::to_string(report.moved.size()) + " files · " + format_bytes(report.moved_bytes) +
                       " moved to the Recycle Bin."));
    if (!report.failed.empty()) {
        body.push(strong_text(std::to_string(report.failed.size()) + " files could not be moved", 16));
        for (const auto& failure : report.failed) body.push(ui::text(cleanup_path_key(failure.path) + " · " + failure.message));
    }
    return callout(report.failed.empty() ? Tone::Success : Tone::Warning, std::move(body));
}

// Selected scan rows resolved to file entries, with their byte total.
struct Selected {
    std::vector<win_api::ScannedFile> rows;
    std::uint64_t bytes = 0;
};

// Adds the bytes of each resolved row into a 64-bit total, the figure shown by the selection bar
// and the review card.
Selected selected_rows(const DiskCleanupState& d) {
    Selected s;
    s.rows = collect_selected_scan_rows(d);
    for (const auto& row : s.rows) s.bytes += row.bytes;
    return s;
}

// The count shown is the size of the selection set, while the byte total comes from the resolved
// rows. Review is offered only with no cleanup, no scan running and no review already open.
Element selection_bar(const DiskCleanupState& d, const Selected& selected) {
    return callout(Tone::Accent,
                   ui::WrappingRow(ui::elements(
                                       ui::text(std::to_string(d.selection.size()) + " selected · " +
                                                format_bytes(selected.bytes))
                                           .font(semibold_font()),
                                       action_button("Clear", when(!d.cleanup_running, Message(Message::ClearScanSelection{}))),
                                       action_button("Review & move to Recycle Bin",
                                                     when(!d.cleanup_running && !d.running && !d.review_open,
                                                          Message(Message::ReviewCleanup{})))))
                       .spacing(8)
                       .line_spacing(8));
}

// At most this many files are listed in the review. For example, 20 selected show 12 rows and "+ 8
// more files".
constexpr std::size_t kReviewRows = 12;

// Move is refused while a cleanup runs or a dialog is open. Cancel stays available except during
// the move itself.
Element review_card(const DiskCleanupState& d, const Selected& selected) {
    ui::Column list = ui::Column().spacing(6);
    for (std::size_t i = 0; i < selected.rows.size() && i < kReviewRows; ++i)
        list.push(ui::row(ui::text(cleanup_path_key(selected.rows[i].path)).ellipsis().width(Length::fill()),
                          status_badge(format_bytes(selected.rows[i].bytes), Tone::Neutral))
                      .spacing(8));
    if (d.selection.size() > kReviewRows) list.push(body_text("+ " + std::to_string(d.selection.size() - kReviewRows) + " more files"));
    return card(ui::column(strong_text("Review files to move to the Recycle Bin", 16),
                           ui::text(std::to_string(d.selection.size()) + " files · " + format_bytes(selected.bytes)),
                           panel(std::move(list)),
                           callout(Tone::Warning, ui::text("Moving files to the Recycle Bin does not free disk space "
                                                           "immediately. Open the Recycle Bin in Windows to restore or "
                                                           "empty them.")),
                           ui::row(action_button(d.cleanup_running ? "Moving files…" : "Move to Recycle Bin",
                                                 when(!d.cleanup_running && !d.dialog_open, Message(Message::ConfirmCleanup{}))),
                                   action_button("Cancel", when(!d.cleanup_running, Message(Message::CancelCleanup{}))))
                               .spacing(8))
                    .spacing(10));
}

// The first `visible_rows` entries matching the filter, built into rows, and how many matching
// entries follow them.
template <class Entry, class Build>
std::pair<std::vector<Element>, std::uint64_t> collect_rows(const DiskCleanupState& d, const std::vector<Entry>& list,
                                                          std::string_view filter, Build build) {
    // The first loop stops once `visible_rows` rows are built. The second resumes at that entry
    // and only counts further matches. For example, with 50 visible rows and 80 matching entries,
    // 50 rows are built and 30 are reported remaining.
    std::vector<Element> rows;
    auto it = list.begin();
    for (; it != list.end() && rows.size() < d.visible_rows; ++it)
        if (scan_path_matches(it->path, filter)) rows.push_back(build(*it));
    std::uint64_t remaining = 0;
    for (; it != list.end(); ++it)
        if (scan_path_matches(it->path, filter)) ++remaining;
    return {std::move(rows), remaining};
}

// Picks the list for the selected view; any view value other than Folders and Old temp files falls
// back to the largest files. Folder rows are sized against the scan's total logical bytes.
Element result_list(const DiskCleanupState& d, const win_api::DiskScanResult& result, std::string_view filter) {
    std::pair<std::vector<Element>, std::uint64_t> rows;
    auto file_row = [&](const win_api::ScannedFile& f) { return scan_file_row(d, f); };
    switch (d.view) {
        case ScanResultView::Folders:
            rows = collect_rows(d, result.folders, filter,
                                [&](const win_api::FolderUsage& f) { return folder_total_row(d, f, result.logical_bytes); });
            break;
        case ScanResultView::OldTempFiles: rows = collect_rows(d, result.temporary_files, filter, file_row); break;
        case ScanResultView::LargestFiles:
        default: rows = collect_rows(d, result.largest_files, filter, file_row); break;
    }
    ui::Column list = ui::Column().spacing(8);
    // The empty message tells an empty scan apart from a filter that matched nothing.
    if (rows.first.empty()) list.push(empty_state(filter.empty() ? "No entries in this scan." : "No entries match the filter."));
    for (auto& row : rows.first) list.push(std::move(row));
    // Show more appears only when matches remain past the rows shown, and states how many.
    if (rows.second > 0)
        list.push(action_button("Show more (" + std::to_string(rows.second) + " remaining)",
                                Message(Message::ShowMoreScanRows{})));
    return list;
}

// The header offers Up only when the scanned root has a parent folder; Up starts a new scan there.
Element result_section(const DiskCleanupState& d, const win_api::DiskScanResult& result) {
    const bool allowed = actions_allowed(d);
    ui::Row head = ui::Row().spacing(8);
    head.push(ui::text(cleanup_path_key(result.root)).font(semibold_font()).ellipsis().width(Length::fill()));
    if (auto parent = scan_parent_folder(result.root))
        head.push(action_button("Up", when(allowed, Message(Message::StartDiskScan{*parent}))));
    Element result_card =
        card(ui::column(std::move(head),
                        body_text("Scanned " + std::to_string(result.files_scanned) + " files · " +
                                  format_bytes(result.logical_bytes) + " · " + std::to_string(result.skipped_entries) +
                                  " skipped · " + decimal(result.seconds, 1) + " s"),
                        body_text("Sizes are logical bytes. Windows system folders, cloud placeholders and links are "
                                  "skipped."))
                 .spacing(6));
    // Each tab label carries its unfiltered entry count, for example "Folders (37)".
    auto tab = [&](ScanResultView view, std::string label, std::size_t count, std::string tip) {
        return TabEntry{Message(Message::ScanViewSelected{tab_byte(view)}), label + " (" + std::to_string(count) + ")",
                        d.view == view, std::move(tip)};
    };
    std::vector<TabEntry> tabs{
        tab(ScanResultView::LargestFiles, "Largest files", result.largest_files.size(),
            "Browse the largest files found in the scan."),
        tab(ScanResultView::Folders, "Folders", result.folders.size(), "Browse scanned folder totals and open subfolders."),
        tab(ScanResultView::OldTempFiles, "Old temp files", result.temporary_files.size(),
            "Browse temporary files older than 24 hours."),
    };
    ui::Column section = ui::Column().spacing(14);
    section.push(std::move(result_card));
    section.push(tab_bar(std::move(tabs)));
    section.push(ui::text_input("Filter by name or path", d.filter_text)
                     .padding(8)
                     .on_input(text_message<Message::ScanFilterChanged>()));
    // Rows are resolved only when the selection bar or the review card needs them, and both share
    // that one result.
    if (!d.selection.empty() || d.review_open) {
        Selected selected = selected_rows(d);
        if (!d.selection.empty()) section.push(selection_bar(d, selected));
        if (d.review_open) section.push(review_card(d, selected));
    }
    // Trimmed and lowercased once here, before every row is matched against it.
    const std::string filter = core_model::to_lower(core_model::trim(d.filter_text));
    section.push(result_list(d, result, filter));
    return section;
}

}  // namespace

// Shows a path's last component through display_text; a path with no file name, such as a drive
// root, falls back to the whole path key.
std::string scan_entry_name(std::string_view path) {
    if (auto name = core_model::win_path_file_name(path)) return win_api::display_text(*name);
    return cleanup_path_key(path);
}

// No parent, or an empty one, gives none, which hides Up at the top of a drive.
std::optional<std::string> scan_parent_folder(std::string_view root) {
    auto parent = core_model::win_path_parent(root);
    if (!parent || parent->empty()) return std::nullopt;
    return std::string(*parent);
}

// Only recyclable files get a selection checkbox, whose toggle is attached only while no scan,
// review or cleanup is under way. Other files show a Protected badge instead. Explorer and Copy
// path work in every state.
Element scan_file_row(const DiskCleanupState& d, const win_api::ScannedFile& file) {
    ui::Row marks = ui::Row().spacing(8).align_y(Alignment::Center);
    if (file.can_recycle) {
        std::function<ui::AnyMessage(bool)> toggle;
        if (!d.running && !d.review_open && !d.cleanup_running)
            toggle = [path = file.path](bool) { return ui::AnyMessage(Message(Message::ToggleScanSelection{path})); };
        marks.push(ui::checkbox("Select", scan_path_selected(d, file.path)).on_toggle(std::move(toggle)));
    } else {
        marks.push(status_badge("Protected", Tone::Neutral));
    }
    marks.push(status_badge(format_bytes(file.bytes), Tone::Neutral));
    if (file.temporary) marks.push(status_badge("Temp >24h", Tone::Accent));
    marks.push(action_button("Explorer", Message(Message::RevealScanEntry{file.path})));
    marks.push(action_button("Copy path", Message(Message::CopyScanEntryPath{file.path})));
    return card(ui::column(ui::text(scan_entry_name(file.path)).font(semibold_font()).ellipsis(),
                           body_text(cleanup_path_key(file.path)).ellipsis(),
                           std::move(marks))
                    .spacing(5));
}

// The bar shows this folder's share of the scan, from 0 to 1: zero when the total is zero, capped
// at 1. For example, 2 GiB in an 8 GiB scan fills a quarter. Open rescans into the folder and is
// gated like the other actions.
Element folder_total_row(const DiskCleanupState& d, const win_api::FolderUsage& folder, std::uint64_t total_bytes) {
    const float share = total_bytes == 0 ? 0.0f : std::min(float(folder.bytes) / float(total_bytes), 1.0f);
    return card(ui::column(ui::row(ui::text(scan_entry_name(folder.path)).font(semibold_font()),
                                   status_badge(format_bytes(folder.bytes), Tone::Neutral))
                               .spacing(8),
                           body_text(std::to_string(folder.files) + " files"),
                           ui::progress_bar(0.0f, 1.0f, share).girth(6),
                           ui::row(action_button("Open", when(actions_allowed(d), Message(Message::StartDiskScan{folder.path}))),
                                   action_button("Show in Explorer", Message(Message::RevealScanEntry{folder.path})))
                               .spacing(8))
                    .spacing(6));
}

// Stacks the scan card, progress while a scan runs, the status line, the last recycling report, a
// warning when the result was cancelled, and then the result section; a cancelled scan's partial
// result is still listed.
Element disk_usage_view(const App& app) {
    const DiskCleanupState& d = app.disk_scan;
    ui::Column view = ui::Column().spacing(14);
    view.push(scan_card(app));
    if (d.running) view.push(progress_card(*d.running));
    if (d.status.text) view.push(callout(d.status.error ? Tone::Danger : Tone::Neutral, ui::text(*d.status.text)));
    if (d.last_report) view.push(report_callout(*d.last_report));
    if (d.result && d.result->cancelled)
        view.push(callout(Tone::Warning, ui::text("Partial scan: cancelled before finishing.")));
    if (d.result) view.push(result_section(d, *d.result));
    return view;
}

}  // namespace zel_app
