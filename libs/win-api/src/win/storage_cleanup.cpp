// The Storage Cleanup figures and actions: temporary folders, the Recycle Bin, Storage Sense.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <limits>

#include "core_model/data_dir.h"
#include "disk_access.h"
#include "file_paths.h"
#include "win_api/error_text.h"
#include "win_api/handles.h"
#include "win_api/reg.h"
#include "win_api/storage.h"

namespace win_api {
namespace {

constexpr char kStoragePolicyKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\StorageSense\\Parameters\\StoragePolicy";
constexpr char kDeliveryOptimizationCache[] =
    "ServiceProfiles\\NetworkService\\AppData\\Local\\Microsoft\\Windows\\DeliveryOptimization\\Cache";
// The summary walks stop after this many entries or after kSummaryTime, whichever comes first, so
// the figures they give can be lower than the real sizes.
constexpr std::uint64_t kSummaryBudget = 25000;
constexpr std::chrono::milliseconds kSummaryTime{48};

// FILE_DISPOSITION_INFO_EX and its class, declared from their documented shapes.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
// The only member, flags, is passed with sizeof to SetFileInformationByHandle.
struct DispositionInfoEx {
    DWORD flags;
};
// DELETE | POSIX_SEMANTICS | IGNORE_READONLY_ATTRIBUTE
constexpr DWORD kDeleteEvenReadOnly = 0x13;

std::optional<std::string> environment(const char* name) { return windows_disk_access().environment(name); }

// A separator is added only when missing: ("C:\Windows", "Temp") gives "C:\Windows\Temp", and an
// empty folder gives the name alone.
std::string join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path.push_back('\\');
    path += name;
    return path;
}

std::wstring join(const std::wstring& folder, const wchar_t* name) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') path.push_back(L'\\');
    path += name;
    return path;
}

bool is_dot_name(const wchar_t* name) {
    // Only "." and ".." match; a name such as ".git" does not.
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Returns true only when the file was deleted; any failure other than access denied gives up at
// once.
bool remove_file(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return true;
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
    // Read-only files: delete through the handle, ignoring the attribute.
    {
        // The handle is closed at the end of this block, before the attribute fallback below tries
        // DeleteFileW again.
        OwnedHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file) return false;
        DispositionInfoEx info{kDeleteEvenReadOnly};
        if (SetFileInformationByHandle(file.get(), kFileDispositionInfoEx, &info, sizeof info)) return true;
    }
    // Systems without that information class: clear the attribute and try once more, putting it
    // back when the file still cannot go.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // The fallback applies only to read-only files that are not reparse points; other
    // access-denied cases stay undeleted.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    if (!SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (DeleteFileW(path.c_str())) return true;
    // The read-only attribute is put back so a file that could not be deleted keeps its original
    // attributes.
    SetFileAttributesW(path.c_str(), attributes);
    return false;
}

// An open listing of one folder with its running totals.
struct Level {
    explicit Level(std::wstring folder) : path(std::move(folder)) {}
    std::wstring path;
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data{};
    // FindFirstFileExW has already filled data with the first entry, so the first next_entry call
    // uses it without calling FindNextFileW.
    bool first_pending = true;
    FolderWalk totals;
};

// Opens a folder's listing when the folder is a plain directory (a link is never entered).
bool open_level(Level& level) {
    // Attributes are read first so that a file, a missing path or a reparse-point folder is never
    // listed.
    const DWORD attributes = GetFileAttributesW(level.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    level.find = FindFirstFileExW(join(level.path, L"*").c_str(), FindExInfoBasic, &level.data, FindExSearchNameMatch,
                                  nullptr, FIND_FIRST_EX_LARGE_FETCH);
    return level.find != INVALID_HANDLE_VALUE;
}

// The next entry other than "." and ".."; false at the end of the listing.
bool next_entry(Level& level) {
    while (true) {
        if (level.first_pending) {
            level.first_pending = false;
        } else if (!FindNextFileW(level.find, &level.data)) {
            return false;
        }
        if (!is_dot_name(level.data.cFileName)) return true;
    }
}

// The user's profile folder, resolved; nullopt when it cannot be found.
std::optional<std::string> profile_folder() {
    std::optional<std::string> profile;
    // The USERPROFILE value under Volatile Environment is tried first; the Profile known folder is
    // used only when that value is missing.
    if (auto key = reg_open_key(HKEY_CURRENT_USER, "Volatile Environment", KEY_READ); key && key.value()) {
        profile = reg_get_string(*key.value(), "USERPROFILE");
    }
    if (!profile) {
        CoTaskMemory<wchar_t> path;
        if (FAILED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, path.put())) || !path) return std::nullopt;
        profile = path_value(path.get(), wcslen(path.get()));
    }
    // The profile is compared in resolved form; if resolving fails, the profile is reported as
    // unknown rather than in its raw form.
    auto resolved = resolve_final_path(*profile);
    if (!resolved) return std::nullopt;
    return std::move(resolved.value());
}

std::vector<std::string> profile_known_folders() {
    std::vector<std::string> folders;
    // Folders the shell cannot report are skipped; one whose path cannot be resolved is kept in
    // its raw form.
    for (const KNOWNFOLDERID* id : {&FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Pictures,
                                    &FOLDERID_Music, &FOLDERID_Videos}) {
        CoTaskMemory<wchar_t> path;
        if (FAILED(SHGetKnownFolderPath(*id, 0, nullptr, path.put())) || !path) continue;
        std::string folder = path_value(path.get(), wcslen(path.get()));
        auto resolved = resolve_final_path(folder);
        folders.push_back(resolved ? std::move(resolved.value()) : std::move(folder));
    }
    return folders;
}

std::uint64_t measure_mb(const std::string& folder) {
    std::uint64_t budget = kSummaryBudget;
    // The shift truncates to whole MiB: 3,000,000 bytes give 2.
    return walk_folder_size(folder, budget, std::chrono::steady_clock::now() + kSummaryTime, false).bytes >> 20;
}

}  // namespace

// budget is decremented once per entry visited, folders and reparse points included, and is shared
// across the whole tree. When the budget or deadline runs out, each open level closes in turn and
// its partial totals still reach its parent.
FolderWalk walk_folder_size(const std::string& folder, std::uint64_t& budget,
                            std::optional<std::chrono::steady_clock::time_point> deadline, bool remove) {
    // Iterative, so that a deep tree cannot exhaust the thread's stack.
    std::vector<Level> levels;
    levels.emplace_back(wide_path(folder));
    // A root that is missing, a file or a reparse point gives empty totals.
    if (!open_level(levels.back())) return {};
    while (true) {
        Level& level = levels.back();
        const bool more = budget > 0 && !(deadline && std::chrono::steady_clock::now() >= *deadline) && next_entry(level);
        if (!more) {
            FindClose(level.find);
            const FolderWalk done = level.totals;
            const std::wstring done_path = std::move(level.path);
            levels.pop_back();
            // The root folder itself is never removed, since its level is the last one popped and
            // returns here first.
            if (levels.empty()) return done;
            FolderWalk& parent = levels.back().totals;
            parent.bytes = saturating_add(parent.bytes, done.bytes);
            parent.items += done.items;
            // In remove mode, a child folder emptied by the walk is removed and counted as one
            // more item in its parent.
            if (remove && RemoveDirectoryW(done_path.c_str())) ++parent.items;
            continue;
        }
        --budget;
        const WIN32_FIND_DATAW& entry = level.data;
        // Reparse points are neither entered, counted nor deleted.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        std::wstring path = join(level.path, entry.cFileName);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Level child(std::move(path));
            if (open_level(child)) {
                levels.push_back(std::move(child));
            } else if (remove && RemoveDirectoryW(child.path.c_str())) {
                ++level.totals.items;
            }
            continue;
        }
        // The two halves form the 64-bit size: a high part of 1 and a low part of 0 give 4 GiB.
        const std::uint64_t size = (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
        // In remove mode, only files actually deleted add to the totals.
        if (remove && !remove_file(path)) continue;
        level.totals.bytes = saturating_add(level.totals.bytes, size);
        ++level.totals.items;
    }
}

StorageSummary read_storage_summary() {
    StorageSummary summary;
    const auto windir = environment("WINDIR");
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    // A null root queries the Recycle Bins of all drives together.
    const bool bin_read = SUCCEEDED(SHQueryRecycleBinW(nullptr, &bin));
    if (auto temp = environment("TEMP")) summary.user_temp_mb = measure_mb(*temp);
    if (windir) {
        summary.windows_temp_mb = measure_mb(join(*windir, "Temp"));
        summary.delivery_optimization_mb = measure_mb(join(*windir, kDeliveryOptimizationCache));
    }
    if (bin_read) {
        // Negative sizes or counts are clamped to zero before the unsigned conversion.
        summary.recycle_bin_mb = static_cast<std::uint64_t>(std::max<__int64>(bin.i64Size, 0)) >> 20;
        summary.recycle_bin_items = static_cast<std::uint64_t>(std::max<__int64>(bin.i64NumItems, 0));
    }
    const auto sense = reg_read_dword(HKEY_CURRENT_USER, kStoragePolicyKey, "01");
    // The setting counts as on only when the DWORD is present and nonzero; any read failure reads
    // as off.
    summary.storage_sense_enabled = sense && *sense != 0;
    summary.user_temp_folder = windows_disk_access().temp_folder().value_or(std::string());
    return summary;
}

Result<std::string> clean_user_temp() {
    const auto temp = environment("TEMP");
    if (!temp) return fail("TEMP is unavailable");
    // The folder stays open (not shareable for deletion) from the checks to the end of the walk,
    // so the folder that was checked cannot be renamed or swapped for another one meanwhile.
    OwnedHandle folder(CreateFileW(wide_path(*temp).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                   nullptr));
    if (!folder) return fail("Could not resolve TEMP: " + last_os_error_text());
    auto canonical = final_path_of(folder.get());
    if (!canonical) return fail("Could not resolve TEMP: " + canonical.error());

    // Every check happens before any deletion; a TEMP that fails is_dedicated_temp_folder ends
    // here with nothing removed.
    UserTempFacts facts;
    facts.temp_text = *temp;
    facts.canonical_temp = canonical.value();
    facts.canonical_profile = profile_folder();
    facts.known_folders = profile_known_folders();
    facts.protected_roots = protected_root_values(windows_disk_access());
    if (!is_dedicated_temp_folder(facts)) return fail(kInvalidUserTemp);

    // An unlimited budget and no deadline, so the cleanup walks the whole resolved TEMP tree.
    std::uint64_t budget = std::numeric_limits<std::uint64_t>::max();
    const FolderWalk removed = walk_folder_size(facts.canonical_temp, budget, std::nullopt, true);
    return clean_temp_summary(removed.items, removed.bytes);
}

Result<std::string> empty_recycle_bin() {
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    // Emptying an empty bin fails on some systems; there is nothing to do then.
    if (SUCCEEDED(SHQueryRecycleBinW(nullptr, &bin)) && bin.i64NumItems == 0) return std::string("Recycle Bin is already empty");
    HRESULT hr = SHEmptyRecycleBinW(nullptr, nullptr, SHERB_NOCONFIRMATION | SHERB_NOPROGRESSUI | SHERB_NOSOUND);
    if (FAILED(hr)) return fail(windows_error_text(hr));
    return std::string("Recycle Bin emptied");
}

Status set_storage_sense(std::uint8_t enabled) {
    auto key = reg_create_key(HKEY_CURRENT_USER, kStoragePolicyKey);
    if (!key) return fail(key.error());
    // The flag is widened to a DWORD and written as its 4 bytes; any nonzero value such as 2 is
    // stored as is, and read_storage_summary treats it as enabled.
    const DWORD value = enabled;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    return reg_set_value(key.value(), "01", REG_DWORD, std::span<const std::uint8_t>(bytes, sizeof value));
}

}  // namespace win_api
