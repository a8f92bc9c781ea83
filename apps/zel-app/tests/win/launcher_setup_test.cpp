// The search launcher's set-up run against a stand-in "zel-launcher.exe": the exit-code texts,
// the missing program, the time-out, and a launcher that leaves a process behind holding the
// inherited output pipe, with a close request waiting for the run to end.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "fake_backend.h"
#include "win/windows_backend.h"
#include "win_api/reg.h"
#include "zel_app/app.h"
#include "zel_app/launcher_setup.h"

using namespace zel_app;
using namespace std::chrono_literals;

namespace {

std::string test_folder() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::string path = win_api::wide_to_string(buffer, n);
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string standin_path() { return test_folder() + "standin\\zel-launcher.exe"; }

// Sets the stand-in's mode for the processes this test starts, and clears it afterwards.
class StandinMode {
public:
    explicit StandinMode(const wchar_t* mode) { SetEnvironmentVariableW(L"QV_STANDIN_MODE", mode); }
    ~StandinMode() {
        SetEnvironmentVariableW(L"QV_STANDIN_MODE", nullptr);
        SetEnvironmentVariableW(L"QV_STANDIN_PIDFILE", nullptr);
    }
};

// Ends the process the stand-in left behind, by the id it wrote down.
void end_lingering(const std::string& pid_file) {
    std::ifstream in(pid_file);
    unsigned long pid = 0;
    if (!(in >> pid)) return;
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
    }
    DeleteFileW(win_api::to_wide(pid_file).c_str());
}

// The fake world, with the set-up run done for real against the stand-in.
class StandinBackend : public zel_test::FakeBackend {
public:
    Status setup_search_launcher(bool enable) override { return run_launcher_setup(standin_path(), enable, 90s); }
};

// Starts the one job of a task and hands its answer over when asked.
class PendingJob {
public:
    explicit PendingJob(ui::Executor& executor, ui::Task task) {
        EXPECT_EQ(task.actions().size(), 1u);
        auto* perform = task.empty() ? nullptr : std::get_if<ui::task::Perform>(&task.actions()[0]);
        if (!perform) {
            ADD_FAILURE() << "the set-up is not one job";
            return;
        }
        executor.enter([&] {
            perform->start([slot = slot_](ui::AnyMessage any) {
                std::lock_guard lock(slot->mutex);
                if (const Message* m = any.get<Message>()) slot->message = *m;
                slot->cv.notify_all();
            });
        });
    }
    std::optional<Message> answer(std::chrono::seconds limit) {
        std::unique_lock lock(slot_->mutex);
        slot_->cv.wait_for(lock, limit, [&] { return slot_->message.has_value(); });
        return slot_->message;
    }

private:
    struct Slot {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<Message> message;
    };
    std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

bool closes_window(const ui::Task& task) {
    for (const auto& action : task.actions())
        if (std::holds_alternative<ui::task::CloseWindow>(action)) return true;
    return false;
}

}  // namespace

TEST(LauncherSetupRun, ExitCodesAndErrorOutputOfTheLauncher) {
    struct Case {
        const wchar_t* mode;
        bool enable;
        std::optional<std::string> error;  // none: success
    };
    const Case cases[] = {
        {L"ok", true, std::nullopt},
        {L"ok", false, std::nullopt},
        {L"refuse", true, "Another startup entry already uses the name Quorvane Search."},
        {L"silent", true, "Search configuration failed (exit code: 2)"},
        {L"crash", true, "Search configuration failed (exit code: 0xc0000005)"},
        {L"args", true, "[--install]"},
        {L"args", false, "[--uninstall]"},
    };
    for (const Case& c : cases) {
        StandinMode mode(c.mode);
        auto outcome = run_launcher_setup(standin_path(), c.enable, 60s);
        if (!c.error) {
            EXPECT_TRUE(outcome) << win_api::wide_to_string(c.mode, wcslen(c.mode)) << ": " << outcome.error();
        } else {
            ASSERT_FALSE(outcome) << win_api::wide_to_string(c.mode, wcslen(c.mode));
            EXPECT_EQ(outcome.error(), *c.error);
        }
    }
}

TEST(LauncherSetupRun, AMissingLauncherIsAStartFailure) {
    // No "zel-launcher.exe" lies beside the test program, which is where the backend looks.
    auto outcome = WindowsBackend().setup_search_launcher(true);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().rfind("Start Quorvane Search: ", 0), 0u) << outcome.error();
    EXPECT_NE(outcome.error().find("(os error 2)"), std::string::npos) << outcome.error();
}

TEST(LauncherSetupRun, ALauncherThatNeverEndsIsStoppedWithASentence) {
    StandinMode mode(L"hang");
    auto outcome = run_launcher_setup(standin_path(), true, 1500ms);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "zel-launcher.exe did not finish within 1500 milliseconds and was stopped.");
}

TEST(LauncherSetupRun, ALingeringChildHoldingTheOutputDoesNotKeepTheWindowBusyAndACloseCompletes) {
    StandinMode mode(L"keep-child");
    const std::string pid_file = test_folder() + "standin-lingering.pid";
    SetEnvironmentVariableW(L"QV_STANDIN_PIDFILE", win_api::to_wide(pid_file).c_str());

    ui::Executor executor(1, 8);
    auto backend = std::make_shared<StandinBackend>();
    auto [app, boot] = executor.enter([&] { return App::create(backend, std::nullopt); });

    ui::Task run = executor.enter([&] { return app.update(Message::SetSearchLauncherEnabled{true}); });
    ASSERT_TRUE(app.busy);
    PendingJob job(executor, std::move(run));
    // The user closes the window while the launcher runs: the close waits for the change.
    ui::Task early = executor.enter([&] { return app.update(Message::CloseRequested{1}); });
    EXPECT_FALSE(closes_window(early));

    // The run ends with the launcher itself, long before its 90 s deadline, although the process it
    // left behind still holds the pipe.
    auto answer = job.answer(60s);
    end_lingering(pid_file);
    ASSERT_TRUE(answer.has_value()) << "the set-up run did not end with the launcher";
    const auto* finished = answer->get_if<Message::SearchLauncherFinished>();
    ASSERT_NE(finished, nullptr);
    EXPECT_TRUE(finished->result) << finished->result.error();

    ui::Task after = executor.enter([&] { return app.update(*answer); });
    EXPECT_FALSE(app.busy);
    EXPECT_TRUE(closes_window(after));
}
