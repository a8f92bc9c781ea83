// The Windows sources of the engine: the Start-menu walk over fixture shortcuts, App Paths from
// fixture registry entries, window enumeration and switching with test windows, and a watcher
// seeing changes in a temporary root.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app_search.h"
#include "core_model/text.h"
#include "indexer.h"
#include "launcher_engine.h"
#include "window_search.h"
#include "win_api/com.h"
#include "win_api/privacy.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

namespace fs = std::filesystem;

// Converts the native UTF-16 path to WTF-8, the string form the engine's entries and index use, so
// the two can be compared directly.
std::string utf8(const fs::path& p) { return core_model::utf16_to_wtf8(core_model::to_u16(p.native())); }

// A fresh folder under the temporary folder, removed afterwards.
class TempFolder {
 public:
  // The process id and tick count keep separate test runs apart. Folders made in one test use
  // distinct stems, so they never share a name within one tick.
  explicit TempFolder(const char* stem) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = fs::path(temp) / (std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                              std::to_string(GetTickCount64()));
    fs::create_directories(path_);
  }
  // Errors are swallowed, so cleanup never throws from the destructor.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Creates any missing parent folders and writes one byte.
void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

// Saves a real shortcut through the shell-link COM object, so COM must be entered on this thread
// first. A failed ASSERT returns from this helper only, and the test continues already marked
// failed.
void make_shortcut(const fs::path& at, const std::wstring& target) {
  fs::create_directories(at.parent_path());
  win_api::ComPtr<IShellLinkW> link;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.put_void())));
  ASSERT_TRUE(SUCCEEDED(link->SetPath(target.c_str())));
  win_api::ComPtr<IPersistFile> file;
  ASSERT_TRUE(SUCCEEDED(link.query(IID_IPersistFile, file)));
  ASSERT_TRUE(SUCCEEDED(file->Save(at.c_str(), TRUE)));
}

// Returns the first entry whose name and subtitle both match exactly, or null.
const AppEntry* find_app(const std::vector<AppEntry>& list, std::string_view name, std::string_view subtitle) {
  for (const AppEntry& e : list)
    if (e.name == name && e.subtitle == subtitle) return &e;
  return nullptr;
}

// Both roots are scanned into one vector, the user's first. The user's shortcut at
// Accessories\Notepad.lnk then stands for the common root's copy at the same relative path. A
// top-level shortcut scores 12 and one two folders down scores 4.
TEST(StartMenuWalk, FixtureShortcutsOfBothRoots) {
  // The apartment guard stays alive for the whole test, as make_shortcut needs it.
  auto apartment = enter_com_apartment();
  ASSERT_TRUE(apartment) << apartment.error();
  TempFolder user("qv-start-user"), common("qv-start-common"), programs("qv-start-programs");
  const fs::path tool = programs.path() / "EnvTool.exe";
  touch(tool);
  make_shortcut(user.path() / "Microsoft Edge.lnk", L"C:\\Program Files\\Edge\\msedge.exe");
  make_shortcut(user.path() / "Accessories" / "Notepad.lnk", L"C:\\windows\\notepad.exe");
  make_shortcut(common.path() / "Accessories" / "Notepad.lnk", L"C:\\windows\\system32\\notepad.exe");
  make_shortcut(common.path() / "Tools" / "Deep" / "Env Tool.lnk", tool.native());
  touch(user.path() / "Help.url");
  touch(user.path() / "desktop.ini");
  touch(common.path() / "Putty.EXE");
  std::vector<AppEntry> scanned;
  scan_start_menu_root(utf8(user.path()), scanned);
  scan_start_menu_root(utf8(common.path()), scanned);

  const AppEntry* edge = find_app(scanned, "Microsoft Edge", "App · Start menu shortcut");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->keywords, (std::vector<std::string>{"msedge", "edge"}));
  EXPECT_EQ(edge->target, AppTarget::path(utf8(user.path() / "Microsoft Edge.lnk")));
  EXPECT_EQ(edge->score_adjust, 12);

  // One Notepad: the user's copy wins over the all-users copy in the same folder.
  const AppEntry* notepad = find_app(scanned, "Notepad", "App · Start menu · Accessories");
  ASSERT_TRUE(notepad);
  EXPECT_EQ(notepad->target, AppTarget::path(utf8(user.path() / "Accessories" / "Notepad.lnk")));
  EXPECT_EQ(notepad->keywords, (std::vector<std::string>{"notepad"}));

  const AppEntry* env = find_app(scanned, "Env Tool", "App · Start menu · Tools\\Deep");
  ASSERT_TRUE(env);
  EXPECT_EQ(env->keywords, (std::vector<std::string>{"envtool"}));  // the shortcut's target, read through the shell
  // Search text is the lowercased folder path, a space, then the lowercased name.
  EXPECT_EQ(env->search_text, "tools\\deep env tool");
  EXPECT_EQ(env->score_adjust, 4);

  // A .url file is listed with the noise adjustment. An .EXE file is listed despite the upper-case
  // extension, and desktop.ini is skipped. That gives five entries in all.
  const AppEntry* help = find_app(scanned, "Help", "App · Start menu shortcut");
  ASSERT_TRUE(help);
  EXPECT_EQ(help->score_adjust, kNoiseAdjust);
  const AppEntry* putty = find_app(scanned, "Putty", "App · Start menu shortcut");
  ASSERT_TRUE(putty);
  EXPECT_EQ(putty->keywords, (std::vector<std::string>{"putty"}));
  EXPECT_EQ(scanned.size(), 5u);  // desktop.ini is no app; Notepad once
}

TEST(StartMenuWalk, LinksToFoldersAreNotEntered) {
  TempFolder root("qv-start-links");
  touch(root.path() / "Real" / "Inside.exe");
  std::error_code ec;
  fs::create_directory_symlink(root.path() / "Real", root.path() / "Alias", ec);
  if (ec) GTEST_SKIP() << "no directory links here: " << ec.message();
  std::vector<AppEntry> scanned;
  scan_start_menu_root(utf8(root.path()), scanned);
  ASSERT_EQ(scanned.size(), 1u);
  EXPECT_EQ(scanned[0].subtitle, "App · Start menu · Real");
}

// Deletes the test tree before and after each test, so each starts from an empty key and leaves
// nothing in HKEY_CURRENT_USER.
class AppPathsKey : public ::testing::Test {
 protected:
  static constexpr const char* kKey = "Software\\Quorvane Tests\\App Paths";
  AppPathsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane Tests"); }
  ~AppPathsKey() override { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Quorvane Tests"); }
  // Each command gets its own subkey, with the path in the default (empty-named) value. A failed
  // ASSERT ends only this helper.
  void add(const char* name, const std::string& value, DWORD type = REG_SZ) {
    auto key = win_api::reg_create_key(HKEY_CURRENT_USER, std::string(kKey) + "\\" + name);
    ASSERT_TRUE(key) << key.error();
    ASSERT_TRUE(win_api::reg_set_string(*key, "", value, type));
  }
};

TEST_F(AppPathsKey, RegisteredCommandsThatExist) {
  TempFolder folder("qv-app-paths");
  const fs::path tool = folder.path() / "Tool.exe";
  touch(tool);
  const fs::path other = folder.path() / "Other.EXE";
  touch(other);
  // Surrounding spaces and quotes are trimmed before the file is checked.
  add("tool.exe", "  \"" + utf8(tool) + "\"  ");
  add("Other.exe", utf8(other));  // already covered by an entry's keyword
  // The uninstaller name, the missing file, the relative path and the non-.exe name are all
  // expected to be dropped. Only tool and expanded get through.
  add("unins000.exe", utf8(tool));
  add("missing.exe", utf8(folder.path() / "missing.exe"));
  add("relative.exe", "Tool.exe");
  add("notes.txt", utf8(tool));
  const std::string expand_name = folder.path().filename().string();
  // A REG_EXPAND_SZ value is expanded, so %TEMP% leads back into this test's folder.
  add("expanded.exe", "%TEMP%\\" + expand_name + "\\Tool.exe", REG_EXPAND_SZ);

  std::vector<AppEntry> catalogue;
  // Seeded entry whose keyword "other" covers Other.exe.
  AppEntry covered = make_app_entry("Something", "s", AppTarget::path("C:\\s.lnk"), 12);
  covered.keywords.push_back("other");
  catalogue.push_back(covered);
  scan_app_paths_under(catalogue, kKey);
  // The seeded entry plus the two added commands.
  ASSERT_EQ(catalogue.size(), 3u);
  std::set<std::string> names;
  for (std::size_t i = 1; i < catalogue.size(); ++i) {
    names.insert(catalogue[i].name);
    EXPECT_EQ(catalogue[i].subtitle, "App · Registered command");
    EXPECT_EQ(catalogue[i].score_adjust, 6);
    EXPECT_TRUE(core_model::ends_with_ignore_ascii_case(catalogue[i].target.text, "\\Tool.exe"));
  }
  EXPECT_EQ(names, (std::set<std::string>{"tool", "expanded"}));
}

// ---- Windows ------------------------------------------------------------------------------------

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// The window class is registered once, on first use, through the static initializer. Windows are
// shown without taking activation.
HWND make_window(const wchar_t* title, DWORD ex_style, HWND owner = nullptr) {
  static const ATOM cls = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QuorvaneWindowSearchTest";
    return RegisterClassW(&wc);
  }();
  (void)cls;
  // Pop-up windows: Wine without a window manager takes seconds to withdraw a captioned one.
  HWND h = CreateWindowExW(ex_style, L"QuorvaneWindowSearchTest", title, WS_POPUP, 10, 10, 200, 100, owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  return h;
}

const WindowEntry* find_window(const std::vector<WindowEntry>& list, HWND h) {
  for (const WindowEntry& w : list)
    if (w.hwnd == reinterpret_cast<std::uintptr_t>(h)) return &w;
  return nullptr;
}

// Of six windows, only main and the owned window with WS_EX_APPWINDOW should be listed. A tool
// window, an owned window without that style, a title of blanks and a hidden window are all
// skipped. The title is kept untrimmed.
TEST(WindowEnumeration, CandidatesAmongTestWindows) {
  HWND main = make_window(L"  Quorvane test window  ", 0);
  HWND tool = make_window(L"Tool palette", WS_EX_TOOLWINDOW);
  HWND owned = make_window(L"Owned dialog", 0, main);
  HWND owned_app = make_window(L"Owned app window", WS_EX_APPWINDOW, main);
  HWND blank = make_window(L"   ", 0);
  HWND hidden = make_window(L"Hidden", 0);
  ShowWindow(hidden, SW_HIDE);
  ASSERT_TRUE(main && tool && owned && owned_app && blank && hidden);

  // This process's windows count only when another process is the launcher.
  EXPECT_FALSE(find_window(enumerate_windows(), main));
  // Passing an id other than this process's lets its own windows be listed.
  const auto list = enumerate_windows(0xFFFFFFF0u);
  const WindowEntry* found = find_window(list, main);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "  Quorvane test window  ");
  EXPECT_EQ(found->process_id, GetCurrentProcessId());
  EXPECT_EQ(found->thread_id, GetCurrentThreadId());
  EXPECT_TRUE(find_window(list, owned_app));
  for (HWND skipped : {tool, owned, blank, hidden}) EXPECT_FALSE(find_window(list, skipped));

  // Switching checks the window is still the one found.
  EXPECT_EQ(switch_to_window(found->hwnd, found->process_id, found->thread_id + 1), std::string(kWindowClosed));
  const auto switched = switch_to_window(found->hwnd, found->process_id, found->thread_id);
  // Activation either succeeds or is refused by the system's foreground rules; either outcome
  // passes.
  EXPECT_TRUE(!switched || *switched == kSwitchRefused) << *switched;
  // Copied before windows are destroyed, so the entry's ids are still at hand.
  const WindowEntry entry = *found;
  // A window closed between the search and the activation. (The windows Wine treats as managed,
  // the active one and the app window, are left to the end of the process: without a window
  // manager each takes seconds to close.)
  for (HWND h : {owned, tool, blank, hidden}) DestroyWindow(h);
  // A destroyed handle also reports kWindowClosed.
  EXPECT_EQ(switch_to_window(reinterpret_cast<std::uintptr_t>(blank), entry.process_id, entry.thread_id),
            std::string(kWindowClosed));
}

// ---- Watching -----------------------------------------------------------------------------------

TEST(Watcher, SeesFilesCreatedAndRemovedInARoot) {
  // The channel and flag are shared pointers captured by value, so they outlive this test for the
  // detached thread.
  TempFolder root("qv-watch");
  // Wine reports changes in the root folder itself (not in its subfolders), so the files go there.
  auto channel = std::make_shared<EventChannel>();
  auto rescan = std::make_shared<std::atomic<bool>>(false);
  const auto watched = std::make_shared<const WatchedRoot>(WatchedRoot{utf8(root.path())});
  // The watch blocks for as long as the process lives; the thread is left to end with it.
  std::thread([=] { watch_root(watched, *channel, *rescan); }).detach();

  // Changes made before the watch is in place are not reported: repeat until the first arrives.
  std::optional<WatchEvent> event;
  // Up to 100 probes, 200 ms each, allow about 20 s for the watch to start reporting.
  for (int attempt = 0; attempt < 100 && !event; ++attempt) {
    touch(root.path() / ("probe" + std::to_string(attempt) + ".txt"));
    event = channel->receive_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(event) << "no change was reported";
  // Drains the remaining probe events until 300 ms pass with none.
  while (channel->receive_for(std::chrono::milliseconds(300))) {
  }

  touch(root.path() / "created.txt");
  std::optional<WatchEvent> added;
  // Events for other paths are skipped. Each wait gives up after 20 s.
  while (auto e = channel->receive_for(std::chrono::seconds(20))) {
    if (e->relative_path == "created.txt") {
      added = e;
      break;
    }
  }
  ASSERT_TRUE(added);
  EXPECT_TRUE(added->added);
  // The event points back to the root it was seen in.
  EXPECT_EQ(added->root->path, utf8(root.path()));

  fs::remove(root.path() / "created.txt");
  std::optional<WatchEvent> removed;
  while (auto e = channel->receive_for(std::chrono::seconds(20))) {
    // A removal is an event whose added flag is false.
    if (e->relative_path == "created.txt" && !e->added) {
      removed = e;
      break;
    }
  }
  ASSERT_TRUE(removed);
}

// Six live entries: the root, visible.txt, hidden.txt, folder, deeper and leaf.bin. The hidden
// file counts too.
TEST(IndexerFiles, ListsHiddenItemsAndTellsFoldersFromLinks) {
  TempFolder root("qv-list");
  touch(root.path() / "visible.txt");
  touch(root.path() / "hidden.txt");
  SetFileAttributesW((root.path() / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  fs::create_directories(root.path() / "folder" / "deeper");
  touch(root.path() / "folder" / "deeper" / "leaf.bin");
  FileIndex index;
  ASSERT_TRUE(rebuild_file_index(ScanTarget::only(index), {utf8(root.path())}, {}, windows_indexer_file_system()));
  const std::string r = utf8(root.path());
  for (const char* rel : {"visible.txt", "hidden.txt", "folder\\deeper\\leaf.bin"})
    EXPECT_TRUE(find_entry(index, r, rel).first) << rel;
  EXPECT_EQ(live_count(index), 6u);
  // A missing path has no attributes, and a real folder counts as descendable.
  EXPECT_FALSE(windows_indexer_file_system().attributes(r + "\\missing"));
  EXPECT_TRUE(is_descendable(*windows_indexer_file_system().attributes(r + "\\folder")));
}

// The palette finds the same app-permission pages as the main window, this machine's included.
TEST(SettingsIndex, HoldsThisMachinesPrivacyCapabilities) {
  // Creates a capability subkey under the consent store. It is deleted right after the index is
  // built, before any later assertion can end the test.
  const std::string key = std::string(win_api::kConsentStoreKey) + "\\quorvaneTestCapability";
  ASSERT_TRUE(win_api::reg_create_key(HKEY_CURRENT_USER, key));
  const auto index = launcher_settings_index();
  RegDeleteTreeW(HKEY_CURRENT_USER, win_api::to_wide(key).c_str());
  const auto found = std::find_if(index.begin(), index.end(),
                                  [](const auto& entry) { return entry.id == "privacy.quorvaneTestCapability"; });
  ASSERT_NE(found, index.end());
  EXPECT_EQ(found->privacy_capability, "quorvaneTestCapability");
}

}  // namespace
}  // namespace zel_launcher
