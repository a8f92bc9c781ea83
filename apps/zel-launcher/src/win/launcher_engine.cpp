// The resident launcher's engine on Windows: the real sources behind the portable engine.
#include <windows.h>

#include <thread>

#include "win_api/privacy.h"
#include "core_model/text.h"
#include "indexer.h"
#include "launcher_engine.h"
#include "win/launcher_win.h"

namespace zel_launcher {
namespace {

// The attributes are read fresh on every call; a missing path counts as not a directory.
bool is_directory_now(const std::string& path) {
  const std::u16string units = core_model::wtf8_to_utf16(path);
  const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(units.c_str()));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

AppSources windows_app_sources() {
  AppSources sources;
  // Returns a type-erased handle that keeps the COM apartment entered while it is held, or nullptr
  // when entering fails.
  sources.enter_com = []() -> std::shared_ptr<void> {
    auto apartment = enter_com_apartment();
    if (!apartment) return nullptr;
    return std::make_shared<win_api::ComApartment>(std::move(*apartment));
  };
  sources.scan_start_menu = [] { return scan_start_menu(); };
  sources.enumerate_apps_folder = [](std::vector<AppEntry>& list) { enumerate_apps_folder(list); };
  sources.scan_app_paths = [](std::vector<AppEntry>& list) { scan_app_paths(list); };
  sources.sleep = [](std::chrono::seconds pause) { std::this_thread::sleep_for(pause); };
  return sources;
}

}  // namespace

// The same settings the main window searches, with this machine's app-permission entries.
std::vector<core_model::SettingEntry> launcher_settings_index() { return win_api::privacy_search_entries(); }

SearchEnvironment windows_search_environment() {
  SearchEnvironment env;
  env.enumerate_windows = [] { return enumerate_windows(); };
  env.is_directory = is_directory_now;
  env.file_checks = &windows_file_system();
  return env;
}

LauncherEngine create_engine() {
  std::vector<AppEntry> builtin;
  add_own_app_entry(builtin);
  // The engine starts with the built-in entries, an empty second argument, a fresh shared index
  // and an empty MRU store; the real sources are filled in below.
  LauncherEngine engine = make_engine(builtin, {}, create_shared_index(), MruStore{}, windows_search_environment());
  // The loader thread holds only a weak reference, so it never keeps the catalogue alive on its
  // own.
  std::weak_ptr<AppCatalog> catalogue = engine.apps;
  // Without the thread the built-in entries stay the whole catalogue.
  start_detached_thread("launcher-apps", [builtin, catalogue] { load_apps(builtin, catalogue, windows_app_sources()); });
  engine.settings = std::make_shared<const std::vector<core_model::SettingEntry>>(launcher_settings_index());
  // Replaces the index made by make_engine with the one the indexer thread fills.
  engine.files = start_file_indexer();
  // Recent-use data is read from disk through the real file system.
  engine.mru->store = load_mru(windows_file_system());
  return engine;
}

}  // namespace zel_launcher
