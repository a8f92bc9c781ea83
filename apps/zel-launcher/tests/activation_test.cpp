/*
 * Tests the activation of search results against FakeSystem. FakeSystem records every route,
 * started program, opened item and copy instead of touching the system, and its public fields let
 * each test choose the outcomes. empty_engine builds an engine with nothing indexed and an empty
 * MRU store. recorded reads that store's entries under its shared lock, so each test can check
 * what an activation remembered.
 */
#include "activation.h"

#include <gtest/gtest.h>

#include <set>

namespace zel_launcher {
namespace {

class FakeSystem final : public ActivationSystem {
 public:
  // Whether send_route reports that a running app took the route; when false, activation falls
  // back to starting the app.
  bool route_taken = false;
  std::vector<std::string> routes;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  // When set, start_program fails with this text and records nothing.
  std::optional<std::string> start_error;
  // Paths that open_path, item_exists and copy_file treat as present; any other path gets
  // unavailable_text.
  std::set<std::string> existing;
  std::vector<std::string> opened, copied_text, copied_files;
  std::optional<std::string> open_error;

  bool send_route(std::string_view route) override {
    routes.emplace_back(route);
    return route_taken;
  }
  // A fixed path, so tests can check that the app is looked for in the same folder.
  win_api::Result<std::string> own_executable_path() override { return std::string("C:\\Apps\\Quorvane\\zel-launcher.exe"); }
  win_api::Status start_program(const std::string& path, const std::vector<std::string>& arguments) override {
    if (start_error) return win_api::fail(*start_error);
    started.emplace_back(path, arguments);
    return win_api::Ok{};
  }
  std::optional<std::string> launch_app(const AppTarget& target) override {
    opened.push_back("app " + target.text);
    return std::nullopt;
  }
  std::optional<std::string> open_path(const std::string& path) override {
    if (open_error) return open_error;
    if (!existing.count(path)) return unavailable_text(path);
    opened.push_back(path);
    return std::nullopt;
  }
  // Always reports the window as closed, so the tests see window activations fail.
  std::optional<std::string> switch_to_window(std::uintptr_t, std::uint32_t, std::uint32_t) override {
    return std::string(kWindowClosed);
  }
  std::optional<std::string> copy_text(std::string_view text) override {
    copied_text.emplace_back(text);
    return std::nullopt;
  }
  bool item_exists(const std::string& path) override { return existing.count(path) > 0; }
  std::optional<std::string> copy_file(const std::string& path) override {
    if (!existing.count(path)) return unavailable_text(path);
    copied_files.push_back(path);
    return std::nullopt;
  }
};

LauncherEngine empty_engine() { return make_engine({}, {}, nullptr, MruStore{}, SearchEnvironment{}); }

// Builds a Setting result whose key is "setting:" followed by the id, which is the key the MRU
// records.
LauncherResult setting(std::string id) {
  return LauncherResult{{ResultKind::Setting{id}}, "Display", "Setting", "setting:" + id};
}

std::vector<MruEntry> recorded(const LauncherEngine& engine) {
  // Copies the entries while holding a shared lock on the engine's MRU state.
  std::shared_lock guard(engine.mru->lock);
  return engine.mru->store.entries;
}

TEST(ActivateResult, SettingGoesToTheRunningAppOrStartsItBeside) {
  {
    FakeSystem system;
    system.route_taken = true;
    const LauncherEngine engine = empty_engine();
    // When the running app takes the route, no program is started, and the MRU records the query
    // in lower case, "Disp" as "disp", with the result's key.
    EXPECT_EQ(activate_result(engine, "Disp", setting("display.scale"), system), std::nullopt);
    EXPECT_EQ(system.routes, std::vector<std::string>{"display.scale"});
    EXPECT_TRUE(system.started.empty());
    ASSERT_EQ(recorded(engine).size(), 1u);
    EXPECT_EQ(recorded(engine)[0].query, "disp");
    EXPECT_EQ(recorded(engine)[0].key, "setting:display.scale");
  }
  {
    FakeSystem system;
    const LauncherEngine engine = empty_engine();
    // No running app took the route, so the app beside the launcher is started with --open-setting
    // and the id.
    EXPECT_EQ(activate_result(engine, "display", setting("display.scale"), system), std::nullopt);
    ASSERT_EQ(system.started.size(), 1u);
    EXPECT_EQ(system.started[0].first, "C:\\Apps\\Quorvane\\zel-app.exe");
    EXPECT_EQ(system.started[0].second, (std::vector<std::string>{"--open-setting", "display.scale"}));
    EXPECT_EQ(recorded(engine).size(), 1u);
  }
  {
    FakeSystem system;
    system.start_error = "The system cannot find the file specified. (os error 2)";
    const LauncherEngine engine = empty_engine();
    // A failed start returns the error prefixed with the program path and records nothing in the
    // MRU.
    EXPECT_EQ(activate_result(engine, "display", setting("display.scale"), system),
              "Couldn't start C:\\Apps\\Quorvane\\zel-app.exe: The system cannot find the file specified. (os error 2)");
    EXPECT_TRUE(recorded(engine).empty());
  }
}

TEST(ActivateResult, EveryKindAndWhatIsRecorded) {
  FakeSystem system;
  system.existing = {"C:\\doc\\report.pdf"};
  const LauncherEngine engine = empty_engine();
  const LauncherResult calc{{ResultKind::Copy{"42"}}, "6*7 = 42", "Calculator", "copy:42"};
  const LauncherResult file{{ResultKind::File{"C:\\doc\\report.pdf"}}, "report.pdf", "File", "file:C:\\doc\\report.pdf"};
  const LauncherResult gone{{ResultKind::File{"C:\\doc\\gone.txt"}}, "gone.txt", "File", "file:C:\\doc\\gone.txt"};
  const LauncherResult app{{ResultKind::App{AppTarget::shell("Pkg!App")}}, "Pkg", "App", "app:Pkg|Pkg!App"};
  const LauncherResult window{{ResultKind::Window{5, 6, 7}}, "Notes", "Running window", "window:Notes"};

  // Copy results copy their text, File results open their path, and App results go to launch_app.
  EXPECT_EQ(activate_result(engine, "6*7", calc, system), std::nullopt);
  EXPECT_EQ(system.copied_text, std::vector<std::string>{"42"});
  EXPECT_EQ(activate_result(engine, "rep", file, system), std::nullopt);
  EXPECT_EQ(activate_result(engine, "pkg", app, system), std::nullopt);
  EXPECT_EQ(system.opened, (std::vector<std::string>{"C:\\doc\\report.pdf", "app Pkg!App"}));
  // The failed activations, the missing file and the closed window, are not recorded.
  EXPECT_EQ(activate_result(engine, "gone", gone, system), "This item is no longer available: C:\\doc\\gone.txt");
  EXPECT_EQ(activate_result(engine, "notes", window, system), kWindowClosed);

  std::vector<std::string> keys;
  for (const MruEntry& e : recorded(engine)) keys.push_back(e.key);
  // The MRU lists the most recent successful activation first.
  EXPECT_EQ(keys, (std::vector<std::string>{"app:Pkg|Pkg!App", "file:C:\\doc\\report.pdf", "copy:42"}));
}

TEST(RowActions, PathRowsOnly) {
  FakeSystem system;
  system.existing = {"C:\\a.exe"};
  const LauncherResult exe{{ResultKind::App{AppTarget::path("C:\\a.exe")}}, "a", "App", "k"};
  const LauncherResult deleted{{ResultKind::File{"C:\\old.txt"}}, "old.txt", "File", "k"};
  const LauncherResult window{{ResultKind::Window{1, 2, 3}}, "w", "Window", "k"};

  // Only path rows are checked for existence; window and setting rows always pass.
  EXPECT_EQ(check_result_available(exe, system), std::nullopt);
  EXPECT_EQ(check_result_available(deleted, system), "This item is no longer available: C:\\old.txt");
  EXPECT_EQ(check_result_available(window, system), std::nullopt);
  EXPECT_EQ(check_result_available(setting("x"), system), std::nullopt);

  // A Window result has no file to copy, while an App with a path target is copied by that path.
  EXPECT_EQ(copy_result_as_file(window, system), kNotCopyableAsFile);
  EXPECT_EQ(copy_result_as_file(exe, system), std::nullopt);
  EXPECT_EQ(system.copied_files, std::vector<std::string>{"C:\\a.exe"});
  EXPECT_EQ(copy_result_path(setting("x"), system), kNoFilePath);
  // The path of a deleted file can still be copied.
  EXPECT_EQ(copy_result_path(deleted, system), std::nullopt);
  EXPECT_EQ(system.copied_text, std::vector<std::string>{"C:\\old.txt"});
}

TEST(RowActions, PathsBesideAndDropBlock) {
  // The last path component after a backslash is replaced and UNC prefixes are kept; a bare name
  // is replaced whole.
  EXPECT_EQ(zel_app_path_beside("C:\\A B\\zel-launcher.exe"), "C:\\A B\\zel-app.exe");
  EXPECT_EQ(zel_app_path_beside("\\\\server\\share\\x.exe"), "\\\\server\\share\\zel-app.exe");
  EXPECT_EQ(zel_app_path_beside("zel-launcher.exe"), "zel-app.exe");

  const auto block = drop_files_block("C:\\\xC3\xA9");  // "C:\é"
  const std::vector<std::uint8_t> want = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                          'C', 0, ':', 0, '\\', 0, 0xE9, 0, 0, 0, 0, 0};
  EXPECT_EQ(block, want);
}

}  // namespace
}  // namespace zel_launcher
