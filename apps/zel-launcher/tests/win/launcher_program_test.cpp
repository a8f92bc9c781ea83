// zel-launcher.exe itself under Wine: its command line, install, show and uninstall with the
// resident instance, the registry and the stored files, and the activation of a setting through a
// stand-in zel-app.exe beside it. Every wait is a generous poll against a deadline.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "core_model/text.h"
#include "engine.h"
#include "launcher_engine.h"
#include "palette.h"
#include "ranking.h"
#include "takeover.h"
#include "win_api/handles.h"
#include "win_api/process_runner.h"
#include "win_api/reg.h"

namespace zel_launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string utf8(const fs::path& p) { return core_model::utf16_to_wtf8(core_model::to_u16(p.native())); }

// Polls every 20 ms until the condition holds or 60 s have passed.
bool eventually(const std::function<bool()>& condition) {
  const ULONGLONG end = GetTickCount64() + 60000;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    Sleep(20);
  }
  return true;
}

HWND palette_window() { return FindWindowW(L"ZelLauncherPalette.v1", nullptr); }

bool on_a_monitor(HWND window) {
  RECT rect, common;
  const RECT screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return GetWindowRect(window, &rect) && IntersectRect(&common, &rect, &screen);
}

// What the user gets of the palette: shown, it is on a monitor, takes input and is an app window
// (taskbar, Alt+Tab); hidden, it is unmapped, or mapped but off every monitor, disabled and a
// tool window.
bool shown_to_user(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  return IsWindowVisible(window) && IsWindowEnabled(window) && on_a_monitor(window) &&
         (style & WS_EX_APPWINDOW) && !(style & WS_EX_TOOLWINDOW);
}

bool hidden_from_user(HWND window) {
  if (!IsWindowVisible(window)) return true;
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  return !IsWindowEnabled(window) && !on_a_monitor(window) && !(style & WS_EX_APPWINDOW) &&
         (style & WS_EX_TOOLWINDOW) && GetForegroundWindow() != window;
}

// The control with the keyboard focus on the window's thread.
HWND focus_of(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::string control_text(HWND control) {
  wchar_t buffer[1024] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
  return core_model::utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), wcslen(buffer)));
}

LRESULT send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 5000, &result);
  return static_cast<LRESULT>(result);
}

// The registry values the launcher touches, put back as they were after each test.
class SavedValue {
 public:
  SavedValue(const char* path, const char* name) : path_(path), name_(name) {
    if (auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, path_, KEY_READ)) {
      auto read = win_api::reg_query_value(*key, name_, RRF_RT_ANY);
      if (read.ok()) {
        DWORD type = 0;
        RegGetValueW(key->get(), nullptr, win_api::to_wide(name_).c_str(), RRF_RT_ANY, &type, nullptr, nullptr);
        saved_ = std::make_pair(type, read.data);
      }
    }
  }
  ~SavedValue() {
    auto key = win_api::reg_create_key(HKEY_CURRENT_USER, path_);
    if (!key) return;
    if (saved_) (void)win_api::reg_set_value(*key, name_, saved_->first, saved_->second);
    else (void)win_api::reg_delete_value_if_present(*key, name_);
  }

 private:
  std::string path_, name_;
  std::optional<std::pair<DWORD, std::vector<std::uint8_t>>> saved_;
};

std::optional<std::string> read_string(const char* path, const char* name) {
  auto key = win_api::reg_open_existing(HKEY_CURRENT_USER, path, KEY_READ);
  if (!key) return std::nullopt;
  return win_api::reg_get_string(*key, name);
}

std::optional<std::uint32_t> read_dword(const char* path, const char* name) {
  return win_api::reg_read_dword(HKEY_CURRENT_USER, path, name);
}

// A folder holding zel-launcher.exe (and, unless asked otherwise, the stand-in zel-app.exe), with
// LOCALAPPDATA pointed at a folder of its own for the launcher's files.
class LauncherFolder {
 public:
  explicit LauncherFolder(bool with_app = true) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = fs::path(temp) / ("qv-launcher-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()));
    fs::create_directories(root_ / "app");
    fs::create_directories(root_ / "data");
    fs::copy_file(QV_LAUNCHER_EXE, launcher());
    if (with_app) fs::copy_file(QV_STANDIN_EXE, app());
    SetEnvironmentVariableW(L"LOCALAPPDATA", (root_ / "data").c_str());
  }
  ~LauncherFolder() {
    stop_resident();
    SetEnvironmentVariableW(L"LOCALAPPDATA", nullptr);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path launcher() const { return root_ / "app" / "zel-launcher.exe"; }
  fs::path app() const { return root_ / "app" / "zel-app.exe"; }
  fs::path data() const { return root_ / "data" / "Quorvane"; }
  fs::path args_record() const { return root_ / "app" / "zel-app-args.txt"; }

  struct Run {
    std::uint32_t exit_code = 0;
    std::string error;
  };
  Run run(std::vector<std::string> args) {
    auto run = win_api::run_program(utf8(launcher()), args, 120s);
    EXPECT_TRUE(run) << run.error();
    if (!run) return {};
    return Run{run->exit_code, run->standard_error};
  }

  // Ends a resident instance a failed test left behind.
  static void stop_resident() {
    if (HWND window = palette_window()) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      win_api::OwnedHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
      PostMessageW(window, WM_APP + 2, 0, 0);
      if (process && WaitForSingleObject(process.get(), 10000) != WAIT_OBJECT_0) TerminateProcess(process.get(), 1);
    }
  }

 private:
  fs::path root_;
};

class LauncherProgram : public ::testing::Test {
 protected:
  SavedValue restore_{kLauncherKeyPath, kRestoreStateValue};
  SavedValue run_{kRunKeyPath, kRunValueName};
  SavedValue mode_{kSearchKeyPath, kTaskbarModeValue};
  void SetUp() override {
    LauncherFolder::stop_resident();
    auto key = win_api::reg_create_key(HKEY_CURRENT_USER, kLauncherKeyPath);
    if (key) (void)win_api::reg_delete_value_if_present(*key, kRestoreStateValue);
    auto search = win_api::reg_create_key(HKEY_CURRENT_USER, kSearchKeyPath);
    if (search) (void)win_api::reg_delete_value_if_present(*search, kTaskbarModeValue);
  }
};

TEST_F(LauncherProgram, RefusedCommandLinesAndMissingApp) {
  LauncherFolder folder(false);
  for (const char* argument : {"--SHOW", "show", "--help"}) {
    const auto run = folder.run({argument});
    EXPECT_EQ(run.exit_code, 1u) << argument;
    EXPECT_EQ(run.error, "Use --show, --install or --uninstall.\n") << argument;
  }
  const auto install = folder.run({"--install"});
  EXPECT_EQ(install.exit_code, 1u);
  EXPECT_EQ(install.error, "Place the launcher alongside the Quorvane application (zel-app.exe).\n");
  EXPECT_FALSE(palette_window());
  EXPECT_FALSE(read_string(kLauncherKeyPath, kRestoreStateValue));

  // Nothing installed: uninstall succeeds and touches nothing.
  const auto uninstall = folder.run({"--uninstall"});
  EXPECT_EQ(uninstall.exit_code, 0u);
  EXPECT_EQ(uninstall.error, "");
}

TEST_F(LauncherProgram, InstallShowUninstall) {
  LauncherFolder folder;
  const auto install = folder.run({"--install"});
  ASSERT_EQ(install.exit_code, 0u) << install.error;
  EXPECT_EQ(install.error, "");
  const HWND window = palette_window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(GetPropW(window, L"ZelLauncherReady.v1"));
  EXPECT_TRUE(hidden_from_user(window));  // installing does not show the palette
  const std::string command = startup_command(utf8(folder.launcher()));
  EXPECT_EQ(read_string(kRunKeyPath, kRunValueName), command);
  EXPECT_EQ(read_dword(kSearchKeyPath, kTaskbarModeValue), 0u);
  const auto record = read_string(kLauncherKeyPath, kRestoreStateValue);
  ASSERT_TRUE(record);
  EXPECT_EQ(*record, restore_state_json({std::nullopt, command}));

  // A second resident start while one is ready ends at once.
  EXPECT_EQ(folder.run({"--resident"}).exit_code, 0u);
  EXPECT_EQ(palette_window(), window);

  const auto show = folder.run({"--show"});
  EXPECT_EQ(show.exit_code, 0u) << show.error;
  EXPECT_TRUE(eventually([&] { return shown_to_user(window); }));
  EXPECT_TRUE(eventually([&] { return focus_of(window) == GetDlgItem(window, 1001); }));
  // Hidden and shown again, over and over: each show comes back with the focus in the query box.
  for (int round = 0; round < 3; ++round) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(eventually([&] { return hidden_from_user(window); })) << round;
    // A change of monitors while hidden keeps it off every monitor.
    PostMessageW(window, WM_DISPLAYCHANGE, 32, MAKELPARAM(1600, 1000));
    send(window, WM_NULL, 0, 0);
    EXPECT_TRUE(hidden_from_user(window)) << round;
    EXPECT_EQ(folder.run({"--show"}).exit_code, 0u);
    EXPECT_TRUE(eventually([&] { return shown_to_user(window); })) << round;
    EXPECT_TRUE(eventually([&] { return focus_of(window) == GetDlgItem(window, 1001); })) << round;
  }

  // The stored files the uninstall removes.
  fs::create_directories(folder.data());
  std::ofstream(folder.data() / "launcher-mru.tsv") << "q\tk\t1\t1\n";
  std::ofstream(folder.data() / "file-index-v2.dat") << "QVFIDX02";
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  win_api::OwnedHandle resident(OpenProcess(SYNCHRONIZE, FALSE, pid));
  ASSERT_TRUE(resident);

  const auto uninstall = folder.run({"--uninstall"});
  EXPECT_EQ(uninstall.exit_code, 0u) << uninstall.error;
  EXPECT_EQ(WaitForSingleObject(resident.get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(palette_window());
  EXPECT_FALSE(read_string(kLauncherKeyPath, kRestoreStateValue));
  EXPECT_FALSE(read_string(kRunKeyPath, kRunValueName));
  EXPECT_FALSE(read_dword(kSearchKeyPath, kTaskbarModeValue));  // missing before the install
  EXPECT_FALSE(fs::exists(folder.data() / "launcher-mru.tsv"));
  EXPECT_FALSE(fs::exists(folder.data() / "file-index-v2.dat"));
  EXPECT_TRUE(fs::exists(folder.data() / "launcher-setup.lock"));
}

// A damaged registration record of each kind: uninstall removes it with the launcher's Run value and
// warns; install over it starts over as a first install, warns, and a later uninstall is exact.
TEST_F(LauncherProgram, DamagedRecordsRoundTrip) {
  // REG_SZ stands for text that is not the record; its bytes are written as that text.
  const std::vector<std::pair<DWORD, std::vector<std::uint8_t>>> records = {
      {REG_BINARY, {1, 2, 3}}, {REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}}, {REG_DWORD, {7, 0, 0, 0}}, {REG_SZ, {}}};
  for (const auto& entry : records) {
    const DWORD type = entry.first;
    const std::vector<std::uint8_t>& bytes = entry.second;
    SCOPED_TRACE(type);
    LauncherFolder folder;
    const std::string command = startup_command(utf8(folder.launcher()));
    auto launcher_key = win_api::reg_create_key(HKEY_CURRENT_USER, kLauncherKeyPath);
    auto run_key = win_api::reg_create_key(HKEY_CURRENT_USER, kRunKeyPath);
    auto search_key = win_api::reg_create_key(HKEY_CURRENT_USER, kSearchKeyPath);
    ASSERT_TRUE(launcher_key && run_key && search_key);
    auto damage = [&] {
      if (type == REG_SZ) ASSERT_TRUE(win_api::reg_set_string(*launcher_key, kRestoreStateValue, "{\"previous_mode\":1,", REG_SZ));
      else ASSERT_TRUE(win_api::reg_set_value(*launcher_key, kRestoreStateValue, type, bytes));
    };

    damage();
    ASSERT_TRUE(win_api::reg_set_string(*run_key, kRunValueName, command, REG_SZ));
    const auto uninstall = folder.run({"--uninstall"});
    EXPECT_EQ(uninstall.exit_code, 0u) << uninstall.error;
    EXPECT_NE(uninstall.error.find("could not be read"), std::string::npos) << uninstall.error;
    EXPECT_FALSE(read_string(kLauncherKeyPath, kRestoreStateValue));
    EXPECT_FALSE(read_string(kRunKeyPath, kRunValueName));

    damage();
    const std::uint8_t mode2[4] = {2, 0, 0, 0};
    ASSERT_TRUE(win_api::reg_set_value(*search_key, kTaskbarModeValue, REG_DWORD, mode2));
    const auto install = folder.run({"--install"});
    EXPECT_EQ(install.exit_code, 0u) << install.error;
    EXPECT_NE(install.error.find(kReplacedDamagedRecord), std::string::npos) << install.error;
    const auto record = read_string(kLauncherKeyPath, kRestoreStateValue);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, restore_state_json({2u, command}));
    EXPECT_EQ(read_dword(kSearchKeyPath, kTaskbarModeValue), 0u);
    const auto undone = folder.run({"--uninstall"});
    EXPECT_EQ(undone.exit_code, 0u) << undone.error;
    EXPECT_EQ(undone.error, "");
    EXPECT_EQ(read_dword(kSearchKeyPath, kTaskbarModeValue), 2u);
    EXPECT_FALSE(read_string(kRunKeyPath, kRunValueName));
    (void)win_api::reg_delete_value_if_present(*search_key, kTaskbarModeValue);
  }
}

// A recorded mode outside Windows' own is not written back; the rest of the uninstall goes on.
TEST_F(LauncherProgram, UnknownRecordedModeIsLeftAlone) {
  LauncherFolder folder;
  const std::string command = startup_command(utf8(folder.launcher()));
  auto launcher_key = win_api::reg_create_key(HKEY_CURRENT_USER, kLauncherKeyPath);
  auto run_key = win_api::reg_create_key(HKEY_CURRENT_USER, kRunKeyPath);
  auto search_key = win_api::reg_create_key(HKEY_CURRENT_USER, kSearchKeyPath);
  ASSERT_TRUE(launcher_key && run_key && search_key);
  ASSERT_TRUE(win_api::reg_set_string(*launcher_key, kRestoreStateValue, restore_state_json({4294967295u, command}), REG_SZ));
  ASSERT_TRUE(win_api::reg_set_string(*run_key, kRunValueName, command, REG_SZ));
  const std::uint8_t hidden[4] = {0, 0, 0, 0};
  ASSERT_TRUE(win_api::reg_set_value(*search_key, kTaskbarModeValue, REG_DWORD, hidden));
  const auto uninstall = folder.run({"--uninstall"});
  EXPECT_EQ(uninstall.exit_code, 0u) << uninstall.error;
  EXPECT_NE(uninstall.error.find("4294967295"), std::string::npos) << uninstall.error;
  EXPECT_EQ(read_dword(kSearchKeyPath, kTaskbarModeValue), 0u);
  EXPECT_FALSE(read_string(kRunKeyPath, kRunValueName));
  EXPECT_FALSE(read_string(kLauncherKeyPath, kRestoreStateValue));
}

// Starts made at the same moment (a double click, the Run value at sign-in beside an install) leave
// exactly one resident instance; every other one ends at once with status 0.
TEST_F(LauncherProgram, ConcurrentResidentStartsLeaveOne) {
  LauncherFolder folder;
  std::vector<win_api::OwnedHandle> started;
  for (int i = 0; i < 5; ++i) {
    auto process = win_api::start_program_detached(utf8(folder.launcher()), "--resident");
    ASSERT_TRUE(process) << process.error();
    started.push_back(std::move(*process));
  }
  ASSERT_TRUE(eventually([] {
    const HWND window = palette_window();
    return window && GetPropW(window, L"ZelLauncherReady.v1");
  }));
  // All but the resident one end at once, each with status 0: a second resident starts nothing (a
  // late single-instance check left them running for many seconds with the engine's threads).
  const ULONGLONG end = GetTickCount64() + 10000;
  int running = 0;
  do {
    running = 0;
    for (const auto& process : started) running += WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
    if (running > 1) Sleep(20);
  } while (running > 1 && GetTickCount64() < end);
  ASSERT_EQ(running, 1);
  DWORD resident_pid = 0;
  GetWindowThreadProcessId(palette_window(), &resident_pid);
  for (const auto& process : started) {
    if (GetProcessId(process.get()) == resident_pid) continue;
    DWORD code = 99;
    ASSERT_TRUE(GetExitCodeProcess(process.get(), &code));
    EXPECT_EQ(code, 0u);
  }
  // Still one a moment later: none was waiting to come up behind the first.
  Sleep(500);
  running = 0;
  for (const auto& process : started) running += WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
  EXPECT_EQ(running, 1);
}

// The row the palette lists first for a settings query, found with the same ranking.
std::string first_setting_for(std::string_view query) {
  const auto rows = rank_results(setting_candidates(parse_query(query), launcher_settings_index()), kScopedResultCap);
  if (rows.empty()) return {};
  return std::get<ResultKind::Setting>(rows.front().kind.value).id;
}

void type_and_wait_for_rows(HWND window, const std::wstring& query) {
  const HWND edit = GetDlgItem(window, 1001);
  const HWND list = GetDlgItem(window, 1002);
  ASSERT_TRUE(edit && list);
  send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query.c_str()));
  ASSERT_TRUE(eventually([&] { return send(list, LB_GETCOUNT, 0, 0) > 0; }));
}

void press_enter(HWND window) {
  const HWND edit = GetDlgItem(window, 1001);
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
  PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
}

TEST_F(LauncherProgram, SettingOpensInZelAppAndAFailureIsShown) {
  LauncherFolder folder;
  ASSERT_EQ(folder.run({"--install"}).exit_code, 0u);
  const HWND window = palette_window();
  ASSERT_TRUE(window);
  ASSERT_EQ(folder.run({"--show"}).exit_code, 0u);
  ASSERT_TRUE(eventually([&] { return shown_to_user(window); }));

  const std::string expected = first_setting_for("settings:earbuds");
  ASSERT_FALSE(expected.empty());
  win_api::OwnedHandle started(CreateEventW(nullptr, TRUE, FALSE, L"Local\\QuorvaneLauncherStandIn"));
  type_and_wait_for_rows(window, L"settings:earbuds");
  press_enter(window);
  ASSERT_EQ(WaitForSingleObject(started.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  std::ifstream in(folder.args_record());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "--open-setting\n" + expected + "\n");
  EXPECT_TRUE(eventually([&] { return hidden_from_user(window); }));
  // The choice is remembered for the query.
  EXPECT_TRUE(eventually([&] { return fs::exists(folder.data() / "launcher-mru.tsv"); }));

  // Without zel-app.exe the activation fails: the palette stays open with the reason in its status.
  // The stand-in may still be exiting after it set its event; its image cannot be removed until then.
  ASSERT_TRUE(eventually([&] {
    std::error_code ignored;
    return fs::remove(folder.app(), ignored) || !fs::exists(folder.app());
  }));
  PostMessageW(window, WM_APP + 1, 0, 0);
  ASSERT_TRUE(eventually([&] { return shown_to_user(window); }));
  type_and_wait_for_rows(window, L"settings:earbuds");
  press_enter(window);
  const HWND status = GetDlgItem(window, 1003);
  const std::string prefix = "Couldn't start " + utf8(folder.app()) + ": ";
  EXPECT_TRUE(eventually([&] { return control_text(status).rfind(prefix, 0) == 0; })) << control_text(status);
  EXPECT_TRUE(shown_to_user(window));

  EXPECT_EQ(folder.run({"--uninstall"}).exit_code, 0u);
  EXPECT_FALSE(palette_window());
}

}  // namespace
}  // namespace zel_launcher
