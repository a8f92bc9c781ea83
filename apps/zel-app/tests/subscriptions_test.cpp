// The subscription set as a function of the state (which timers run when), the shortcuts, and the
// texts of the search launcher's set-up run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

#include "zel_app/launcher_setup.h"
#include "zel_app/subscriptions.h"

using namespace zel_app;
using namespace std::chrono_literals;

namespace {

// Wraps a default-constructed alternative T in a Message and reads its variant index. Tests can
// then compare which kind of message a timer or listener carries without comparing payloads. T
// must be default-constructible.
template <class T>
std::size_t tag() {
    return Message(T{}).index();
}

// (period in ms, message tag) of every timer in the set.
std::set<std::pair<long long, std::size_t>> timers_of(const ui::Subscription& subscription) {
    // A set makes the result independent of the order of the subscription's entries, and two
    // timers with equal period and tag count once.
    std::set<std::pair<long long, std::size_t>> timers;
    for (const auto& entry : subscription.entries()) {
        // Stream and event-listener entries are skipped here; only timers contribute.
        if (const auto* timer = std::get_if<ui::sub::Timer>(&entry)) {
            const Message* message = timer->message.get<Message>();
            // EXPECT_NE records the failure and carries on, so a timer holding some other payload
            // type is reported and left out of the set instead of aborting the test.
            EXPECT_NE(message, nullptr);
            if (message) timers.insert({timer->period.count(), message->index()});
        }
    }
    return timers;
}

// Expected (period, tag) pairs. For example, a running display trial should add a 1000 ms timer
// that sends DisplayTrialTick. The period is compared as the raw count of timer->period.
const std::pair<long long, std::size_t> kTrialTick{1000, tag<Message::DisplayTrialTick>()};
const std::pair<long long, std::size_t> kMeterTick{650, tag<Message::SoundMeterTick>()};
const std::pair<long long, std::size_t> kPollTick{150, tag<Message::ControllerPollTick>()};
const std::pair<long long, std::size_t> kSaveTick{400, tag<Message::SaveDeadzonesTick>()};
const std::pair<long long, std::size_t> kRunningTick{3000, tag<Message::StreamlineRunningTick>()};
const std::pair<long long, std::size_t> kScanTick{120, tag<Message::DiskScanTick>()};

// Only the presence of a display trial matters to the subscription, so the start time and the text
// are placeholders.
void start_trial(App& app) { app.display_trial = DisplayTrial{MonotonicTime{}, "{}"}; }

void start_scan(App& app) {
    // The job keeps only the receiver; the sender is dropped when the function returns. Setting
    // disk_scan.running is what the scan case depends on.
    auto [sender, receiver] = ui::unbounded_channel<win_api::DiskScanEvent>();
    app.disk_scan.running = RunningScan{win_api::DiskScanJob{std::move(receiver), nullptr}, "C:\\", {}, 0, 0, 0};
}

// Returns the receiver of a fresh channel whose sender is discarded at once. It serves as a
// RouteSource that is passed to app_subscription without producing routes.
ui::Receiver<Message> no_routes() { return ui::unbounded_channel<Message>().second; }

}  // namespace

// Each case names the state that should start a timer; an empty expected set means no timer at
// all.
TEST(Subscriptions, EachTimerRunsOnlyWhileItsConditionHolds) {
    struct Case {
        const char* name;
        std::function<void(App&)> set;
        std::set<std::pair<long long, std::size_t>> timers;
    };
    // The cases show the conditions combine. The Game Controllers tab polls only while the Devices
    // section is shown. What's running stops ticking while busy or during a trial. A trial on
    // Sound yields two timers. A disk scan ticks whatever section is shown.
    const Case cases[] = {
        {"Overview at rest: no timer", [](App&) {}, {}},
        {"Sound shown", [](App& a) { a.section = Section::Audio; }, {kMeterTick}},
        {"Devices on Bluetooth", [](App& a) { a.section = Section::Devices; }, {}},
        {"Devices on Game Controllers",
         [](App& a) {
             a.section = Section::Devices;
             a.devices_tab = DevicesTab::GameControllers;
         },
         {kPollTick}},
        {"Game Controllers remembered while another section is shown",
         [](App& a) {
             a.section = Section::Overview;
             a.devices_tab = DevicesTab::GameControllers;
         },
         {}},
        {"deadzones edited, on any page", [](App& a) { a.deadzones_dirty = true; }, {kSaveTick}},
        {"What's running",
         [](App& a) {
             a.section = Section::Streamline;
             a.streamline_tab = StreamlineTab::WhatsRunning;
         },
         {kRunningTick}},
        {"What's running pauses while a change runs",
         [](App& a) {
             a.section = Section::Streamline;
             a.streamline_tab = StreamlineTab::WhatsRunning;
             a.busy = true;
         },
         {}},
        {"What's running pauses during a display trial, which ticks",
         [](App& a) {
             a.section = Section::Streamline;
             a.streamline_tab = StreamlineTab::WhatsRunning;
             start_trial(a);
         },
         {kTrialTick}},
        {"Streamline Tune-up", [](App& a) { a.section = Section::Streamline; }, {}},
        {"a trial on Sound runs both", [](App& a) {
             a.section = Section::Audio;
             start_trial(a);
         },
         {kTrialTick, kMeterTick}},
        {"a disk scan runs, whatever is shown", [](App& a) {
             a.section = Section::Privacy;
             start_scan(a);
         },
         {kScanTick}},
        {"busy alone starts nothing", [](App& a) { a.busy = true; }, {}},
    };
    // A fresh App per case keeps earlier settings from leaking. Comparing whole sets means an
    // unexpected extra timer fails as well as a missing one.
    for (const Case& c : cases) {
        App app;
        c.set(app);
        EXPECT_EQ(timers_of(app_subscription(app, no_routes)), c.timers) << c.name;
    }
}

// Checks that the parts independent of state appear in every section, and that building the
// subscription never calls the route source.
TEST(Subscriptions, RoutesShortcutsCloseAndResizeAreAlwaysThereAndNothingIsStarted) {
    App app;
    int route_starts = 0;
    // Counts calls so the test can show the stream is only described by identity, not started,
    // when the subscription is built.
    RouteSource routes = [&] {
        ++route_starts;
        return no_routes();
    };
    // Three unrelated sections show that the route stream and the three listeners do not depend on
    // the section.
    for (Section section : {Section::Overview, Section::Audio, Section::History}) {
        app.section = section;
        auto subscription = app_subscription(app, routes);
        std::vector<std::string> streams;
        std::size_t listeners = 0;
        for (const auto& entry : subscription.entries()) {
            // Stream identities are collected in entry order; exactly one is expected, the route
            // source's.
            if (const auto* stream = std::get_if<ui::sub::Stream>(&entry)) streams.push_back(stream->identity);
            if (std::holds_alternative<ui::sub::Events>(entry)) ++listeners;
        }
        EXPECT_EQ(streams, std::vector<std::string>{kRouteSourceIdentity});
        EXPECT_EQ(listeners, 3u);  // keyboard, close requests, resizes
    }
    // Zero even after three builds: the route source is only to be called when the stream actually
    // runs.
    EXPECT_EQ(route_starts, 0);

    // The event listeners turn window events into their messages.
    auto subscription = app_subscription(app, routes);
    std::vector<std::size_t> produced;
    // The Resized width has a fractional part to show it reaches the message unrounded. The mouse
    // event should produce nothing.
    const ui::Event events[] = {ui::window::CloseRequested{}, ui::window::Resized{{1000.5f, 700}},
                                ui::keyboard::Pressed{ui::NamedKey::Escape, {}, "", false}, ui::mouse::Left{}};
    for (const auto& event : events) {
        for (const auto& entry : subscription.entries()) {
            const auto* listener = std::get_if<ui::sub::Events>(&entry);
            if (!listener) continue;
            // Every listener sees every event with status Ignored; a listener returning nothing is
            // skipped.
            if (auto message = listener->handler(event, ui::EventStatus::Ignored)) {
                const Message* m = message->get<Message>();
                ASSERT_NE(m, nullptr);
                produced.push_back(m->index());
                if (const auto* close = m->get_if<Message::CloseRequested>()) {
                    EXPECT_EQ(close->window, kMainWindow);
                }
                if (const auto* width = m->get_if<Message::WindowWidthChanged>()) {
                    EXPECT_EQ(width->width, 1000.5f);
                }
            }
        }
    }
    // The outer loop walks events in order, so three tags in this order mean each of the first
    // three events became exactly one message. It also means the mouse event became none, and no
    // two listeners answered the same event.
    EXPECT_EQ(produced, (std::vector<std::size_t>{tag<Message::CloseRequested>(), tag<Message::WindowWidthChanged>(),
                                                 tag<Message::ClearGlobalSearch>()}));
}

TEST(Shortcuts, EscapeClearsAndControlKFocusesFromAnywhere) {
    const ui::Modifiers none{};
    // Modifiers are four positional flags. The cases use the first as Control and the fourth as
    // the Windows key, per the names below.
    const ui::Modifiers ctrl{true, false, false, false};
    const ui::Modifiers ctrl_shift{true, true, false, false};
    const ui::Modifiers ctrl_alt{true, false, true, false};
    const ui::Modifiers shift_alt{false, true, true, false};
    const ui::Modifiers logo{false, false, false, true};
    const std::size_t clear = tag<Message::ClearGlobalSearch>();
    const std::size_t focus = tag<Message::FocusGlobalSearch>();
    struct Case {
        const char* name;
        ui::Event event;
        ui::EventStatus status;
        std::optional<std::size_t> expected;
    };
    // Escape clears on any press: with modifiers, repeated, or already Captured by a search box. A
    // release does nothing. Ctrl+K focuses regardless of letter case, extra Shift or Alt, key
    // repeat, or capture. K without Control, the Windows key alone, other keys and non-key events
    // produce nothing.
    const Case cases[] = {
        {"Escape", ui::keyboard::Pressed{ui::NamedKey::Escape, none, "", false}, ui::EventStatus::Ignored, clear},
        {"Escape while a list search box used it", ui::keyboard::Pressed{ui::NamedKey::Escape, none, "", false},
         ui::EventStatus::Captured, clear},
        {"Escape with modifiers", ui::keyboard::Pressed{ui::NamedKey::Escape, shift_alt, "", true},
         ui::EventStatus::Ignored, clear},
        {"Escape released", ui::keyboard::Released{ui::NamedKey::Escape, none}, ui::EventStatus::Ignored, std::nullopt},
        {"Ctrl+K", ui::keyboard::Pressed{std::string("k"), ctrl, "", false}, ui::EventStatus::Ignored, focus},
        {"Ctrl+K in a focused text input", ui::keyboard::Pressed{std::string("k"), ctrl, "", false},
         ui::EventStatus::Captured, focus},
        {"Ctrl+Shift+K", ui::keyboard::Pressed{std::string("K"), ctrl_shift, "", false}, ui::EventStatus::Ignored, focus},
        {"Ctrl+K with Caps Lock", ui::keyboard::Pressed{std::string("K"), ctrl, "", false}, ui::EventStatus::Ignored,
         focus},
        {"Ctrl+Alt+K held down", ui::keyboard::Pressed{std::string("k"), ctrl_alt, "", true}, ui::EventStatus::Ignored,
         focus},
        {"K alone types a letter", ui::keyboard::Pressed{std::string("k"), none, "k", false}, ui::EventStatus::Ignored,
         std::nullopt},
        {"the Windows key is not Control", ui::keyboard::Pressed{std::string("k"), logo, "", false},
         ui::EventStatus::Ignored, std::nullopt},
        {"a two-byte letter is not k", ui::keyboard::Pressed{std::string("\xC4\xB7"), ctrl, "", false},
         ui::EventStatus::Ignored, std::nullopt},
        {"Ctrl+J", ui::keyboard::Pressed{std::string("j"), ctrl, "", false}, ui::EventStatus::Ignored, std::nullopt},
        {"Enter", ui::keyboard::Pressed{ui::NamedKey::Enter, ctrl, "", false}, ui::EventStatus::Ignored, std::nullopt},
        {"Ctrl pressed alone", ui::keyboard::ModifiersChanged{ctrl}, ui::EventStatus::Ignored, std::nullopt},
        {"a click", ui::mouse::Pressed{ui::MouseButton::Left}, ui::EventStatus::Ignored, std::nullopt},
    };
    // shortcut_message is called directly with each case's status. A missing message is compared
    // as nullopt, so "no message expected" is checked too.
    for (const Case& c : cases) {
        auto message = shortcut_message(c.event, c.status);
        std::optional<std::size_t> got;
        if (message) got = message->index();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(LauncherSetup, ExitCodeAndErrorOutputBecomeTheResult) {
    struct Case {
        std::uint32_t exit_code;
        std::string_view standard_error;
        std::optional<std::string_view> error;  // none: success
    };
    // Exit code 0 succeeds even when standard error has text. A nonzero code uses the trimmed
    // standard error text, with multi-byte padding and CR LF removed, and a stray byte replaced by
    // a fixed three-byte sequence. Empty or whitespace-only output falls back to a generic
    // message. The exit code prints as decimal for 2 and in hex form for 3221225477.
    const Case cases[] = {
        {0, "", std::nullopt},
        {0, "a warning it printed anyway\n", std::nullopt},
        {1, "Another startup entry already uses the name Quorvane Search.\n",
         "Another startup entry already uses the name Quorvane Search."},
        {1, "\xC2\xA0 padded \xE2\x80\x83\r\n", "padded"},
        {1, "bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {2, "", "Search configuration failed (exit code: 2)"},
        {2, " \r\n\t", "Search configuration failed (exit code: 2)"},
        {3221225477u, "", "Search configuration failed (exit code: 0xc0000005)"},
    };
    // The outcome is tested for truth and its error() read on failure, in the manner of an
    // expected-style result.
    for (const Case& c : cases) {
        auto outcome = launcher_setup_outcome(c.exit_code, c.standard_error);
        if (!c.error) {
            EXPECT_TRUE(outcome) << c.exit_code << " " << c.standard_error;
        } else {
            // ASSERT stops the test if a failure case unexpectedly succeeded, so error() is never
            // read on a success.
            ASSERT_FALSE(outcome) << c.exit_code;
            EXPECT_EQ(outcome.error(), *c.error);
        }
    }
    // A failure to start the launcher is the system's message with a fixed prefix.
    EXPECT_EQ(launcher_start_failure("The system cannot find the file specified. (os error 2)"),
              "Start Quorvane Search: The system cannot find the file specified. (os error 2)");
    // The set-up run's argument selects install (true) or uninstall (false).
    EXPECT_STREQ(launcher_setup_argument(true), "--install");
    EXPECT_STREQ(launcher_setup_argument(false), "--uninstall");
}

// Only the file name is swapped. The directory is kept with backslashes, forward slashes or an
// extended-length prefix, and a bare name yields a bare name.
TEST(LauncherSetup, TheLauncherIsLookedForBesideTheProgram) {
    EXPECT_EQ(launcher_path_beside("C:\\Program Files\\Quorvane\\zel-app.exe"),
              "C:\\Program Files\\Quorvane\\zel-launcher.exe");
    EXPECT_EQ(launcher_path_beside("\\\\?\\D:\\Tools\\zel-app.exe"), "\\\\?\\D:\\Tools\\zel-launcher.exe");
    EXPECT_EQ(launcher_path_beside("Z:/build/bin/zel-app.exe"), "Z:/build/bin/zel-launcher.exe");
    EXPECT_EQ(launcher_path_beside("zel-app.exe"), "zel-launcher.exe");
}
