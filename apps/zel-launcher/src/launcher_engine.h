#pragma once
// The launcher's search state shared by every thread of the resident process (the app catalogue,
// the settings index, the file index and the recently used list), the thread that keeps the
// catalogue fresh, and the search thread that answers the palette's newest query in two passes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <variant>
#include <vector>

#include "app_search.h"
#include "core_model/settings_catalog.h"
#include "file_ops.h"
#include "files.h"
#include "mru.h"
#include "window_search.h"

namespace zel_launcher {

// ---- Result rows --------------------------------------------------------------------------------

// What a row is and what activating it needs; the alternatives keep their order (App is 0, Copy 4).
struct ResultKind {
  struct App {
    AppTarget target;
    bool operator==(const App&) const = default;
  };
  struct Window {
    std::uintptr_t hwnd = 0;
    std::uint32_t process_id = 0;
    std::uint32_t thread_id = 0;
    bool operator==(const Window&) const = default;
  };
  struct Setting {
    std::string id;
    bool operator==(const Setting&) const = default;
  };
  struct File {
    std::string path;  // full path, WTF-8
    bool operator==(const File&) const = default;
  };
  struct Copy {
    std::string text;
    bool operator==(const Copy&) const = default;
  };
  std::variant<App, Window, Setting, File, Copy> value;

  std::size_t index() const { return value.index(); }
  bool operator==(const ResultKind&) const = default;
};

struct LauncherResult {
  ResultKind kind;
  std::string title;
  std::string subtitle;
  std::string key;  // identity in the recently used list
  bool operator==(const LauncherResult&) const = default;
};

// ---- The engine ---------------------------------------------------------------------------------

struct AppCatalog {
  mutable std::shared_mutex lock;
  std::vector<AppEntry> apps;
};

struct SharedMru {
  mutable std::shared_mutex lock;
  MruStore store;
};

// What a search asks of the system besides the engine's data: the open windows, whether a path is
// a folder now, and the file checks of the file search. Windows supplies the real ones; tests and
// benchmarks inject their own.
struct SearchEnvironment {
  std::function<std::vector<WindowEntry>()> enumerate_windows;
  std::function<bool(const std::string&)> is_directory;
  FileSystem* file_checks = nullptr;  // default_file_system() when null
};

struct LauncherEngine {
  std::shared_ptr<AppCatalog> apps;
  std::shared_ptr<const std::vector<core_model::SettingEntry>> settings;  // never changed; read without a lock
  std::shared_ptr<SharedFileIndex> files;
  std::shared_ptr<SharedMru> mru;
  std::shared_ptr<const SearchEnvironment> environment;
};

// An engine over given parts (the resident launcher uses create_engine).
LauncherEngine make_engine(std::vector<AppEntry> apps, std::vector<core_model::SettingEntry> settings,
                           std::shared_ptr<SharedFileIndex> files, MruStore mru, SearchEnvironment environment);

// ---- The catalogue thread -----------------------------------------------------------------------

inline constexpr std::chrono::seconds kAppRefresh{30};

// The steps of one catalogue build, and the pause between builds.
struct AppSources {
  // Enters the thread's COM apartment; a null guard when that failed (the Apps folder is skipped).
  std::function<std::shared_ptr<void>()> enter_com;
  std::function<std::vector<AppEntry>()> scan_start_menu;
  std::function<void(std::vector<AppEntry>&)> enumerate_apps_folder;
  std::function<void(std::vector<AppEntry>&)> scan_app_paths;
  std::function<void(std::chrono::seconds)> sleep;
};

// Rebuilds the catalogue from nothing every 30 seconds until it is gone; the first build publishes
// the Start-menu apps (with the built-in entries) before the slower steps run.
void load_apps(const std::vector<AppEntry>& builtin, std::weak_ptr<AppCatalog> catalogue, const AppSources& sources);

// ---- Hand-over between the palette and the search thread -----------------------------------------

struct SearchRequest {
  std::uint64_t generation = 0;
  std::optional<std::string> query;  // none when no query waits
};

struct ResultBatch {
  std::vector<LauncherResult> results;
  std::string index_status;
  std::uint64_t generation = 0;
  bool final = false;
};

// One waiting request and one waiting batch, each under its own lock; the locks are never held
// together.
struct ResultSlot {
  std::mutex request_lock;
  SearchRequest request;
  std::condition_variable request_ready;
  std::mutex batch_lock;
  std::optional<ResultBatch> batch;
};

// Leaves a query for the search thread, replacing one it has not taken yet, and wakes it.
void hand_over_query(ResultSlot& slot, std::uint64_t generation, std::string query);
// Moves the waiting batch out, if any.
std::optional<ResultBatch> take_batch(ResultSlot& slot);

// Puts a list into the slot unless a newer query made it stale, then calls `post` (which tells the
// palette window that results are ready). False when posting failed: the window is gone.
bool publish_results(ResultSlot& slot, const std::atomic<std::uint64_t>& shared_generation,
                     std::uint64_t generation, const LauncherEngine& engine, std::vector<LauncherResult> results,
                     bool final, const std::function<bool()>& post);

// The stale test of one search: true once the palette's newest query is not the one searched.
bool search_is_stale(const std::atomic<std::uint64_t>& shared_generation, std::uint64_t generation);

// Body of "launcher-search": takes the newest query, publishes the fast pass and then the full
// pass, abandoning a query at its next checkpoint once a newer one exists. Returns when posting
// fails.
void search_worker(std::shared_ptr<ResultSlot> slot, std::shared_ptr<const std::atomic<std::uint64_t>> shared_generation,
                   LauncherEngine engine, std::function<bool()> post);

// ---- Threads ------------------------------------------------------------------------------------

// Starts a detached thread with the given name (shown by debuggers on Windows); false when it
// could not be started.
bool start_detached_thread(const std::string& name, std::function<void()> body);

#ifdef _WIN32
// Gives the calling thread its name (SetThreadDescription where the system has it).
void name_current_thread(const std::string& name);
// The settings the palette searches.
std::vector<core_model::SettingEntry> launcher_settings_index();
// Open windows, folder checks and file checks on the real system.
SearchEnvironment windows_search_environment();
// The resident launcher's engine: built-in entries, the catalogue thread "launcher-apps", the
// settings index, the file indexer and the recently used list.
LauncherEngine create_engine();
#endif

}  // namespace zel_launcher
