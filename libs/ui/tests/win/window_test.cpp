// The Windows layer under Wine: DirectWrite measuring with the font fallback, and the window host's
// contract with its client (events in logical pixels, close requests, title, wake-ups from other
// threads, deadlines, icons, device loss).
#include <windows.h>
#include <dwrite.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "ui/win/direct_write.h"
#include "ui/win/painter.h"
#include "ui/win/window.h"

namespace {

using namespace ui;
using namespace std::chrono_literals;

// ---- DirectWrite ---------------------------------------------------------------------------------

TEST(DirectWriteText, EveryRequestResolvesToAnInstalledFamilyThatDraws) {
  win::DirectWriteText text;
  // Every later check needs DirectWrite to have been set up.
  ASSERT_TRUE(text.ok());
  // An installed family, an unknown one and an empty name must each resolve to some family that
  // measures text and yields a format.
  for (const char* family : {"Segoe UI", "No Such Family 4711", ""}) {
    Font f{family, FontWeight::Normal, false};
    std::string chosen = text.family_for(f);
    EXPECT_FALSE(chosen.empty()) << family;
    EXPECT_GT(text.advance("Hello", f, 14), 20) << family << " -> " << chosen;
    EXPECT_NE(text.format(f, 14, 18), nullptr) << family;
  }
  // A family that is installed is used as named (font previews).
  std::string some = text.family_for({"No Such Family 4711"});
  // A resolved family fed back in resolves to itself.
  EXPECT_EQ(text.family_for({some}), some);
}

TEST(DirectWriteText, WeightsMonospaceAndSymbolsMeasure) {
  win::DirectWriteText text;
  Font normal{"Segoe UI"}, semibold{"Segoe UI", FontWeight::Semibold}, mono{"Consolas", FontWeight::Normal, true};
  EXPECT_GT(text.advance("Semibold text", semibold, 14), text.advance("Semibold text", normal, 14));
  // A monospace face gives narrow and wide letters the same advance.
  EXPECT_FLOAT_EQ(text.advance("iiii", mono, 13), text.advance("MMMM", mono, 13));
  // Advances scale linearly with size: double the size, double the width.
  EXPECT_FLOAT_EQ(text.advance("ab", normal, 28), 2 * text.advance("ab", normal, 14));
  for (const char* symbol : {"✓", "×", "↗", "‹", "›", "…", "·", "★"})
    EXPECT_GT(text.advance(symbol, normal, 14), 1) << symbol;
}

TEST(DirectWriteText, FormatsCarryWeightStretchAndStyle) {
  win::DirectWriteText text;
  Font regular{"DejaVu Sans"};
  Font bold = regular, condensed = regular, oblique = regular, italic = regular;
  bold.weight = FontWeight::Bold;
  condensed.stretch = FontStretch::Condensed;
  oblique.style = FontStyle::Oblique;
  italic.style = FontStyle::Italic;
  struct Case {
    Font font;
    DWRITE_FONT_WEIGHT weight;
    DWRITE_FONT_STRETCH stretch;
    DWRITE_FONT_STYLE style;
  };
  const Case cases[] = {
      {regular, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL},
      {bold, DWRITE_FONT_WEIGHT_BOLD, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL},
      {condensed, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_CONDENSED, DWRITE_FONT_STYLE_NORMAL},
      {oblique, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_OBLIQUE},
      {italic, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_ITALIC},
      {Font{"DejaVu Sans", FontWeight::Light}, DWRITE_FONT_WEIGHT_LIGHT, DWRITE_FONT_STRETCH_NORMAL,
       DWRITE_FONT_STYLE_NORMAL},
  };
  std::vector<IDWriteTextFormat*> formats;
  for (const Case& c : cases) {
    // Every font uses the same size and line height, so only the font tells the formats apart.
    IDWriteTextFormat* format = text.format(c.font, 19, 24.7f);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->GetFontWeight(), c.weight);
    EXPECT_EQ(format->GetFontStretch(), c.stretch);
    EXPECT_EQ(format->GetFontStyle(), c.style);
    // The cache hands out one format per font, never another font's.
    EXPECT_EQ(text.format(c.font, 19, 24.7f), format);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), format), 0);
    formats.push_back(format);
  }
  // The faces really differ where the system has them (DejaVu ships bold and condensed faces), and
  // the advance cache keeps them apart.
  std::string sample = "The quick brown fox";
  float plain = text.advance(sample, regular, 19);
  EXPECT_GT(text.advance(sample, bold, 19), plain);
  EXPECT_LT(text.advance(sample, condensed, 19), plain);
  // Measuring the regular sample again after bold and condensed returns the first value, so their
  // entries did not overwrite it.
  EXPECT_FLOAT_EQ(text.advance(sample, regular, 19), plain);
}

TEST(DirectWriteText, LayoutLinesAreTheRunsTheyMeasure) {
  win::DirectWriteText text;
  Font f{"Segoe UI"};
  std::string s = "The quick brown fox jumps over the lazy dog and keeps running";
  TextLayout l = text.layout({s, f, 14, 18, 150, Wrapping::Word});
  ASSERT_GT(l.lines.size(), 2u);
  for (const auto& line : l.lines) {
    // Allows half a pixel over the requested 150 px.
    EXPECT_LE(line.width, 150.5f);
    // The painter draws each line as its own run: the widths must agree.
    EXPECT_FLOAT_EQ(line.width, text.advance(std::string_view(s).substr(line.start, line.end - line.start), f, 14));
  }
  // Height is the line height times the line count, 18 px a line.
  EXPECT_FLOAT_EQ(l.size.height, 18 * float(l.lines.size()));
}

// ---- Window host ---------------------------------------------------------------------------------

class FakeClient : public win::WindowClient {
 public:
  void start(Size window, TimePoint) override { started = window; }
  void handle_event(const Event& e, TimePoint) override { events.push_back(e); }
  // Counts pumps and records which thread ran the latest one, so tests can check where wake-ups
  // land.
  void pump(TimePoint) override {
    ++pumps;
    pump_thread = GetCurrentThreadId();
  }
  void draw(TimePoint, DisplayList& into) override {
    ++draws;
    // Each frame is one rounded quad with a border, so the painter has something to draw.
    into.commands.assign({draw::Quad{{10, 10, 50, 30}, Color::hex(0x3366CC), {kBlack, 1, 4}, {}}});
  }
  // Tests set deadline to ask the host for a timed pump.
  std::optional<TimePoint> next_deadline() const override { return deadline; }
  std::string title() const override { return title_text; }
  Theme theme() const override { return Theme::light(); }
  CursorShape cursor_shape() const override { return cursor; }
  void set_wake(std::function<void()> w) override { wake = std::move(w); }
  void set_clipboard(Clipboard* c) override { clipboard = c; }
  // Hands the queued requests over once and leaves the queue empty.
  std::vector<win::HostRequest> take_requests() override { return std::exchange(requests, {}); }

  template <class E>
  std::vector<E> of() const {
    std::vector<E> out;
    for (const auto& e : events)
      if (auto* p = std::get_if<E>(&e)) out.push_back(*p);
    return out;
  }

  std::optional<Size> started;
  std::vector<Event> events;
  std::atomic<int> pumps{0};
  DWORD pump_thread = 0;
  int draws = 0;
  std::optional<TimePoint> deadline;
  // A title with a non-ASCII character, to check the text reaches the window intact.
  std::string title_text = "Quorvane ✓";
  std::function<void()> wake;
  Clipboard* clipboard = nullptr;
  std::vector<win::HostRequest> requests;
  CursorShape cursor = CursorShape::Arrow;
};

// Runs the thread's messages until `done` or the time is up.
template <class F>
bool pump_until(F done, std::chrono::milliseconds limit = 3000ms) {
  // Each round waits up to 10 ms for input and then dispatches everything queued, so done is
  // checked about every 10 ms. Returns false once the limit passes without done.
  auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  return true;
}

struct HostFixture : ::testing::Test {
  win::DirectWriteText text;
  FakeClient client;
  std::unique_ptr<win::Window> window;
  HWND hwnd = nullptr;

  // Every window opens at the screen origin, whatever position the options carry.
  void open(win::WindowOptions options = {}) {
    options.position = Point{0, 0};
    window = std::make_unique<win::Window>(options, client, text);
    ASSERT_TRUE(window->open());
    hwnd = static_cast<HWND>(window->handle());
    // Tests begin only after the host has drawn once.
    ASSERT_TRUE(pump_until([&] { return client.draws > 0; }));
  }
  // Physical pixels per logical pixel, for example 1.5 at 144 dpi.
  float scale() const { return float(window->dpi()) / 96.f; }
};

TEST_F(HostFixture, OpensAtTheLogicalSizeWithTitleIconAndMinimum) {
  win::WindowOptions o;
  std::vector<std::uint8_t> rgba(64 * 64 * 4, 200);
  o.icon = ImageHandle::from_rgba(64, 64, rgba);
  open(o);
  ASSERT_TRUE(client.started);
  // With default options the client starts at 1160 × 820 logical pixels, and the client area is
  // that width times the scale.
  EXPECT_FLOAT_EQ(client.started->width, 1160);
  EXPECT_FLOAT_EQ(client.started->height, 820);
  RECT rc;
  GetClientRect(hwnd, &rc);
  EXPECT_EQ(rc.right, std::lround(1160 * scale()));
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Quorvane \u2713");
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
  MINMAXINFO info{};
  SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // The minimum tracking size is 840 × 610 logical, scaled to physical pixels.
  EXPECT_GE(info.ptMinTrackSize.x, std::lround(840 * scale()));
  EXPECT_GE(info.ptMinTrackSize.y, std::lround(610 * scale()));
  EXPECT_NE(client.clipboard, nullptr);
}

TEST_F(HostFixture, OpensWithoutAnIconWhenThereIsNone) {
  open();
  EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(HostFixture, CloseIsRequestedNotActedOnUntilTheClientAsks) {
  open();
  // WM_CLOSE only produces a CloseRequested event; the window stays open until the client asks to
  // close it.
  PostMessageW(hwnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(pump_until([&] { return !client.of<window::CloseRequested>().empty(); }));
  EXPECT_TRUE(IsWindow(hwnd));
  // The request is only seen when the host calls take_requests, so a wake must follow it.
  client.requests.push_back(win::HostRequest::Close);
  client.wake();
  EXPECT_TRUE(pump_until([&] { return !IsWindow(hwnd); }));
}

TEST_F(HostFixture, WakeFromAnotherThreadPumpsOnTheWindowThread) {
  open();
  int before = client.pumps;
  // Fifty wakes from a thread with no message loop must end in at least one pump, run on the
  // window thread.
  std::thread([&] {
    for (int i = 0; i < 50; ++i) client.wake();  // many wake-ups, at least one pump
  }).join();
  ASSERT_TRUE(pump_until([&] { return client.pumps > before; }));
  EXPECT_EQ(client.pump_thread, GetCurrentThreadId());
  // The title the client reports after a pump reaches the window.
  client.title_text = "Renamed";
  client.wake();
  ASSERT_TRUE(pump_until([&] {
    wchar_t t[32] = {};
    GetWindowTextW(hwnd, t, 32);
    return std::wstring(t) == L"Renamed";
  }));
}

TEST_F(HostFixture, DeadlinePumpsWithoutInputAndIdleDoesNot) {
  open();
  int before = client.pumps;
  // With no deadline and no input, 300 ms of waiting must not pump.
  pump_until([] { return false; }, 300ms);
  EXPECT_EQ(client.pumps, before) << "no deadline, no pump";
  auto start = Clock::now();
  client.deadline = start + 120ms;
  client.wake();  // the host reads the deadline after each client call
  // The wake gives one pump and the deadline another, about 120 ms after start, with 10 ms allowed
  // for timer rounding.
  ASSERT_TRUE(pump_until([&] { return client.pumps > before + 1; }));
  EXPECT_GE(Clock::now() - start, 110ms);
  client.deadline.reset();
}

TEST_F(HostFixture, InputArrivesInLogicalPixelsWithNamedKeysAndText) {
  open();
  // Turns a logical point into the physical coordinates a mouse message carries.
  auto at = [&](float x, float y) {
    return MAKELPARAM(std::lround(x * scale()), std::lround(y * scale()));
  };
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at(100, 50));
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at(100, 50));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at(100, 50));
  // One wheel notch of WHEEL_DELTA must arrive as the system's lines-per-notch setting.
  PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), at(100, 50));
  PostMessageW(hwnd, WM_KEYDOWN, VK_F5, 1);
  // Characters queued right behind a key-down are taken as that key's text, so these come later.
  ASSERT_TRUE(pump_until([&] { return client.of<keyboard::Pressed>().size() >= 1; }));
  // The two halves of one surrogate pair, posted as separate WM_CHAR messages.
  PostMessageW(hwnd, WM_CHAR, 0xD83D, 1);
  PostMessageW(hwnd, WM_CHAR, 0xDE00, 1);
  ASSERT_TRUE(pump_until([&] { return client.of<keyboard::Pressed>().size() >= 2; }));

  auto moves = client.of<mouse::Moved>();
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.front().position.x, 100, 0.5);
  EXPECT_NEAR(moves.front().position.y, 50, 0.5);
  ASSERT_EQ(client.of<mouse::Pressed>().size(), 1u);
  EXPECT_EQ(client.of<mouse::Pressed>()[0].button, MouseButton::Left);
  EXPECT_EQ(client.of<mouse::Released>().size(), 1u);
  // Stays 3 if the system query fails.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_EQ(client.of<mouse::Wheel>().size(), 1u);
  EXPECT_FLOAT_EQ(client.of<mouse::Wheel>()[0].delta.y, float(lines));
  auto keys = client.of<keyboard::Pressed>();
  EXPECT_EQ(keys[0].key, Key(NamedKey::F5));
  EXPECT_EQ(keys[0].text, "");
  EXPECT_EQ(keys[1].text, "\xF0\x9F\x98\x80");  // one character from the surrogate pair

  // Injected text (VK_PACKET) brings each half of a pair with its own key-down.
  client.events.clear();
  // The unit rides in the high word; TranslateMessage turns it into the WM_CHAR.
  PostMessageW(hwnd, WM_KEYDOWN, VK_PACKET, MAKELPARAM(1, 0xD83D));
  // A 100 ms pause between the halves; they must still join into one character.
  pump_until([] { return false; }, 100ms);
  PostMessageW(hwnd, WM_KEYDOWN, VK_PACKET, MAKELPARAM(1, 0xDE03));
  ASSERT_TRUE(pump_until([&] { return !client.of<keyboard::Pressed>().empty(); }));
  keys = client.of<keyboard::Pressed>();
  // Only one event arrives, and it carries the whole character.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].text, "\xF0\x9F\x98\x83");
}

TEST_F(HostFixture, ResizeReachesTheClientInLogicalPixels) {
  open();
  // The logical 900 × 640 client area in physical pixels, grown to a frame size by the window's
  // styles.
  RECT r{0, 0, std::lround(900 * scale()), std::lround(640 * scale())};
  AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_TRUE(pump_until([&] {
    auto r = client.of<window::Resized>();
    // Resizes can arrive in steps, so the last one is compared, within 1 px.
    return !r.empty() && std::abs(r.back().size.width - 900) < 1;
  }));
  EXPECT_NEAR(client.of<window::Resized>().back().size.height, 640, 1);
}

TEST_F(HostFixture, RestoreAndFocusBringsAMinimisedWindowBack) {
  open();
  ShowWindow(hwnd, SW_MINIMIZE);
  // Waits until the window really is minimised before queueing the request.
  ASSERT_TRUE(pump_until([&] { return IsIconic(hwnd) != FALSE; }));
  client.requests.push_back(win::HostRequest::RestoreAndFocus);
  client.wake();
  EXPECT_TRUE(pump_until([&] { return !IsIconic(hwnd) && IsWindowVisible(hwnd); }));
}

TEST_F(HostFixture, CursorFollowsTheShapeUnderThePointer) {
  open();
  struct Case { CursorShape shape; LPCWSTR id; };
  const Case cases[] = {{CursorShape::Text, IDC_IBEAM}, {CursorShape::Pointer, IDC_HAND},
                        {CursorShape::Arrow, IDC_ARROW}};
  for (const auto& c : cases) {
    client.cursor = c.shape;
    // Asks for the cursor over the client area as Windows would; the host answers with the
    // client's current shape.
    SendMessageW(hwnd, WM_SETCURSOR, WPARAM(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.id)) << int(c.shape);
  }
}

TEST_F(HostFixture, DpiChangeKeepsLogicalSizes) {
  open();
  auto frame_for = [&](int w, int h, unsigned dpi) {
    RECT r{0, 0, w, h};
    AdjustWindowRectExForDpi(&r, DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                             DWORD(GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), dpi);
    // Moved to the origin so that right and bottom give the frame's width and height.
    OffsetRect(&r, -r.left, -r.top);
    return r;
  };
  // The smallest window, so that it still fits the test screen at 150 %.
  RECT small = frame_for(840, 610, 96);
  SetWindowPos(hwnd, nullptr, 0, 0, small.right, small.bottom, SWP_NOMOVE | SWP_NOZORDER);
  // What Windows sends when the window moves to a 150 % monitor: the new dpi and a suggested
  // frame for the same logical size.
  unsigned dpi = 144;
  // 840 × 610 logical at 150 % is 1260 × 915 physical.
  RECT r = frame_for(840 * 3 / 2, 610 * 3 / 2, dpi);
  // Sent rather than posted, so the host has handled the change before the checks below.
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(window->dpi(), dpi);
  ASSERT_FALSE(client.of<window::Resized>().empty());
  Size s = client.of<window::Resized>().back().size;
  // Within the frame's rounding (Wine sizes the frame at 96 dpi); unscaled it would be ~1260 x 915.
  EXPECT_NEAR(s.width, 840, 10);
  EXPECT_NEAR(s.height, 610, 10);
  // Pointer positions are divided by the new scale.
  client.events.clear();
  // 300 × 150 physical at a scale of 1.5 is 200 × 100 logical.
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(300, 150));
  auto seen = [&] {
    for (const auto& m : client.of<mouse::Moved>())
      if (std::abs(m.position.x - 200) < 0.5 && std::abs(m.position.y - 100) < 0.5) return true;
    return false;
  };
  EXPECT_TRUE(pump_until(seen));
}

TEST_F(HostFixture, PainterRecoversFromALostDevice) {
  open();
  win::Painter painter(hwnd, text);
  DisplayList list;
  client.draw(Clock::now(), list);
  EXPECT_TRUE(painter.paint(list, kWhite, window->dpi()));
  // Painting must succeed both before and after the device is discarded.
  painter.discard_device();
  EXPECT_TRUE(painter.paint(list, kWhite, window->dpi()));
}

TEST(SystemClipboard, RoundTripsUnicodeText) {
  win::SystemClipboard clipboard;
  // UTF-8 with a three-byte and a four-byte sequence must read back byte for byte.
  clipboard.write("Zwischenablage \xE2\x9C\x93 \xF0\x9F\x98\x80");
  EXPECT_EQ(clipboard.read(), "Zwischenablage \xE2\x9C\x93 \xF0\x9F\x98\x80");
}

}  // namespace
