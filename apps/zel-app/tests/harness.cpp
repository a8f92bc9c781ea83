/*
 * Drives a zel_app::App against a FakeBackend inside a ui::Executor, the way the UI loop would.
 * The constructor creates the App in the executor and, unless told not to, settles the boot task.
 * send runs update on one message and then settle executes the returned task: each Perform is
 * waited on for one answer, each Stream is drained until it ends, and window, focus and scroll
 * actions are recorded in effects. The answers are fed back through update in arrival order until
 * none remain. Free helpers build PageLoaded messages and read the status line.
 */
#include "harness.h"

#include <stdexcept>

#include "screen.h"

namespace zel_test {

using zel_app::Message;

namespace {

// Any job or stream that gives no answer within this wait throws instead of hanging the test run.
constexpr auto kGenerousWait = std::chrono::seconds(60);

}  // namespace

// Delegates with a fresh FakeBackend, so callers that need no shared backend can omit it.
Harness::Harness(std::optional<std::string> start_route, bool settle_boot)
    : Harness(std::make_shared<FakeBackend>(), std::move(start_route), settle_boot) {}

Harness::Harness(std::shared_ptr<FakeBackend> backend, std::optional<std::string> start_route, bool settle_boot)
    : backend_(std::move(backend)), executor_(std::make_unique<ui::Executor>(1, 16)) {
    // enter returns the lambda's result, here the App and its boot task. The task is dropped
    // unless settle_boot is set.
    auto [state, task] = executor_->enter([&] { return zel_app::App::create(backend_, std::move(start_route)); });
    app.emplace(std::move(state));
    if (settle_boot) settle(std::move(task));
}

// Explicit order: the App is released first, then the executor.
Harness::~Harness() {
    app.reset();
    executor_.reset();
}

Message Harness::wait_for_one(const ui::task::Perform& perform) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable cv;
        std::optional<Message> message;
    };
    // The slot is held by a shared_ptr that the callback captures, so it stays valid even if the
    // answer arrives after the wait has timed out.
    auto slot = std::make_shared<Slot>();
    executor_->enter([&] {
        perform.start([slot](ui::AnyMessage any) {
            std::lock_guard lock(slot->mutex);
            // An answer that is not a Message still wakes the waiter but leaves the slot empty, so
            // the wait goes on.
            if (const Message* m = any.get<Message>()) slot->message = *m;
            slot->cv.notify_all();
        });
    });
    std::unique_lock lock(slot->mutex);
    // The predicate guards against spurious wakeups. A timeout throws runtime_error.
    if (!slot->cv.wait_for(lock, kGenerousWait, [&] { return slot->message.has_value(); }))
        throw std::runtime_error("a job did not answer");
    return std::move(*slot->message);
}

std::vector<Message> Harness::drain(const std::shared_ptr<ui::StreamSource>& source) {
    struct Wake {
        std::mutex mutex;
        std::condition_variable cv;
        int pings = 0;
    };
    auto wake = std::make_shared<Wake>();
    // Each wake bumps a counter. The waiter compares it with a snapshot taken before poll, so a
    // wake arriving between poll and wait is not lost.
    source->set_wake([wake] {
        std::lock_guard lock(wake->mutex);
        ++wake->pings;
        wake->cv.notify_all();
    });
    std::vector<Message> out;
    while (true) {
        int seen;
        {
            std::lock_guard lock(wake->mutex);
            seen = wake->pings;
        }
        std::vector<ui::AnyMessage> batch;
        // poll returns false once the stream has ended. Messages of other types in a batch are
        // dropped.
        bool more = source->poll(batch);
        for (auto& any : batch)
            if (const Message* m = any.get<Message>()) out.push_back(*m);
        if (!more) return out;
        std::unique_lock lock(wake->mutex);
        if (!wake->cv.wait_for(lock, kGenerousWait, [&] { return wake->pings != seen; }))
            throw std::runtime_error("a stream did not end");
    }
}

std::vector<Message> Harness::run(ui::Task task) {
    std::vector<Message> answers;
    // Only Perform and Stream produce answers. SnapTo and ScrollIntoView are also kept whole in
    // effects.scrolls for apply_scrolls, and any other action is ignored.
    for (auto& action : task.actions()) {
        if (auto* perform = std::get_if<ui::task::Perform>(&action)) {
            answers.push_back(wait_for_one(*perform));
        } else if (auto* stream = std::get_if<ui::task::Stream>(&action)) {
            auto more = drain(stream->source);
            answers.insert(answers.end(), more.begin(), more.end());
        } else if (std::holds_alternative<ui::task::CloseWindow>(action)) {
            ++effects.close_window;
        } else if (std::holds_alternative<ui::task::RestoreAndFocusWindow>(action)) {
            ++effects.restore_window;
        } else if (auto* focus = std::get_if<ui::task::FocusInput>(&action)) {
            effects.focused.push_back(focus->id);
        } else if (auto* snap = std::get_if<ui::task::SnapTo>(&action)) {
            effects.snapped.push_back(snap->id);
            effects.scrolls.push_back(action);
        } else if (auto* reveal = std::get_if<ui::task::ScrollIntoView>(&action)) {
            effects.revealed.push_back(reveal->id);
            effects.scrolls.push_back(action);
        }
    }
    return answers;
}

void Harness::settle(ui::Task task) {
    // Answers are handled first in, first out, and each update's task is run completely before the
    // next message. A chain of tasks that keeps answering would never end the loop.
    std::deque<Message> queue;
    for (auto& m : run(std::move(task))) queue.push_back(std::move(m));
    while (!queue.empty()) {
        Message next = std::move(queue.front());
        queue.pop_front();
        ui::Task more = executor_->enter([&] { return app->update(next); });
        for (auto& m : run(std::move(more))) queue.push_back(std::move(m));
    }
}

void Harness::send(const Message& message) {
    ui::Task task = executor_->enter([&] { return app->update(message); });
    settle(std::move(task));
}

// The snapshot is moved into a shared_ptr to const, as PageLoad holds it.
Message page_loaded(zel_app::LoadKey key, std::uint64_t generation, zel_app::PageSnapshot snapshot) {
    return Message::PageLoaded{
        zel_app::PageLoad{std::make_shared<const zel_app::PageSnapshot>(std::move(snapshot)), generation, key}};
}

Message load_failed(zel_app::LoadKey key, std::uint64_t generation, std::string error) {
    // A failed load carries win_api::fail's result in place of a snapshot.
    return Message::PageLoaded{zel_app::PageLoad{win_api::fail(std::move(error)), generation, key}};
}

std::uint64_t generation_of(const zel_app::App& app, zel_app::LoadKey key) {
    auto found = app.loads_in_flight.find(key);
    // Gives 0 when no load is in flight for the key.
    return found == app.loads_in_flight.end() ? 0 : found->second;
}

// Gives the empty string when there is no status or the status has no text.
std::string status_text(const zel_app::App& app) { return app.status && app.status->text ? *app.status->text : ""; }
bool status_is_error(const zel_app::App& app) { return app.status && app.status->error; }

void apply_scrolls(Screen& window, Effects& effects) {
    // Replays the recorded scrolls on the window in order. A ScrollIntoView with start set scrolls
    // to the element's start.
    for (const auto& action : effects.scrolls) {
        if (const auto* snap = std::get_if<ui::task::SnapTo>(&action)) {
            window.ui().snap_to(snap->id, snap->relative_y);
        } else if (const auto* reveal = std::get_if<ui::task::ScrollIntoView>(&action)) {
            if (reveal->start) window.ui().scroll_to_start(reveal->id);
            else window.ui().scroll_into_view(reveal->id);
        }
    }
    // Clearing the list means each scroll is applied only once, even across later calls.
    effects.scrolls.clear();
}

}  // namespace zel_test
