// The Windows Update installation runs on a thread named "windows-update" whose progress, final
// answer or failure reach the window as one ordered stream; nothing thrown there escapes it.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "win/windows_backend.h"
#include "win_api/reg.h"
#include "zel_app/jobs.h"

using namespace zel_app;
using namespace std::chrono_literals;

namespace {

// The real thread naming, with the elevation helper played by a script.
class ScriptedUpdateBackend : public WindowsBackend {
public:
    enum class Ending { Answer, Failure, StdException, OtherException };
    explicit ScriptedUpdateBackend(Ending ending) : ending_(ending) {}

    // Called by windows_update_stream on its worker thread. It records that thread's description
    // first, so the test sees the name the job gave the thread. It then sends a heartbeat and one
    // Progress step (40 %, item 1 of 2), and finishes the way ending_ says. The test expects only
    // two events to come out of this: the Progress, then Done or Failed.
    Result<core_model::AdminResponse> bridge_run_admin_command_with_progress(
        const core_model::AdminCommand&, const std::function<void(core_model::AdminEvent)>& progress) override {
        thread_name = current_thread_name();
        progress(core_model::AdminEvent{core_model::AdminEvent::Heartbeat{}});
        core_model::AdminEvent::Progress step;
        step.phase = "Downloading";
        step.percent = 40;
        step.current_index = 1;
        step.total_count = 2;
        step.current_title = "Update one";
        progress(core_model::AdminEvent{step});
        switch (ending_) {
            case Ending::Answer: return core_model::AdminResponse{true, "Installed 2 updates.", true};
            case Ending::Failure: return win_api::fail("The operation was canceled by the user.");
            case Ending::StdException: throw std::runtime_error("boom");
            case Ending::OtherException: throw 42;
        }
        return win_api::fail("unreachable");
    }

    std::optional<std::string> thread_name;

private:
    // GetThreadDescription is looked up at run time instead of linked, so a kernel32 without it
    // yields nullopt and the test skips the name check. The string it returns is freed with
    // LocalFree once it has been converted.
    static std::optional<std::string> current_thread_name() {
        using GetDescription = HRESULT WINAPI(HANDLE, PWSTR*);
        auto* get = reinterpret_cast<GetDescription*>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
        if (!get) return std::nullopt;
        PWSTR text = nullptr;
        if (FAILED(get(GetCurrentThread(), &text)) || !text) return std::nullopt;
        std::string name = win_api::wide_to_string(text, wcslen(text));
        LocalFree(text);
        return name;
    }
    Ending ending_;
};

// Expects the task to hold exactly one action, a Stream, and collects every WindowsUpdateEvent it
// yields, ignoring other messages. The wake callback only counts pings. Each round reads the count
// before polling, so a wake that fires during poll still ends the wait at once instead of being
// missed.
std::vector<WindowsUpdateJobEvent> drain(ui::Task task) {
    std::vector<WindowsUpdateJobEvent> events;
    EXPECT_EQ(task.actions().size(), 1u);
    auto* stream = std::get_if<ui::task::Stream>(&task.actions()[0]);
    if (!stream) return events;
    std::mutex mutex;
    std::condition_variable cv;
    int pings = 0;
    stream->source->set_wake([&] {
        std::lock_guard lock(mutex);
        ++pings;
        cv.notify_all();
    });
    while (true) {
        int seen;
        {
            std::lock_guard lock(mutex);
            seen = pings;
        }
        std::vector<ui::AnyMessage> batch;
        const bool more = stream->source->poll(batch);
        for (auto& any : batch)
            if (const Message* m = any.get<Message>())
                if (const auto* e = m->get_if<Message::WindowsUpdateEvent>()) events.push_back(e->event);
        if (!more) break;
        std::unique_lock lock(mutex);
        // Waits until a new ping arrives. After 60 s with none, the test fails instead of hanging.
        if (!cv.wait_for(lock, 60s, [&] { return pings != seen; })) {
            ADD_FAILURE() << "the update stream did not end";
            break;
        }
    }
    // The callback holds references to mutex, cv and pings, which die with this frame, so it is
    // removed before returning.
    stream->source->set_wake(nullptr);
    return events;
}

core_model::AdminCommand install_command() { return core_model::AdminCommand{core_model::AdminCommand::InstallWindowsUpdates{}}; }

}  // namespace

TEST(WindowsUpdateJob, RunsOnANamedThreadAndStreamsProgressThenTheAnswer) {
    auto backend = std::make_shared<ScriptedUpdateBackend>(ScriptedUpdateBackend::Ending::Answer);
    auto events = drain(windows_update_stream(backend, install_command()));
    ASSERT_EQ(events.size(), 2u);  // the heartbeat is not forwarded
    const auto* progress = std::get_if<WindowsUpdateJobEvent::Progress>(&events[0].value);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->current_title, "Update one");
    EXPECT_EQ(progress->percent, 40);
    const auto* done = std::get_if<WindowsUpdateJobEvent::Done>(&events[1].value);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->response, (core_model::AdminResponse{true, "Installed 2 updates.", true}));
    // Thread descriptions are there from Windows 10 1607 on (and in Wine).
    if (backend->thread_name) {
        EXPECT_EQ(*backend->thread_name, "windows-update");
    }
}

TEST(WindowsUpdateJob, FailuresAndExceptionsEndTheStreamWithOneFailedEvent) {
    struct Case {
        ScriptedUpdateBackend::Ending ending;
        std::string text;
    };
    // The Failed text is the backend's own message for a returned failure. For a thrown
    // std::exception it is a fixed prefix plus what(), for example "… · boom". For anything else
    // thrown, the prefix is followed by "an unknown error".
    const Case cases[] = {
        {ScriptedUpdateBackend::Ending::Failure, "The operation was canceled by the user."},
        {ScriptedUpdateBackend::Ending::StdException, "The Windows worker exited unexpectedly · boom"},
        {ScriptedUpdateBackend::Ending::OtherException, "The Windows worker exited unexpectedly · an unknown error"},
    };
    for (const Case& c : cases) {
        auto events = drain(windows_update_stream(std::make_shared<ScriptedUpdateBackend>(c.ending), install_command()));
        ASSERT_EQ(events.size(), 2u) << c.text;
        // events[0] is the Progress step sent before the ending, so the failure must be the second
        // and last event.
        const auto* failed = std::get_if<WindowsUpdateJobEvent::Failed>(&events[1].value);
        ASSERT_NE(failed, nullptr) << c.text;
        EXPECT_EQ(failed->text, c.text);
    }
}
