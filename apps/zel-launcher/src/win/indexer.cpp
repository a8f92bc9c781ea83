/*
 * Supplies the file indexer with its Windows pieces: directory listing and attribute reads on
 * long-path-aware UTF-16 names, the fixed drives to index, the temp folder, and a per-root watcher
 * built on ReadDirectoryChangesW. windows_indexer_environment gathers these into one
 * IndexerEnvironment. start_file_indexer runs index_thread_main with that environment on a
 * detached thread at background priority and returns the SharedFileIndex the thread fills. Each
 * watcher thread passes change records to an EventChannel and raises the shared rescan flag when
 * changes were lost.
 */
#include <windows.h>

#include <thread>

#include "core_model/text.h"
#include "indexer.h"
#include "launcher_engine.h"
#include "win/launcher_win.h"

namespace zel_launcher {
namespace {

// Paths past the classic limit go through the "\\?\" form, which takes them whole.
std::wstring long_wide(std::string_view wtf8) {
  const std::u16string units = core_model::wtf8_to_utf16(wtf8);
  std::wstring out;
  // Only absolute drive-letter paths of 240 or more units get the prefix; UNC and relative paths
  // pass unchanged. The size check guards the reads of units[1] and units[2].
  if (units.size() >= 240 && units.size() > 2 && units[1] == u':' && units[2] == u'\\') out = L"\\\\?\\";
  out.append(units.begin(), units.end());
  return out;
}

class WinIndexerFileSystem final : public IndexerFileSystem {
 public:
  bool list_directory(const std::string& path,
                      const std::function<void(std::string_view, std::uint32_t)>& item) override {
    WIN32_FIND_DATAW found;
    // FindExInfoBasic skips short 8.3 names, and FIND_FIRST_EX_LARGE_FETCH asks for larger batches
    // on each call.
    HANDLE find = FindFirstFileExW(long_wide(join_windows_path(path, "*")).c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    // A folder that cannot be listed reports false and delivers no items.
    if (find == INVALID_HANDLE_VALUE) return false;
    std::string name;
    do {
      const std::size_t n = wcslen(found.cFileName);
      // The . and .. entries are skipped so the walk never revisits the folder or its parent.
      if ((n == 1 && found.cFileName[0] == L'.') || (n == 2 && found.cFileName[0] == L'.' && found.cFileName[1] == L'.'))
        continue;
      // WTF-8 can carry unpaired surrogates, which UTF-8 cannot, so such names still map back to
      // the same UTF-16 units.
      name = core_model::utf16_to_wtf8(std::u16string_view(reinterpret_cast<const char16_t*>(found.cFileName), n));
      item(name, found.dwFileAttributes);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return true;
  }
  std::optional<std::uint32_t> attributes(const std::string& path) override {
    // Reports on a link itself, not on its target.
    const DWORD attributes = GetFileAttributesW(long_wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
  }
};

std::optional<std::string> temp_folder() {
  using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  // GetTempPath2W is looked up once per process; on systems whose kernel32 lacks it, GetTempPathW
  // is used instead.
  static const auto get2 = reinterpret_cast<GetTempPath2>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = get2 ? get2(MAX_PATH + 2, buffer) : GetTempPathW(MAX_PATH + 2, buffer);
  // 0 means the call failed, and a length above MAX_PATH + 1 means the path did not fit the
  // buffer.
  if (n == 0 || n > MAX_PATH + 1) return std::nullopt;
  return core_model::utf16_to_wtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), n));
}

std::vector<std::string> read_fixed_roots() {
  // Passes the drive bitmask and a predicate; a root is kept only when GetDriveTypeW reports it as
  // a fixed drive.
  return fixed_drive_roots(GetLogicalDrives(), [](const std::string& root) {
    const std::u16string units = core_model::wtf8_to_utf16(root);
    return GetDriveTypeW(reinterpret_cast<const wchar_t*>(units.c_str())) == DRIVE_FIXED;
  });
}

}  // namespace

IndexerFileSystem& windows_indexer_file_system() {
  static WinIndexerFileSystem instance;
  return instance;
}

bool watch_root(const std::shared_ptr<const WatchedRoot>& root, EventChannel& channel, std::atomic<bool>& rescan) {
  const std::u16string units = core_model::wtf8_to_utf16(root->path);
  // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and full sharing lets files inside be
  // renamed or deleted while the folder is watched.
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(units.c_str()), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // Sized in DWORDs so the kNotifyBufferBytes buffer has the 4-byte alignment
  // ReadDirectoryChangesW requires.
  std::vector<DWORD> buffer(kNotifyBufferBytes / sizeof(DWORD));  // 4-byte aligned
  bool any = false;
  for (;;) {
    DWORD bytes = 0;
    // A synchronous, recursive (TRUE) wait that blocks until a file or folder name changes
    // anywhere under the root.
    if (!ReadDirectoryChangesW(handle, buffer.data(), kNotifyBufferBytes, TRUE,
                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, &bytes, nullptr, nullptr)) {
      // ERROR_NOTIFY_ENUM_DIR means changes were lost and the index must be rescanned; any failure
      // ends the watch.
      if (GetLastError() == ERROR_NOTIFY_ENUM_DIR) rescan = true;
      break;
    }
    // Records that at least one read succeeded, which becomes the return value.
    any = true;
    if (bytes == 0 || bytes > kNotifyBufferBytes) {
      rescan = true;  // the system dropped the changes
      continue;
    }
    read_notifications(reinterpret_cast<const std::uint8_t*>(buffer.data()), bytes, root, channel, rescan);
  }
  CloseHandle(handle);
  // False when the first read already failed; true once any change batch was read, even if a later
  // read ended the watch.
  return any;
}

IndexerEnvironment windows_indexer_environment() {
  IndexerEnvironment env;
  env.fs = &windows_indexer_file_system();
  env.clock = &steady_indexer_clock();
  env.read_roots = read_fixed_roots;
  // Builds the priority list from environment values and the temp folder, which may be nullopt.
  env.priority_folders = [] { return user_folder_paths(environment_value, temp_folder()); };
  env.load = []() -> std::optional<FileIndex> {
    const auto path = index_file_path();
    if (!path) return std::nullopt;
    return load_file_index(*path);
  };
  // Unlike load, which stops early without a path, save receives the optional path as it is.
  env.save = [](const SharedFileIndex& shared) { save_file_index(shared, index_file_path()); };
  env.start_watcher = [](const std::string& root, std::shared_ptr<EventChannel> channel,
                         std::shared_ptr<std::atomic<bool>> rescan) {
    return start_detached_thread("Quorvane watches " + root, [root, channel, rescan] {
      // Each watcher thread owns its own root record and passes it to the notification reader.
      const auto watched = std::make_shared<const WatchedRoot>(WatchedRoot{root});
      // run_watcher receives watch_root, a function that pauses with sleep_for, and the shared
      // rescan flag.
      run_watcher([&] { return watch_root(watched, *channel, *rescan); },
                  [](std::chrono::seconds pause) { std::this_thread::sleep_for(pause); }, *rescan);
    });
  };
  return env;
}

std::shared_ptr<SharedFileIndex> start_file_indexer() {
  std::shared_ptr<SharedFileIndex> shared = create_shared_index();
  const bool started = start_detached_thread("Quorvane file index", [shared] {
    // Its disk and memory use yields to the user's work.
    SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
    index_thread_main(shared, windows_indexer_environment());
  });
  // When the thread cannot start, the index reports Unavailable instead of staying in its initial
  // state.
  if (!started) shared->status = IndexStatus::Unavailable;
  return shared;
}

}  // namespace zel_launcher
