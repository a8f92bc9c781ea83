// The toolkit gallery program. With `--test DIR` it drives itself through resizing, typing, a pick
// list and a tooltip, pausing at named steps (shown in its title) until DIR/<step>.done exists so a
// script can take screenshots, and writes what it checked to DIR/checks.txt.
#include <windows.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "gallery.h"
#include "ui/widgets.h"
#include "ui/win/direct_write.h"
#include "ui/win/input_map.h"
#include "ui/win/runtime_window.h"

namespace {

using ui::win::to_physical;

class Driver {
 public:
  Driver(const gallery::App& app, ui::Runtime& runtime, ui::win::Window& window,
         ui::Sender<gallery::Message> to_app, std::filesystem::path dir)
      : app_(app),
        runtime_(runtime),
        window_(window),
        to_app_(std::move(to_app)),
        dir_(std::move(dir)),
        checks_(dir_ / "checks.txt", std::ios::binary) {
    hwnd_ = static_cast<HWND>(window.handle());
    build();
  }
  void tick() {
    if (next_ >= steps_.size()) return;
    if (GetTickCount64() < not_before_) return;
    if (steps_[next_]()) ++next_;
  }
  int failures() const { return failures_; }
  bool finished() const { return next_ >= steps_.size(); }

 private:
  // Physical client coordinates of a point in logical pixels.
  POINT client_point(ui::Point p) const {
    return {to_physical(p.x, window_.dpi()), to_physical(p.y, window_.dpi())};
  }
  std::optional<ui::Rect> bounds(const char* id) const {
    if (auto* w = runtime_.ui().find(id)) return w->bounds();
    return std::nullopt;
  }
  POINT screen_of(POINT c) const {
    ClientToScreen(hwnd_, &c);
    return c;
  }
  void move_to(ui::Point p) {
    POINT c = client_point(p);
    POINT s = screen_of(c);
    SetCursorPos(s.x, s.y);  // the real pointer too, so leave tracking agrees with the messages
    PostMessageW(hwnd_, WM_MOUSEMOVE, 0, MAKELPARAM(c.x, c.y));
  }
  void click(ui::Point p) {
    move_to(p);
    POINT c = client_point(p);
    PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
  }
  void key(UINT vk) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    PostMessageW(hwnd_, WM_KEYDOWN, vk, LPARAM(1 | (scan << 16)));
    PostMessageW(hwnd_, WM_KEYUP, vk, LPARAM(1 | (scan << 16) | (3u << 30)));
  }
  // Posted key messages do not move the thread's key state; set Ctrl there as a keyboard would.
  void ctrl(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = state[VK_LCONTROL] = down ? 0x80 : 0;
    SetKeyboardState(state);
  }
  void check(bool ok, const std::string& what) {
    checks_ << (ok ? "ok   " : "FAIL ") << what << "\n";
    checks_.flush();
    if (!ok) ++failures_;
  }
  void wait(unsigned ms) { not_before_ = GetTickCount64() + ms; }
  // Shows the step in the title and waits for the screenshot script's answer.
  void pause_at(const std::string& step) {
    steps_.push_back([this, step] {
      to_app_.send(gallery::Message(gallery::msg::Step{step}));
      return true;
    });
    steps_.push_back([this, step] { return std::filesystem::exists(dir_ / (step + ".done")); });
  }
  const gallery::State& state() const { return app_.state(); }
  // Whether what the window would draw now holds a text with exactly this content.
  bool drew_text(std::string_view content) const {
    ui::DisplayList list = runtime_.ui().draw(runtime_.theme(), ui::Clock::now());
    for (const auto* t : list.all<ui::draw::Text>())
      if (t->content == content) return true;
    return false;
  }
  void then(std::function<void()> f, unsigned wait_ms = 250) {
    steps_.push_back([this, f = std::move(f), wait_ms] {
      f();
      wait(wait_ms);
      return true;
    });
  }

  void write_layout() {
    std::ofstream out(dir_ / "layout.txt", std::ios::binary);
    POINT origin = screen_of({0, 0});
    auto put = [&](const char* name, ui::Rect r) {
      out << name << " " << origin.x + to_physical(r.x, window_.dpi()) << " "
          << origin.y + to_physical(r.y, window_.dpi()) << " " << to_physical(r.width, window_.dpi())
          << " " << to_physical(r.height, window_.dpi()) << "\n";
    };
    RECT rc;
    GetClientRect(hwnd_, &rc);
    out << "client " << origin.x << " " << origin.y << " " << rc.right << " " << rc.bottom << "\n";
    for (const char* id : {"swatch", "label", "name", "pick", "tip-target", "list"})
      if (auto b = bounds(id)) put(id, *b);
    auto hex = [](ui::Color c) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%06X", unsigned(ui::to_hex(c)));
      return std::string(buf);
    };
    out << "background " << hex(runtime_.theme().palette().background) << "\n";
    out << "swatch-color 3366CC\n";
  }

  void build() {
    steps_.push_back([this] { return window_.frames() > 0; });
    then([this] {
      // Rest the pointer on the page's margin, away from every widget.
      move_to({6, 6});
    }, 400);
    // Lets the pointer's arrival and the first frames settle (painting under Wine on a busy
    // machine can lag): no frame for 0.6 s, or 5 s at most.
    then([this] { since_ = GetTickCount64(); }, 0);
    steps_.push_back([this] {
      ULONGLONG now = GetTickCount64();
      if (window_.frames() != frames_at_rest_) {
        frames_at_rest_ = window_.frames();
        quiet_since_ = now;
      }
      return now - quiet_since_ >= 600 || now - since_ > 5000;
    });
    then([this] { frames_at_rest_ = window_.frames(); }, 1200);
    then([this] {
      check(window_.frames() == frames_at_rest_,
            "an idle window does not repaint (" + std::to_string(window_.frames() - frames_at_rest_) +
                " frames in 1.2 s)");
      ui::Size s = runtime_.ui().window();
      check(std::abs(s.width - 1160) < 1 && std::abs(s.height - 820) < 1,
            "the window opens at 1160 x 820 logical pixels (got " + std::to_string(s.width) + " x " +
                std::to_string(s.height) + ")");
      write_layout();
    }, 0);
    pause_at("ready");

    // Typing: key presses that Windows translates into characters, then a character outside the
    // basic plane delivered as a surrogate pair, as input methods and on-screen keyboards send it.
    then([this] {
      auto b = bounds("name");
      if (b) click(b->center());
    });
    then([this] {
      check(runtime_.ui().focused_id() == std::optional<std::string>("name"),
            "a click focuses the text input");
    }, 0);
    // One key at a time, as a keyboard delivers them.
    for (UINT vk : {UINT('H'), UINT('E'), UINT('J')}) then([this, vk] { key(vk); }, 100);
    then([this] {
      PostMessageW(hwnd_, WM_CHAR, L' ', 1);
      PostMessageW(hwnd_, WM_CHAR, 0xD83D, 1);
      PostMessageW(hwnd_, WM_CHAR, 0xDE00, 1);
    });
    then([this] {
      check(state().name == "hej \xF0\x9F\x98\x80",
            "typed text reaches the input: \"" + state().name + "\"");
    }, 0);
    pause_at("typed");
    then([this] { key(VK_BACK); });
    then([this] {
      check(state().name == "hej ",
            "Backspace removes the whole surrogate pair: \"" + state().name + "\"");
      PostMessageW(hwnd_, WM_CHAR, L'X', 1);
    });
    then([this] {
      check(state().name == "hej X", "typing continues at the caret: \"" +
                                                 state().name + "\"");
    }, 0);
    // Clipboard: Ctrl+A, Ctrl+C copies the value; End, Ctrl+V pastes it after itself.
    then([this] { ctrl(true); key('A'); }, 100);
    then([this] { key('C'); }, 100);
    then([this] {
      ctrl(false);
      check(ui::win::SystemClipboard(hwnd_).read() == "hej X", "Ctrl+C puts the selection on the clipboard");
      key(VK_END);
    }, 100);
    then([this] { ctrl(true); key('V'); }, 100);
    then([this] {
      ctrl(false);
      check(state().name == "hej Xhej X",
            "Ctrl+V pastes from the clipboard: \"" + state().name + "\"");
    }, 0);

    // Pick list: the menu opens in the overlay layer and a click chooses an option.
    then([this] {
      auto b = bounds("pick");
      if (b) click(b->center());
    }, 400);
    then([this] {
      check(drew_text("Gamma") && drew_text("Delta"),
            "a click opens the pick list's menu");
    }, 0);
    pause_at("picklist");
    then([this] {
      auto* box = runtime_.ui().find("pick");
      auto* list = box ? dynamic_cast<ui::PickList*>(box->children()[0].get()) : nullptr;
      check(list != nullptr && list->menu_bounds().height > 0, "the open menu has bounds");
      if (list) {
        ui::Rect m = list->menu_bounds();
        click({m.x + m.width / 2, m.y + m.height * 2.5f / 4});
      }
    }, 400);
    then([this] {
      check(state().picked == std::optional<std::string>("Gamma"),
            "a click on the third option selects \"Gamma\"");
      check(!drew_text("Delta"), "choosing closes the menu");
    }, 0);

    // Tooltip: shown after its delay, through the host's timer, without further input.
    then([this] {
      auto b = bounds("tip-target");
      if (b) move_to(b->center());
    }, 200);
    then([this] {
      frames_at_rest_ = window_.frames();
      since_ = GetTickCount64();
    }, 0);
    // The delay ends with a frame of its own, with no input in between.
    steps_.push_back([this] {
      return window_.frames() > frames_at_rest_ || GetTickCount64() - since_ > 5000;
    });
    then([this] {
      check(window_.frames() > frames_at_rest_, "the tooltip's delay ends in a repaint by itself");
      check(drew_text("Tooltip on the right"), "hovering shows the tooltip after its delay");
    }, 0);
    pause_at("tooltip");

    // Timers and wake-ups: an interval subscription ticks through the host's timer, a job on the
    // blocking pool answers through the wake-up message.
    then([this] {
      if (auto b = bounds("timer")) click(b->center());
      since_ = GetTickCount64();
    }, 0);
    // Waits for three ticks (for at most 5 s: painting under Wine can be slow).
    steps_.push_back([this] { return state().ticks >= 3 || GetTickCount64() - since_ > 5000; });
    then([this] {
      check(state().ticking && state().ticks >= 3,
            "a 100 ms interval ticks without input (" + std::to_string(state().ticks) + " ticks)");
      if (auto b = bounds("timer")) click(b->center());
    }, 300);
    then([this] { ticks_ = state().ticks; }, 500);
    then([this] {
      check(!state().ticking && state().ticks == ticks_, "the interval stops with its subscription");
      if (auto b = bounds("job")) click(b->center());
    }, 500);
    then([this] {
      check(state().job_answer == "42", "the job's answer arrived: \"" + state().job_answer + "\"");
    }, 0);

    // The dark theme repaints the page (and asks for a dark title bar where Windows has one).
    then([this] {
      if (auto b = bounds("dark")) click(b->center());
    }, 400);
    then([this] {
      check(state().dark && runtime_.theme().is_dark(), "the toggler switches to the dark theme");
      move_to({6, 6});
      write_layout();
    }, 300);
    pause_at("dark");
    then([this] {
      if (auto b = bounds("dark")) click(b->center());
    }, 300);

    // Resizing: the layout follows the new client size; the minimum size is answered.
    then([this] {
      move_to({6, 6});
      RECT r{0, 0, to_physical(980, window_.dpi()), to_physical(700, window_.dpi())};
      AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                               DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), window_.dpi());
      SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }, 500);
    then([this] {
      ui::Size s = runtime_.ui().window();
      check(std::abs(s.width - 980) < 1 && std::abs(s.height - 700) < 1,
            "the layout follows a resize to 980 x 700 (got " + std::to_string(s.width) + " x " +
                std::to_string(s.height) + ")");
      MINMAXINFO info{};
      SendMessageW(hwnd_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      RECT r{0, 0, to_physical(840, window_.dpi()), to_physical(610, window_.dpi())};
      AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                               DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)), window_.dpi());
      check(info.ptMinTrackSize.x == r.right - r.left && info.ptMinTrackSize.y == r.bottom - r.top,
            "the smallest window holds an 840 x 610 client area");
      write_layout();
    }, 0);
    pause_at("resized");

    // Closing is asked of the application, which closes.
    then([this] { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }, 0);
  }

  const gallery::App& app_;
  ui::Runtime& runtime_;
  ui::win::Window& window_;
  ui::Sender<gallery::Message> to_app_;
  HWND hwnd_;
  std::filesystem::path dir_;
  std::ofstream checks_;
  std::vector<std::function<bool()>> steps_;
  std::size_t next_ = 0;
  ULONGLONG not_before_ = 0;
  int failures_ = 0;
  std::uint64_t frames_at_rest_ = 0;
  int ticks_ = 0;
  ULONGLONG since_ = 0, quiet_since_ = 0;
};

Driver* driver = nullptr;

void CALLBACK on_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (driver) driver->tick();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::optional<std::filesystem::path> test_dir;
  for (int i = 1; i + 1 < __argc; ++i)
    if (std::wstring_view(__wargv[i]) == L"--test") test_dir = std::filesystem::path(__wargv[i + 1]);

  ui::win::DirectWriteText text;
  auto driver_rx = std::make_shared<std::optional<ui::Receiver<gallery::Message>>>();
  std::optional<ui::Sender<gallery::Message>> to_app;
  if (test_dir) {
    auto [tx, rx] = ui::unbounded_channel<gallery::Message>();
    to_app.emplace(std::move(tx));
    driver_rx->emplace(std::move(rx));
  }
  auto app = gallery::make_app(driver_rx);
  const gallery::App& app_view = *app;
  ui::Settings settings;
  ui::Runtime runtime(std::move(app), text, settings);
  ui::win::RuntimeClient client(runtime);
  ui::win::WindowOptions options;
  options.icon = gallery::make_icon();
  options.class_name = L"QuorvaneGallery";
  if (test_dir) options.position = ui::Point{10, 10};
  ui::win::Window window(options, client, text);
  if (!window.open()) return 2;

  std::unique_ptr<Driver> d;
  if (test_dir) {
    std::filesystem::create_directories(*test_dir);
    d = std::make_unique<Driver>(app_view, runtime, window, std::move(*to_app), *test_dir);
    driver = d.get();
    SetTimer(nullptr, 0, 50, &on_tick);
  }
  int code = window.run();
  if (d) {
    bool closed = app_view.state().close_requested;
    std::ofstream(*test_dir / "checks.txt", std::ios::app | std::ios::binary)
        << (closed ? "ok   " : "FAIL ") << "the close request reached the application\n";
    if (!closed || !d->finished()) return 1;
    return d->failures() == 0 ? code : 1;
  }
  return code;
}
