// The main window opened by itself on a fixture state, for the screenshot test under Wine: the real
// `app_view`, `app_theme` and `App::update` in a real window, with a scripted backend. With
// `--test DIR` it drives itself through its steps (light, search, dark, compact), pausing at each
// until DIR/<step>.done exists so the script can take a screenshot, writes the bounds of the
// window's regions to DIR/layout.txt and what it checked itself to DIR/checks.txt.
#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

#include "core_model/settings_catalog.h"
#include "fake_backend.h"
#include "ui/channel.h"
#include "ui/widgets.h"
#include "ui/win/direct_write.h"
#include "ui/win/input_map.h"
#include "ui/win/runtime_window.h"
#include "zel_app/app.h"
#include "zel_app/kit/layout.h"
#include "zel_app/kit/tooltips.h"
#include "zel_app/theme.h"
#include "zel_app/view.h"

namespace {

using namespace std::chrono_literals;
using ui::win::to_physical;
using zel_app::App;
using zel_app::Message;

// A change the driver makes to the state between two screenshots.
struct Fixture {
    // The step name goes into the window title. change, when set, is applied to the App inside
    // WindowProgram::update.
    std::string step;
    std::function<void(App&)> change;
};
// Sent by the close-requested subscription. WindowProgram answers it by closing the window and
// setting closed_, which wWinMain reports in checks.txt.
struct CloseRequested {};

// Builds a state that shows every banner at once: a status line, a display trial, a pending
// Recycle Bin confirmation and an Overview snapshot. build() checks the version badge made from
// "24H2" and "Professional" as "Win11 24H2 Professional".
App fixture_app(const std::shared_ptr<zel_test::FakeBackend>& backend) {
    App app;
    app.backend_handle = backend;
    app.settings_index = core_model::build_settings_catalog();
    app.theme = zel_app::ThemeChoice::Light;
    auto overview = std::make_shared<zel_app::PageSnapshot>();
    win_api::SystemInfo info;
    info.display_version = "24H2";
    info.edition_id = "Professional";
    overview->system_info = info;
    app.page_data[zel_app::section_key(zel_app::Section::Overview)] = overview;
    auto streamline = std::make_shared<zel_app::PageSnapshot>();
    streamline->streamline_inspection.tracked_count = 3;
    streamline->streamline_inspection.reset_count = 1;
    app.page_data[zel_app::streamline_inspection_key()] = streamline;
    app.status = zel_app::StatusLine{"Refresh rate set to 120 Hz", false};
    // The deadline is 12 s past the fake clock, matching the "reverts automatically in 12s" text
    // that build() checks.
    app.display_trial = zel_app::DisplayTrial{backend->fake_clock.monotonic_now() + 12s, "{}"};
    app.pending_confirmation = zel_app::PendingConfirmation{
        "Empty the Recycle Bin? The files in it are deleted for good.",
        zel_app::section_key(zel_app::Section::Overview), zel_app::BackendRequest::EmptyRecycleBin{}};
    return app;
}

class WindowProgram final : public ui::Program {
public:
    WindowProgram(App app, std::shared_ptr<std::optional<ui::Receiver<Fixture>>> driver)
        : app_(std::move(app)), driver_(std::move(driver)) {}

    ui::Task boot() override { return {}; }
    // App messages go through the real App::update. A Fixture only renames the step and applies
    // its change, returning no task.
    ui::Task update(const ui::AnyMessage& message) override {
        if (const auto* m = message.get<Message>()) return app_.update(*m);
        if (const auto* f = message.get<Fixture>()) {
            step_ = f->step;
            if (f->change) f->change(app_);
            return {};
        }
        if (message.get<CloseRequested>()) {
            closed_ = true;
            return ui::Task::close_window();
        }
        return {};
    }
    ui::Element view() override { return zel_app::app_view(app_); }
    std::string title() override { return app_.title() + (step_.empty() ? "" : " [" + step_ + "]"); }
    ui::Theme theme() override { return zel_app::app_theme(app_); }
    // The driver stream is added only when the shared slot holds a receiver, which happens only
    // with --test. The stream's factory moves the receiver out of that shared slot.
    ui::Subscription subscription() override {
        std::vector<ui::Subscription> subs;
        subs.push_back(ui::Subscription::on_close_requested(CloseRequested{}));
        subs.push_back(ui::Subscription::on_resize(
            [](ui::Size size) { return Message(Message::WindowWidthChanged{size.width}); }));
        if (*driver_) {
            auto driver = driver_;
            subs.push_back(ui::Subscription::stream(
                "window-test-driver", [driver] { return std::move(**driver); }, [](Fixture f) { return f; }));
        }
        return ui::Subscription::batch(std::move(subs));
    }

    const App& app() const { return app_; }
    bool closed() const { return closed_; }

private:
    App app_;
    std::shared_ptr<std::optional<ui::Receiver<Fixture>>> driver_;
    std::string step_;
    bool closed_ = false;
};

// Runs a list of steps, one try per timer tick. A step returning false is retried on the next
// tick. not_before_ holds the next step back for a step's wait. Input is faked by posting window
// messages at logical points converted to physical pixels with the window's DPI.
class Driver {
public:
    Driver(const WindowProgram& program, ui::Runtime& runtime, ui::win::Window& window, ui::Sender<Fixture> to_app,
           std::filesystem::path dir)
        : program_(program),
          runtime_(runtime),
          window_(window),
          to_app_(std::move(to_app)),
          dir_(std::move(dir)),
          checks_(dir_ / "checks.txt", std::ios::binary) {
        hwnd_ = static_cast<HWND>(window.handle());
        build();
    }
    // Does nothing once every step has run, or while a wait set by then() is still going.
    void tick() {
        if (next_ >= steps_.size() || GetTickCount64() < not_before_) return;
        if (steps_[next_]()) ++next_;
    }
    bool finished() const { return next_ >= steps_.size(); }
    int failures() const { return failures_; }

private:
    const App& app() const { return program_.app(); }
    POINT client_point(ui::Point p) const {
        return {to_physical(p.x, window_.dpi()), to_physical(p.y, window_.dpi())};
    }
    std::optional<ui::Rect> bounds(const char* id) const {
        if (auto* w = runtime_.ui().find(id)) return w->bounds();
        return std::nullopt;
    }
    // Moves the real cursor, using screen coordinates from ClientToScreen. It also posts
    // WM_MOUSEMOVE with client coordinates, so the window sees the move as well.
    void move_to(ui::Point p) {
        POINT c = client_point(p);
        POINT s = c;
        ClientToScreen(hwnd_, &s);
        SetCursorPos(s.x, s.y);
        PostMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
    }
    // The button-down and button-up are posted after the move, and the queue delivers them in that
    // order.
    void click(ui::Point p) {
        move_to(p);
        POINT c = client_point(p);
        PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    }
    // Flushes after each line, so checks.txt already holds every result written so far.
    void check(bool ok, const std::string& what) {
        checks_ << (ok ? "ok   " : "FAIL ") << what << "\n";
        checks_.flush();
        if (!ok) ++failures_;
    }
    std::vector<ui::Button*> buttons() const {
        std::vector<ui::Button*> out;
        // Depth-first walk of the whole widget tree, collecting every Button.
        std::function<void(ui::Widget*)> walk = [&](ui::Widget* w) {
            if (!w) return;
            if (auto* b = dynamic_cast<ui::Button*>(w)) out.push_back(b);
            for (auto& child : w->children()) walk(child.get());
        };
        walk(runtime_.ui().root());
        return out;
    }
    // The label is the first non-empty Text found depth-first under the widget, or empty when
    // there is none.
    static std::string label_of(ui::Widget* w) {
        if (auto* t = dynamic_cast<ui::Text*>(w)) return t->content();
        for (auto& child : w->children())
            if (auto text = label_of(child.get()); !text.empty()) return text;
        return {};
    }
    // Draws a fresh display list and looks for a text item equal to content. A partial match does
    // not count.
    bool drew_text(std::string_view content) const {
        ui::DisplayList list = runtime_.ui().draw(runtime_.theme(), ui::Clock::now());
        for (const auto* t : list.all<ui::draw::Text>())
            if (t->content == content) return true;
        return false;
    }
    // Adds a step that runs f once, then holds the next step back for wait_ms (300 ms by default).
    void then(std::function<void()> f, unsigned wait_ms = 300) {
        steps_.push_back([this, f = std::move(f), wait_ms] {
            f();
            not_before_ = GetTickCount64() + wait_ms;
            return true;
        });
    }
    // Adds two steps. The first stamps the start time. The second returns true once done() holds
    // or limit_ms has passed. After a timeout the driver moves on anyway, and the check after it
    // records the failure.
    void until(std::function<bool()> done, unsigned limit_ms = 5000) {
        steps_.push_back([this] {
            since_ = GetTickCount64();
            return true;
        });
        steps_.push_back([this, done = std::move(done), limit_ms] { return done() || GetTickCount64() - since_ > limit_ms; });
    }
    // The Fixture goes through the channel and reaches the App in WindowProgram::update on the
    // window's side.
    void fixture(std::string step, std::function<void(App&)> change = {}) {
        then([this, step, change = std::move(change)] { to_app_.send(Fixture{step, change}); });
    }
    // Writes the regions' bounds and the theme's background, shows the step in the title and
    // waits for the screenshot script.
    void pause_at(const std::string& step) {
        // Parks the cursor at (1, 1) so no hover or tooltip stays on screen, then waits 600 ms.
        then([this] { move_to({1, 1}); }, 600);
        then([this, step] {
            write_layout(step);
            to_app_.send(Fixture{step, {}});
        });
        // Polls with no time limit until the script creates DIR/<step>.done.
        steps_.push_back([this, step] { return std::filesystem::exists(dir_ / (step + ".done")); });
    }
    // Writes "client x y w h" first. Then it writes one line per region as screen pixels: the
    // client origin plus the physical bounds. A region the UI does not show gets no line.
    void write_layout(const std::string& step) {
        std::ofstream out(dir_ / ("layout-" + step + ".txt"), std::ios::binary);
        POINT origin{0, 0};
        ClientToScreen(hwnd_, &origin);
        RECT rc;
        GetClientRect(hwnd_, &rc);
        out << "client " << origin.x << " " << origin.y << " " << rc.right << " " << rc.bottom << "\n";
        for (const char* id : {zel_app::kSidebarId, zel_app::kHeaderId, zel_app::kGlobalSearchInput,
                               zel_app::kSearchResultsId, zel_app::kStatusBannerId, zel_app::kDisplayBannerId,
                               zel_app::kConfirmationBannerId, zel_app::kDomainContent}) {
            if (auto r = bounds(id))
                out << id << " " << origin.x + to_physical(r->x, window_.dpi()) << " "
                    << origin.y + to_physical(r->y, window_.dpi()) << " " << to_physical(r->width, window_.dpi()) << " "
                    << to_physical(r->height, window_.dpi()) << "\n";
        }
        char hex[8];
        // "%06X" pads the colour to six hex digits, which with the terminator fits in hex[8].
        std::snprintf(hex, sizeof hex, "%06X", unsigned(ui::to_hex(runtime_.theme().palette().background)));
        out << "background " << hex << "\n";
    }

    void build() {
        // The first step waits until the window has drawn at least one frame.
        steps_.push_back([this] { return window_.frames() > 0; });
        then([this] {
            ui::Size s = runtime_.ui().window();
            // Sizes are logical units, compared with a tolerance of under one unit.
            check(std::abs(s.width - 1160) < 1 && std::abs(s.height - 820) < 1,
                  "the window opens at 1160 x 820 (" + std::to_string(s.width) + " x " + std::to_string(s.height) + ")");
            check(runtime_.theme().name() == zel_app::kLightThemeName, "the light scheme is in use");
            check(drew_text("Keep these display settings?") && drew_text("Windows reverts automatically in 12s"),
                  "the display trial banner counts down");
            check(drew_text("Win11 24H2 Professional"), "the version badge names the release and edition");
        });
        pause_at("light");

        // The sidebar's tooltips stand to the right of their button, after the hover delay.
        then([this] {
            // sound_ is kept for the extra "sound" line appended to the tooltip layout below.
            for (ui::Button* b : buttons())
                if (label_of(b) == "Sound") sound_ = b->bounds();
            move_to(sound_.center());
        }, 200);
        until([this] { return drew_text(std::string(core_model::section_description(zel_app::Section::Audio))); });
        then([this] {
            check(drew_text(std::string(core_model::section_description(zel_app::Section::Audio))),
                  "hovering a section shows its tooltip");
            write_layout("tooltip");
            // Appended after write_layout has already written this file. Unlike the region lines,
            // it is not shifted by the client origin.
            std::ofstream(dir_ / "layout-tooltip.txt", std::ios::app | std::ios::binary)
                << "sound " << to_physical(sound_.x, window_.dpi()) + 10 << " " << to_physical(sound_.y, window_.dpi()) + 10
                << " " << to_physical(sound_.width, window_.dpi()) << " " << to_physical(sound_.height, window_.dpi())
                << "\n";
            // pause_at is not used for this step, because it would move the cursor to (1, 1) and
            // take the tooltip away before the screenshot.
            to_app_.send(Fixture{"tooltip", {}});
        }, 0);
        steps_.push_back([this] { return std::filesystem::exists(dir_ / "tooltip.done"); });

        // Typing into the search box goes through the real update: the panel floats over the page.
        then([this] {
            if (auto b = bounds(zel_app::kGlobalSearchInput)) click(b->center());
        });
        then([this] { check(runtime_.ui().focused_id() == std::optional<std::string>(zel_app::kGlobalSearchInput),
                            "a click focuses the global search box"); }, 0);
        // Each character of "wi-fi" is posted as WM_CHAR with a repeat count of 1, 80 ms apart.
        for (wchar_t c : std::wstring(L"wi-fi")) then([this, c] { PostMessageW(hwnd_, WM_CHAR, c, 1); }, 80);
        until([this] { return bounds(zel_app::kSearchResultsId).has_value(); });
        then([this] {
            check(app().global_search_query == "wi-fi", "typed text reaches the query: \"" + app().global_search_query + "\"");
            check(!app().global_search_hits.empty() && bounds(zel_app::kSearchResultsId),
                  "the results panel shows " + std::to_string(app().global_search_hits.size()) + " results");
            check(drew_text("Enter to open"), "the panel offers Enter to open the first result");
        }, 0);
        pause_at("search");

        fixture("dark-theme", [](App& app) { app.theme = zel_app::ThemeChoice::Dark; });
        then([this] { check(runtime_.theme().is_dark(), "the dark scheme replaces the light one"); }, 0);
        pause_at("dark");

        // A narrower window: the header takes two lines and the panel spans the main area.
        then([this] {
            // The 1000 x 760 logical client size becomes physical pixels, then a full window size
            // including the frame for the current DPI. SetWindowPos needs that outer size.
            RECT r{0, 0, to_physical(1000, window_.dpi()), to_physical(760, window_.dpi())};
            AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                                     DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), window_.dpi());
            SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }, 500);
        // The width reaches the App through the on_resize subscription as WindowWidthChanged.
        until([this] { return std::abs(app().window_width - 1000) < 1; });
        then([this] {
            auto header = bounds(zel_app::kHeaderId);
            check(std::abs(app().window_width - 1000) < 1, "the state follows the window's width");
            check(header && std::abs(header->height - 104) < 1, "the header takes two lines when compact");
        }, 0);
        pause_at("compact");

        // Enter opens the first result once no display trial holds the window: it navigates there
        // and the query is cleared.
        fixture("open", [](App& app) {
            // Clears the display trial and the confirmation, so nothing holds the window when
            // Enter is pressed.
            app.display_trial.reset();
            app.pending_confirmation.reset();
        });
        then([this] {
            // The first hit is stored before Enter is pressed, because the hits change once the
            // query clears. It falls back to Overview when there are no hits.
            first_hit_ = app().global_search_hits.empty() ? zel_app::Section::Overview
                                                          : app().global_search_hits.front().entry.section;
            if (auto b = bounds(zel_app::kGlobalSearchInput)) click(b->center());
        });
        then([this] {
            UINT scan = MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
            // lParam carries a repeat count of 1 and the scan code in bits 16–23. The key-up
            // message also sets bits 30 and 31, the previous-state and transition flags.
            PostMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, LPARAM(1 | (scan << 16)));
            PostMessageW(hwnd_, WM_KEYUP, VK_RETURN, LPARAM(1 | (scan << 16) | (3u << 30)));
        });
        until([this] { return app().global_search_query.empty(); });
        then([this] {
            check(app().global_search_query.empty() && app().section == first_hit_,
                  "Enter opened the first result (" + std::string(core_model::section_display_name(app().section)) + ")");
            check(!bounds(zel_app::kSearchResultsId), "the panel closes with the search");
        }, 0);
        // The close goes through the close-requested subscription, so closed_ shows whether it
        // reached the program.
        then([this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }, 0);
    }

    const WindowProgram& program_;
    ui::Runtime& runtime_;
    ui::win::Window& window_;
    ui::Sender<Fixture> to_app_;
    HWND hwnd_;
    std::filesystem::path dir_;
    std::ofstream checks_;
    std::vector<std::function<bool()>> steps_;
    std::size_t next_ = 0;
    ULONGLONG not_before_ = 0, since_ = 0;
    int failures_ = 0;
    zel_app::Section first_hit_ = zel_app::Section::Overview;
    ui::Rect sound_;
};

// The timer is set without a window, so its callback has no context of its own and reaches the
// driver through this pointer.
Driver* driver = nullptr;

void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD) {
    if (driver) driver->tick();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::optional<std::filesystem::path> test_dir;
    // Reads the arguments in pairs. A trailing --test with no directory after it is ignored.
    for (int i = 1; i + 1 < __argc; ++i)
        if (std::wstring_view(__wargv[i]) == L"--test") test_dir = std::filesystem::path(__wargv[i + 1]);

    auto backend = std::make_shared<zel_test::FakeBackend>();
    // Without --test the slot stays empty, no driver stream is subscribed, and to_app goes unused.
    auto driver_rx = std::make_shared<std::optional<ui::Receiver<Fixture>>>();
    auto [to_app, rx] = ui::unbounded_channel<Fixture>();
    if (test_dir) driver_rx->emplace(std::move(rx));

    auto program = std::make_unique<WindowProgram>(fixture_app(backend), driver_rx);
    // A reference is taken before the program is moved into the runtime, so the driver and the
    // final checks can still read its state.
    const WindowProgram& view = *program;
    ui::win::DirectWriteText text;
    ui::Runtime runtime(std::move(program), text, zel_app::window_settings());
    ui::win::RuntimeClient client(runtime);
    ui::win::WindowOptions options;
    options.icon = zel_app::app_logo();
    options.class_name = L"QuorvaneWindowTest";
    if (test_dir) options.position = ui::Point{10, 10};
    ui::win::Window window(options, client, text);
    // Exit code 2 means the window did not open.
    if (!window.open()) return 2;

    std::unique_ptr<Driver> d;
    if (test_dir) {
        std::filesystem::create_directories(*test_dir);
        d = std::make_unique<Driver>(view, runtime, window, std::move(to_app), *test_dir);
        driver = d.get();
        // A 50 ms thread timer. Its WM_TIMER messages are handled in the message loop that
        // window.run() drives.
        SetTimer(nullptr, 0, 50, &on_tick);
    }
    int code = window.run();
    // Appends the close check. The exit code is 1 if the close never reached the program, some
    // step never ran, or any check failed. Otherwise it is the window's own exit code.
    if (d) {
        std::ofstream(*test_dir / "checks.txt", std::ios::app | std::ios::binary)
            << (view.closed() ? "ok   " : "FAIL ") << "the close request reached the program\n";
        if (!view.closed() || !d->finished() || d->failures() != 0) return 1;
    }
    return code;
}
