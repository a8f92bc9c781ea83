// Disk usage scan against a bare walk over the same tree, in one run: a generated tree of 100,000
// files in 1,000 folders, listed and opened entry by entry exactly as the scan does (each folder and
// each entry opened for its metadata without following links), with no rules, lists or totals.
// Target: the scan costs at most 1.3 times the bare walk. Prints files per second for both.
//
//   bench_win_disk_scan_bench.exe [folder] [--keep]   (scripts/wine-bench.sh runs it under Wine)
// The tree goes to "qv-scan-bench" in the user's profile unless a folder is given; it is reused when
// it is already complete and removed at the end unless --keep is given.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core_model/text.h"
#include "win_api/disk_cleanup.h"

namespace {

constexpr int kTopFolders = 50;
constexpr int kSubFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr std::uint64_t kFiles = std::uint64_t(kTopFolders) * kSubFolders * kFilesPerFolder;
constexpr int kRounds = 3;

std::wstring profile_folder() {
    wchar_t* path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) return L"C:\\";
    std::wstring text = path;
    CoTaskMemFree(path);
    return text;
}

bool make_tree(const std::wstring& root) {
    const std::wstring marker = root + L".complete";
    if (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    std::mt19937 rng(20261214);
    std::string bytes(4096, 'q');
    CreateDirectoryW(root.c_str(), nullptr);
    for (int t = 0; t < kTopFolders; ++t) {
        const std::wstring top = root + L"\\top" + std::to_wstring(t);
        CreateDirectoryW(top.c_str(), nullptr);
        for (int s = 0; s < kSubFolders; ++s) {
            const std::wstring sub = top + L"\\sub" + std::to_wstring(s);
            CreateDirectoryW(sub.c_str(), nullptr);
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const std::wstring file = sub + L"\\file" + std::to_wstring(f) + L".dat";
                HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
                if (h == INVALID_HANDLE_VALUE) return false;
                DWORD written = 0;
                const DWORD size = rng() % 4096;
                if (size) WriteFile(h, bytes.data(), size, &written, nullptr);
                CloseHandle(h);
            }
        }
    }
    HANDLE h = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    return true;
}

void remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring child = path + L"\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

// The metadata read the scan makes for every folder and entry.
bool open_for_metadata(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
    CloseHandle(h);
    return ok;
}

// Lists the tree depth first with one listing open at a time and opens every folder and entry.
std::uint64_t bare_walk(const std::wstring& root) {
    std::uint64_t files = 0;
    std::vector<std::wstring> stack{root};
    BY_HANDLE_FILE_INFORMATION info{};
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
        if (!open_for_metadata(folder, info)) continue;
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            if (data.cFileName[0] == L'.' &&
                (data.cFileName[1] == 0 || (data.cFileName[1] == L'.' && data.cFileName[2] == 0)))
                continue;
            std::wstring path = folder + L"\\" + data.cFileName;
            if (!open_for_metadata(path, info)) continue;
            if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                stack.push_back(std::move(path));
            } else {
                ++files;
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return files;
}

std::uint64_t scan(const std::string& root, bool& ok) {
    std::atomic<bool> cancel{false};
    auto [tx, rx] = ui::unbounded_channel<win_api::DiskScanEvent>();
    auto result = win_api::scan_folder(root, cancel, tx);
    ok = result.ok();
    if (!ok) {
        std::fprintf(stderr, "scan failed: %s\n", result.error().c_str());
        return 0;
    }
    return result->files_scanned;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    std::wstring root = profile_folder() + L"\\qv-scan-bench";
    bool keep = false;
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 1; argv && i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--keep") {
            keep = true;
        } else {
            root = arg;
        }
    }
    const std::string root_text = core_model::utf16_to_wtf8(std::u16string(root.begin(), root.end()));

    std::printf("tree: %llu files in %d folders under %s\n", static_cast<unsigned long long>(kFiles),
                kTopFolders * (kSubFolders + 1), win_api::display_text(root_text).c_str());
    const auto made = std::chrono::steady_clock::now();
    if (!make_tree(root)) {
        std::fprintf(stderr, "could not create the tree\n");
        return 1;
    }
    std::printf("tree ready in %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - made).count());

    // One untimed pass each so both start from the same warm caches.
    bool ok = true;
    bare_walk(root);
    scan(root_text, ok);
    if (!ok) return 1;

    std::vector<double> bare_seconds, scan_seconds;
    std::uint64_t bare_files = 0, scan_files = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        bare_files = bare_walk(root);
        bare_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        scan_files = scan(root_text, ok);
        scan_seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!ok) return 1;
    }
    const double bare = median(bare_seconds);
    const double scanned = median(scan_seconds);
    std::printf("bare walk: %llu files, median %.3f s, %.0f files/s\n", static_cast<unsigned long long>(bare_files), bare,
                static_cast<double>(bare_files) / bare);
    std::printf("disk scan: %llu files, median %.3f s, %.0f files/s\n", static_cast<unsigned long long>(scan_files),
                scanned, static_cast<double>(scan_files) / scanned);
    const double ratio = scanned / bare;
    std::printf("scan / bare walk: %.2f (target <= 1.30): %s\n", ratio, ratio <= 1.30 ? "met" : "NOT met");

    if (!keep) {
        remove_tree(root);
        DeleteFileW((root + L".complete").c_str());
    }
    return 0;
}
