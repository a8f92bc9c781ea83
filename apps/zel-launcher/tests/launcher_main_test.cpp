/*
 * Drives launcher_main through a scripted LauncherHost and checks, for each command-line role, the
 * exact order of side effects, the return code and where messages go. FakeHost writes every call
 * that changes something into a journal. Its clock moves only when the launcher sleeps, and sleeps
 * are counted as polls, so a test can schedule readiness or a child's exit for a given poll. Each
 * test sets the fake's fields first, calls launcher_main, and then compares the journal, the error
 * lines, the message boxes and the result. The argument table and the exit-text formatters are
 * tested directly.
 */
#include "launcher_main.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel_launcher {
namespace {

using namespace std::chrono_literals;

// The system as the roles see it: a clock that only the polling sleep moves, a resident that
// becomes ready (or ends) after a given number of polls, and a journal of the calls that change
// something.
class FakeHost final : public LauncherHost {
 public:
  // The resident handed back by start_resident. It reads the host's poll count and exit settings
  // on every exit_code query. Its destructor journals "release child", so the journal shows the
  // point where the launcher drops the handle.
  struct Child final : ResidentProcess {
    FakeHost* host;
    explicit Child(FakeHost* h) : host(h) {}
    ~Child() override { host->journal.push_back("release child"); }
    win_api::Result<std::optional<std::uint32_t>> exit_code() override {
      if (host->exit_query_fails) return win_api::fail("The handle is invalid. (os error 6)");
      // A failing query wins over an exit. An exit is reported only once polls reach
      // exit_after_polls; before that, an empty optional means the child is still running.
      if (host->child_exit && host->polls >= host->exit_after_polls) return std::optional<std::uint32_t>(*host->child_exit);
      return std::optional<std::uint32_t>{};
    }
    void terminate_and_wait() override { host->journal.push_back("terminate child"); }
  };

  std::vector<std::string> journal;
  bool ready = false;
  int ready_after_polls = -1;  // the started child becomes ready after this many polls; -1 never
  std::optional<std::uint32_t> child_exit;
  // With the default of 0, a set child_exit is reported from the very first query.
  int exit_after_polls = 0;
  bool exit_query_fails = false;
  int polls = 0;
  bool started = false;
  bool registered = false;
  bool post_show_fails = false;
  // By default registering a path succeeds and marks the host registered, and an uninstall
  // (nullopt) clears the mark. Tests swap this out to inject failures. install_launcher journals
  // before calling it, so a failed attempt still appears in the journal.
  std::function<win_api::Result<TakeoverDone>(const std::optional<std::string>&)> install = [this](const auto& path) {
    registered = path.has_value();
    return win_api::Result<TakeoverDone>(TakeoverDone{});
  };
  bool app_beside = true;
  std::optional<std::string> lock_error;
  std::optional<std::string> stop_error;
  std::chrono::steady_clock::time_point clock{};
  std::vector<std::string> errors;
  std::vector<std::pair<std::string, bool>> boxes;

  void harden_dll_search_path() override { journal.push_back("harden"); }
  bool signal_show() override {
    // With no ready resident nothing is journaled and false comes back. post_show_fails journals
    // the show but reports it as not posted.
    if (!ready) return false;
    journal.push_back("show");
    return !post_show_fails;
  }
  bool resident_ready() override {
    // Readiness comes only after start_resident, once polls reach ready_after_polls, so 0 means
    // ready at the first check after the start. After that it stays true until stop_resident
    // clears it.
    if (!ready && started && ready_after_polls >= 0 && polls >= ready_after_polls) ready = true;
    return ready;
  }
  win_api::Result<std::shared_ptr<void>> acquire_setup_lock() override {
    if (lock_error) return win_api::fail(*lock_error);
    journal.push_back("lock");
    // The lock is a null shared_ptr whose deleter journals "unlock". Tests check that it is the
    // last entry to prove that every path releases the lock.
    return std::shared_ptr<void>(nullptr, [this](void*) { journal.push_back("unlock"); });
  }
  win_api::Result<std::string> own_executable_path() override { return std::string("C:\\Q\\zel-launcher.exe"); }
  // Only the app path in the launcher's own folder counts as a file; clearing app_beside makes it
  // missing.
  bool is_regular_file(const std::string& path) override { return app_beside && path == "C:\\Q\\zel-app.exe"; }
  win_api::Result<std::unique_ptr<ResidentProcess>> start_resident(const std::string& executable) override {
    journal.push_back("start " + executable);
    started = true;
    return std::unique_ptr<ResidentProcess>(std::make_unique<Child>(this));
  }
  std::chrono::steady_clock::time_point now() override { return clock; }
  void sleep(std::chrono::milliseconds pause) override {
    // The launcher must poll every 40 ms. Because only this call moves the clock, a deadline is
    // measured in polls.
    EXPECT_EQ(pause, 40ms);
    clock += pause;
    ++polls;
  }
  bool restore_state_present() override { return registered; }
  win_api::Result<TakeoverDone> install_launcher(const std::optional<std::string>& path) override {
    journal.push_back(path ? "install " + *path : "uninstall");
    return install(path);
  }
  win_api::Status stop_resident() override {
    journal.push_back("stop");
    if (stop_error) return win_api::fail(*stop_error);
    // A failing stop leaves ready set, so the resident still counts as running.
    ready = false;
    return win_api::Ok{};
  }
  std::optional<std::string> delete_index_files() override {
    journal.push_back("delete files");
    return std::nullopt;
  }
  win_api::Status run_resident() override {
    journal.push_back("run resident");
    return win_api::Ok{};
  }
  void write_error_line(std::string_view text) override { errors.emplace_back(text); }
  void show_message_box(std::string_view text, bool warning) override { boxes.emplace_back(std::string(text), warning); }
};

// Only the first argument picks the role, so "--show --uninstall" is Show. Matching is exact:
// upper case, a missing dash or a trailing space gives Unknown. Only no arguments and "--restore"
// report in a message box.
TEST(LauncherRoles, ArgumentTable) {
  using V = std::vector<std::string>;
  struct Case {
    V args;
    LauncherRole role;
    bool box;
  } cases[] = {
      {{}, LauncherRole::Show, true},
      {{"--show"}, LauncherRole::Show, false},
      {{"--show", "--uninstall"}, LauncherRole::Show, false},
      {{"--install"}, LauncherRole::Install, false},
      {{"--resident"}, LauncherRole::Resident, false},
      {{"--uninstall"}, LauncherRole::Uninstall, false},
      {{"--restore"}, LauncherRole::Restore, true},
      {{"--SHOW"}, LauncherRole::Unknown, false},
      {{"show"}, LauncherRole::Unknown, false},
      {{""}, LauncherRole::Unknown, false},
      {{"--install "}, LauncherRole::Unknown, false},
  };
  for (const Case& c : cases) {
    // The streamed text names the failing case: its first argument, or "(none)".
    EXPECT_EQ(choose_role(c.args), c.role) << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(reports_in_message_box(c.args), c.box);
  }
}

// An unknown role gets the usage text as an error line and exit code 1. Only hardening ran, so
// hardening comes before the role check.
TEST(LauncherRoles, UnknownArgumentIsRefusedWithoutBox) {
  FakeHost host;
  EXPECT_EQ(launcher_main(host, {"--SHOW"}), 1);
  EXPECT_EQ(host.errors, std::vector<std::string>{kUsage});
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(host.journal, std::vector<std::string>{"harden"});
}

TEST(LauncherRoles, ExitStatusTexts) {
  EXPECT_EQ(exited_during_startup_text(3), "Quorvane Search exited during startup (exit code: 3).");
  // 3 prints in decimal and 0xC0000005 in lower-case hex. 0x7FFFFFFF still prints as 2147483647,
  // so hex starts above that value.
  EXPECT_EQ(exited_during_startup_text(0xC0000005), "Quorvane Search exited during startup (exit code: 0xc0000005).");
  EXPECT_EQ(exit_status_text(0x7FFFFFFF), "exit code: 2147483647");
}

// Show with a resident already ready signals it straight away, with no lock, start or
// registration.
TEST(LauncherRoles, ShowWithReadyResidentTakesNoLock) {
  FakeHost host;
  host.ready = true;
  EXPECT_EQ(launcher_main(host, {}), 0);
  EXPECT_EQ(host.journal, (std::vector<std::string>{"harden", "show"}));
}

// The same host is reused and its journal keeps growing, so the second run is checked only by its
// last entry.
TEST(LauncherRoles, ResidentWhenOneIsReadyDoesNothing) {
  FakeHost host;
  host.ready = true;
  EXPECT_EQ(launcher_main(host, {"--resident"}), 0);
  EXPECT_EQ(host.journal, (std::vector<std::string>{"harden"}));
  host.ready = false;
  EXPECT_EQ(launcher_main(host, {"--resident"}), 0);
  EXPECT_EQ(host.journal.back(), "run resident");
}

// Trace: resident_ready is false at polls 0, 1 and 2 and true at 3, so there are three sleeps. The
// launcher starts its own executable and drops the child handle before it registers that path.
// Then it shows and unlocks; the extra argument is ignored.
TEST(EnsureResident, StartsWaitsRegistersAndShows) {
  FakeHost host;
  host.ready_after_polls = 3;
  EXPECT_EQ(launcher_main(host, {"--show", "extra"}), 0);
  EXPECT_EQ(host.journal, (std::vector<std::string>{"harden", "lock", "start C:\\Q\\zel-launcher.exe", "release child",
                                                    "install C:\\Q\\zel-launcher.exe", "show", "unlock"}));
  EXPECT_EQ(host.polls, 3);
  EXPECT_TRUE(host.registered);
}

// With a resident already ready, install only re-registers the launcher: no start and no show.
TEST(EnsureResident, InstallWithReadyResidentOnlyRefreshesTheRegistration) {
  FakeHost host;
  host.ready = true;
  EXPECT_EQ(launcher_main(host, {"--install"}), 0);
  EXPECT_EQ(host.journal,
            (std::vector<std::string>{"harden", "lock", "install C:\\Q\\zel-launcher.exe", "unlock"}));
}

// Each failure returns 1, writes one error line, shows no box (install role), still unlocks last
// and leaves nothing registered. Only the timeout case expects the child to be terminated.
TEST(EnsureResident, StartFailures) {
  struct Case {
    const char* name;
    std::function<void(FakeHost&)> setup;
    std::string message;
    bool terminated;
  } cases[] = {
      {"no zel-app", [](FakeHost& h) { h.app_beside = false; }, kNotBesideApp, false},
      {"exit 3", [](FakeHost& h) { h.child_exit = 3; h.exit_after_polls = 2; },
       "Quorvane Search exited during startup (exit code: 3).", false},
      {"crash", [](FakeHost& h) { h.child_exit = 0xC0000005; },
       "Quorvane Search exited during startup (exit code: 0xc0000005).", false},
      {"status query", [](FakeHost& h) { h.exit_query_fails = true; }, "The handle is invalid. (os error 6)", false},
      {"never ready", [](FakeHost&) {}, kNotReadyInTime, true},
  };
  for (const Case& c : cases) {
    FakeHost host;
    c.setup(host);
    EXPECT_EQ(launcher_main(host, {"--install"}), 1) << c.name;
    EXPECT_EQ(host.errors, std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(host.boxes.empty());
    const bool terminated = std::find(host.journal.begin(), host.journal.end(), "terminate child") != host.journal.end();
    EXPECT_EQ(terminated, c.terminated) << c.name;
    EXPECT_EQ(host.journal.back(), "unlock") << c.name;
    EXPECT_FALSE(host.registered) << c.name;
  }
  // The deadline is 10 s from the start, polled every 40 ms from the first poll at once.
  FakeHost slow;
  (void)launcher_main(slow, {"--install"});
  // 10 s / 40 ms = 250 sleeps; the default ready_after_polls of -1 never becomes ready.
  EXPECT_EQ(slow.polls, 250);
}

// A failed registration leaves nothing this run added: the registration when none existed, and the
// resident instance when this run started it.
TEST(EnsureResident, RollbackAfterFailedRegistration) {
  // Roll-back undoes only what this run added. It uninstalls when nothing was registered before,
  // and it stops the resident when this run started it. This swapped install fails for a path and
  // succeeds for an uninstall.
  struct Case {
    bool was_running;
    bool was_registered;
    std::vector<std::string> tail;
  } cases[] = {
      {false, false, {"install C:\\Q\\zel-launcher.exe", "uninstall", "stop", "unlock"}},
      {true, false, {"install C:\\Q\\zel-launcher.exe", "uninstall", "unlock"}},
      {false, true, {"install C:\\Q\\zel-launcher.exe", "stop", "unlock"}},
      {true, true, {"install C:\\Q\\zel-launcher.exe", "unlock"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.ready = c.was_running;
    // A resident started here is ready at the first check; when was_running is set, none is
    // started.
    host.ready_after_polls = 0;
    host.registered = c.was_registered;
    host.install = [&host](const std::optional<std::string>& path) -> win_api::Result<TakeoverDone> {
      if (path) return win_api::fail(kForeignRunValue);
      host.registered = false;
      return TakeoverDone{};
    };
    EXPECT_EQ(launcher_main(host, {"--install"}), 1);
    EXPECT_EQ(host.errors, std::vector<std::string>{kForeignRunValue});
    // Only the last entries are compared; the cast gives a signed distance for the iterator
    // arithmetic.
    const std::vector<std::string> tail(host.journal.end() - static_cast<long>(c.tail.size()), host.journal.end());
    EXPECT_EQ(tail, c.tail) << c.was_running << c.was_registered;
  }
  // A failing roll-back reports its own message instead.
  FakeHost host;
  host.ready_after_polls = 0;
  // Both registration and roll-back fail. Only the roll-back message is reported, and because
  // there are no arguments (Show) it also appears in a box without the warning flag.
  host.install = [](const std::optional<std::string>& path) -> win_api::Result<TakeoverDone> {
    return win_api::fail(path ? "first" : "rollback");
  };
  EXPECT_EQ(launcher_main(host, {}), 1);
  EXPECT_EQ(host.errors, std::vector<std::string>{"rollback"});
  EXPECT_EQ(host.boxes, (std::vector<std::pair<std::string, bool>>{{"rollback", false}}));
}

// A show that cannot be posted fails the run with kShowNotPosted even after a successful start.
TEST(EnsureResident, ShowNotPosted) {
  FakeHost host;
  host.ready_after_polls = 0;
  host.post_show_fails = true;
  EXPECT_EQ(launcher_main(host, {"--show"}), 1);
  EXPECT_EQ(host.errors, std::vector<std::string>{kShowNotPosted});
}

// Uninstall runs in a fixed order: registration, then stop, then file deletion, all under the
// lock.
TEST(Uninstall, OrderAndFirstFailure) {
  FakeHost host;
  host.registered = true;
  host.ready = true;
  EXPECT_EQ(launcher_main(host, {"--uninstall"}), 0);
  EXPECT_EQ(host.journal, (std::vector<std::string>{"harden", "lock", "uninstall", "stop", "delete files", "unlock"}));
  EXPECT_TRUE(host.errors.empty());

  FakeHost stuck;
  // A failed stop ends the sequence before deletion, and uninstall still shows no box.
  stuck.stop_error = kResidentStillRunning;
  EXPECT_EQ(launcher_main(stuck, {"--uninstall"}), 1);
  EXPECT_EQ(stuck.journal, (std::vector<std::string>{"harden", "lock", "uninstall", "stop", "unlock"}));
  EXPECT_TRUE(stuck.boxes.empty());

  FakeHost restore;
  // Restore only removes the registration; its failure returns 1 and is shown in a box.
  restore.install = [](const std::optional<std::string>&) -> win_api::Result<TakeoverDone> {
    return win_api::fail("Software\\Quorvane\\Launcher: Access is denied.");
  };
  EXPECT_EQ(launcher_main(restore, {"--restore"}), 1);
  EXPECT_EQ(restore.journal, (std::vector<std::string>{"harden", "lock", "uninstall", "unlock"}));
  EXPECT_EQ(restore.boxes, (std::vector<std::pair<std::string, bool>>{{"Software\\Quorvane\\Launcher: Access is denied.", false}}));

  FakeHost locked;
  // When the lock cannot be taken, its message is the only output.
  locked.lock_error = "LOCALAPPDATA is missing";
  EXPECT_EQ(launcher_main(locked, {"--uninstall"}), 1);
  EXPECT_EQ(locked.errors, std::vector<std::string>{"LOCALAPPDATA is missing"});
}

// A TakeoverDone that carries text is a warning: it is written as an error line but the run
// returns 0, for every role that registers or unregisters.
TEST(Uninstall, WarningIsReportedAndTheRunSucceeds) {
  for (const char* role : {"--uninstall", "--restore", "--install", "--show"}) {
    FakeHost host;
    host.ready_after_polls = 0;  // the resident started by an install is ready at once
    host.install = [](const std::optional<std::string>&) -> win_api::Result<TakeoverDone> {
      return TakeoverDone{"damaged record removed"};
    };
    EXPECT_EQ(launcher_main(host, {role}), 0);
    EXPECT_EQ(host.errors, std::vector<std::string>{"damaged record removed"});
    EXPECT_EQ(host.journal.back(), "unlock");
    // Only "--restore", started from the palette, has no other way to tell the user.
    EXPECT_EQ(host.boxes.size(), std::string(role) == "--restore" ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zel_launcher
