// The disk usage walk and its thread, over any DiskAccess.
#include <algorithm>
#include <exception>
#include <thread>

#include "core_model/text.h"
#include "core_model/winpath.h"
#include "disk_access.h"

namespace win_api {
namespace {

// The minimum gap between progress events: 150 ms of the monotonic clock.
constexpr std::chrono::nanoseconds kProgressInterval{150'000'000};

std::string join(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // Avoids a doubled separator when the folder already ends in one, e.g. "C:\" plus "x" gives
    // "C:\x". An empty folder gives just the name.
    if (!path.empty() && path.back() != '\\') path.push_back('\\');
    path += name;
    return path;
}

bool is_plain_directory(std::uint32_t attributes) {
    // True only for directories that carry none of the link, offline or recall bits.
    return (attributes & kAttrDirectory) && !(attributes & kAttrNotPlain);
}

struct PendingFolder {
    std::string path;
    std::uint32_t depth = 0;
    std::size_t top = 0;       // index of its folder directly below the root (depth >= 1)
    bool under_temp = false;   // at or below the temporary folder
};

// The state of one walk.
class Walk {
public:
    // A Walk holds references to the cancel flag and the sender, so it must not outlive them;
    // scan_folder_with builds and runs it in one expression.
    Walk(DiskAccess& access, const std::atomic<bool>& cancel, const ui::Sender<DiskScanEvent>& events)
        : access_(access), cancel_(cancel), events_(events) {}

    DiskScanResult run(std::string root) {
        start_ = access_.monotonic_now();
        last_progress_ = start_;
        // SystemRoot, the protected roots and the resolved temp folder are read once per walk and
        // reused for every entry.
        system_root_ = access_.environment("SystemRoot");
        protected_roots_ = protected_root_values(access_);
        if (auto temp = access_.temp_folder()) {
            // The temp folder is resolved so it can be compared with child paths built from the
            // resolved root. If resolving fails, no file is marked temporary.
            if (auto resolved = access_.resolve_final_path(*temp)) temp_root_ = std::move(resolved.value());
        }
        result_.root = root;
        std::vector<PendingFolder> stack;
        // The root starts at depth 0 and is already under temp when it lies inside the temporary
        // folder.
        stack.push_back({root, 0, 0, temp_root_ && core_model::win_path_starts_with(root, *temp_root_)});
        while (!stack.empty()) {
            // Taking from the back makes the walk depth-first, so the folders pushed last from a
            // listing are visited first.
            PendingFolder folder = std::move(stack.back());
            stack.pop_back();
            // Cancellation is checked before each folder, so the remaining stack is abandoned
            // without listing.
            if (cancelled()) break;
            progress_if_due(folder.path);
            if (!visit(folder, stack)) break;
        }
        return finish();
    }

private:
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

    void progress_if_due(const std::string& path) {
        const auto now = access_.monotonic_now();
        // Progress goes out at most once per interval. last_progress_ starts at the walk's start
        // time, so the first event comes only after 150 ms.
        if (now - last_progress_ < kProgressInterval) return;
        result_.current_path = display_text(path);
        events_.send(DiskScanEvent::Progress{result_.current_path, result_.files_scanned, result_.logical_bytes,
                                             result_.skipped_entries});
        last_progress_ = now;
    }

    // Lists one folder; false when the walk must stop (cancelled).
    bool visit(const PendingFolder& folder, std::vector<PendingFolder>& stack) {
        // The folder is read again when popped because it may have changed since it was listed.
        // Anything no longer a plain directory is counted as skipped and not entered.
        auto own = access_.read_metadata(folder.path);
        if (!own || !is_plain_directory(own->attributes)) {
            ++result_.skipped_entries;
            return true;
        }
        auto listing = access_.open_listing(folder.path);
        if (!listing) {
            ++result_.skipped_entries;
            return true;
        }
        while (true) {
            ListingStep step = listing.value()->next();
            // The end of a listing returns before the cancel check, so a fully listed folder never
            // stops the walk.
            if (std::holds_alternative<ListingEnd>(step)) return true;
            if (cancelled()) return false;
            const auto* listed = std::get_if<ListedName>(&step);
            const std::string path = listed ? join(folder.path, listed->name) : std::string();
            // A listing error has no entry path, so progress is reported on the folder itself.
            progress_if_due(listed ? path : folder.path);
            if (cancelled()) return false;
            // Listing errors are counted and the listing continues with its next step.
            if (!listed) {
                ++result_.skipped_entries;
                continue;
            }
            entry(folder, path, stack);
        }
    }

    void entry(const PendingFolder& folder, const std::string& path, std::vector<PendingFolder>& stack) {
        auto meta = access_.read_metadata(path);
        // Entries that cannot be read, are links or placeholders, or are excluded system locations
        // count as skipped, whether file or folder.
        if (!meta || (meta->attributes & kAttrNotPlain) || is_excluded_scan_path(path, system_root_)) {
            ++result_.skipped_entries;
            return;
        }
        if (meta->attributes & kAttrDirectory) {
            PendingFolder child{path, folder.depth + 1, folder.top, folder.under_temp};
            // Each direct child of the root opens a new tops_ slot; deeper folders inherit their
            // ancestor's slot index through top.
            if (folder.depth == 0) {
                child.top = tops_.size();
                tops_.push_back({path, 0, 0});
            }
            // Once a folder is under temp, all its descendants inherit that; otherwise only the
            // resolved temp folder itself switches it on.
            if (!child.under_temp && temp_root_) child.under_temp = core_model::win_paths_equal(path, *temp_root_);
            stack.push_back(std::move(child));
            return;
        }
        ++result_.files_scanned;
        result_.logical_bytes = saturating_add(result_.logical_bytes, meta->size);
        // Files directly in the root add to the totals but to no folder entry.
        if (folder.depth >= 1) {
            FolderUsage& usage = tops_[folder.top];
            usage.bytes = saturating_add(usage.bytes, meta->size);
            ++usage.files;
        }
        // The clock is read per file. A file is temporary only when it is below the temp folder
        // and older than a day.
        const bool temporary = folder.under_temp && is_older_than_a_day(meta->last_write, access_.system_time_ns());
        const bool for_temporary =
            temporary && bounded_list_admits(result_.temporary_files, meta->size, kTemporaryFilesCapacity);
        const bool for_largest = bounded_list_admits(result_.largest_files, meta->size, kLargestFilesCapacity);
        // Files that neither list would keep skip the identity read.
        if (!for_temporary && !for_largest) return;

        ScannedFile file;
        file.bytes = meta->size;
        file.path = path;
        file.modified = meta->last_write;
        file.temporary = temporary;
        if (auto id = access_.file_identity(path)) {
            const EntryMetadata& now = id->metadata;
            // The identity is kept only when the second read still shows a plain file with the
            // same size and write time. A file changed between the reads gets no identity and so
            // cannot be recycled.
            if (!(now.attributes & (kAttrNotPlain | kAttrDirectory)) && now.size == meta->size &&
                now.last_write == meta->last_write)
                file.identity = id->identity;
        }
        file.can_recycle =
            is_valid_unicode_path(path) && file.identity && !is_protected_path(path, protected_roots_);
        // The temporary list gets a copy before the file is moved into the largest list; swapping
        // these two lines would push a moved-from file.
        if (for_temporary) push_bounded_largest(result_.temporary_files, file, kTemporaryFilesCapacity);
        if (for_largest) push_bounded_largest(result_.largest_files, std::move(file), kLargestFilesCapacity);
    }

    DiskScanResult finish() {
        // Both lists and the folders end largest first; std::sort gives equal sizes no fixed
        // order.
        const auto by_bytes = [](const auto& a, const auto& b) { return a.bytes > b.bytes; };
        std::sort(result_.largest_files.begin(), result_.largest_files.end(), by_bytes);
        std::sort(result_.temporary_files.begin(), result_.temporary_files.end(), by_bytes);
        for (auto& top : tops_) {
            // Top folders with no counted files are dropped from the result.
            if (top.files > 0) result_.folders.push_back(std::move(top));
        }
        std::sort(result_.folders.begin(), result_.folders.end(), by_bytes);
        const auto elapsed = access_.monotonic_now() - start_;
        result_.seconds = std::chrono::duration<double>(elapsed).count();
        // A walk stopped by cancellation still returns its partial totals, with cancelled set.
        result_.cancelled = cancelled();
        return std::move(result_);
    }

    DiskAccess& access_;
    const std::atomic<bool>& cancel_;
    const ui::Sender<DiskScanEvent>& events_;
    std::chrono::nanoseconds start_{};
    std::chrono::nanoseconds last_progress_{};
    std::optional<std::string> system_root_;
    std::vector<std::string> protected_roots_;
    std::optional<std::string> temp_root_;
    std::vector<FolderUsage> tops_;  // one per folder directly below the root, in listing order
    DiskScanResult result_;
};

}  // namespace

std::vector<std::string> protected_root_values(DiskAccess& access) {
    std::vector<std::string> values;
    // Unset variables are skipped, so the list may hold fewer than four values but keeps this
    // order.
    for (const char* name : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramData"}) {
        if (auto value = access.environment(name)) values.push_back(std::move(*value));
    }
    return values;
}

Result<DiskScanResult> scan_folder_with(DiskAccess& access, const std::string& folder, const std::atomic<bool>& cancel,
                                        const ui::Sender<DiskScanEvent>& events) {
    // The checks run in this order so each failure gets its own message: unreadable, not an
    // ordinary folder, unresolvable, excluded, unlistable.
    auto own = access.read_metadata(folder);
    if (!own) return fail("Cannot open " + display_text(folder) + ": " + own.error());
    // Only the directory and reparse bits are checked here; an offline directory passes, and the
    // walk then skips it as not plain.
    if (!(own->attributes & kAttrDirectory) || (own->attributes & kAttrReparsePoint))
        return fail("Choose an ordinary folder or drive, not a link or junction.");
    auto root = access.resolve_final_path(folder);
    if (!root) return fail(root.error());
    // The exclusion check uses the resolved path, so a link that leads into the system folder is
    // also refused.
    if (is_excluded_scan_path(root.value(), access.environment("SystemRoot")))
        return fail("This Windows system location is excluded from scanning.");
    // The probe turns an unreadable root into a failure instead of a silent skip in the walk. Its
    // listing is discarded and the walk opens its own.
    if (auto probe = access.open_listing(root.value()); !probe) return fail("Cannot read this folder: " + probe.error());
    return Walk(access, cancel, events).run(std::move(root.value()));
}

// The shared pointers keep the file-system object and the cancel flag alive for as long as the
// thread runs.
void disk_scan_thread_with(std::shared_ptr<DiskAccess> access, ui::Sender<DiskScanEvent> events, std::string folder,
                           std::shared_ptr<std::atomic<bool>> cancel) {
    // Nothing may leave the thread; a scan that breaks off (out of memory) just ends the channel,
    // which the caller reads as a stopped worker.
    try {
        auto result = scan_folder_with(*access, folder, *cancel, events);
        if (result) {
            events.send(DiskScanEvent::Finished{std::move(result.value())});
        } else {
            events.send(DiskScanEvent::Failed{result.error()});
        }
    } catch (...) {
    }
}

DiskScanJob spawn_disk_scan_with(std::shared_ptr<DiskAccess> access, std::string folder) {
    auto [sender, receiver] = ui::unbounded_channel<DiskScanEvent>();
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // A copy of the sender is kept because the original moves into the thread's arguments; the
    // copy reports the failure if the thread cannot be created.
    ui::Sender<DiskScanEvent> fallback = sender;
    try {
        // The thread is detached; the job reaches it only through the channel and the shared
        // cancel flag.
        std::thread(disk_scan_thread_with, std::move(access), std::move(sender), std::move(folder), cancel).detach();
    } catch (const std::exception&) {
        fallback.send(DiskScanEvent::Failed{"The disk scan could not be started."});
    }
    return DiskScanJob{std::move(receiver), std::move(cancel)};
}

}  // namespace win_api
