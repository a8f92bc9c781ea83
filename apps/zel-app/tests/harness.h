#pragma once
// Runs what `App::update` returns: each job is started on a private runtime and awaited before the
// next one starts, so answers come back one at a time and in a fixed order; window requests,
// focus and scroll requests are recorded. A test either settles a task (feeding every answer back
// into `update` until nothing is left) or holds the answers to deliver them itself.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fake_backend.h"
#include "ui/executor.h"
#include "ui/task.h"
#include "zel_app/app.h"

namespace zel_test {

struct Effects {
    int close_window = 0;
    int restore_window = 0;
    std::vector<std::string> focused;
    std::vector<std::string> snapped;
    std::vector<std::string> revealed;  // scrolled into view
    // Every scroll request in order, whole, for a window to carry out (`apply_scrolls`).
    std::vector<ui::TaskAction> scrolls;
};

class Screen;
// Carries out the recorded scroll requests on the window, in order, and forgets them.
void apply_scrolls(Screen& window, Effects& effects);

class Harness {
public:
    explicit Harness(std::optional<std::string> start_route = std::nullopt, bool settle_boot = true);
    // The same over the caller's world (the fixture machine, say).
    Harness(std::shared_ptr<FakeBackend> backend, std::optional<std::string> start_route, bool settle_boot = true);
    ~Harness();

    FakeBackend& backend() { return *backend_; }
    FakeClock& clock() { return backend_->fake_clock; }

    // The answers of a task's jobs and streams, in order, without delivering them.
    std::vector<zel_app::Message> run(ui::Task task);
    // `update` with the message, then every answer fed back until no job is left.
    void send(const zel_app::Message& message);
    void settle(ui::Task task);
    // `update` only; the returned task is not run.
    ui::Task update(const zel_app::Message& message) { return app->update(message); }

    std::optional<zel_app::App> app;
    Effects effects;

private:
    zel_app::Message wait_for_one(const ui::task::Perform& perform);
    std::vector<zel_app::Message> drain(const std::shared_ptr<ui::StreamSource>& source);

    std::shared_ptr<FakeBackend> backend_;
    std::unique_ptr<ui::Executor> executor_;
};

// Builders of snapshots and answers the tests deliver by hand.
zel_app::Message page_loaded(zel_app::LoadKey key, std::uint64_t generation, zel_app::PageSnapshot snapshot);
zel_app::Message load_failed(zel_app::LoadKey key, std::uint64_t generation, std::string error);
// The generation the app recorded for a key's load in flight (0 when none).
std::uint64_t generation_of(const zel_app::App& app, zel_app::LoadKey key);
std::string status_text(const zel_app::App& app);
bool status_is_error(const zel_app::App& app);

}  // namespace zel_test
