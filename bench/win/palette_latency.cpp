// Windows key to a painted palette: the time from a show request (what the key hook and "--show"
// post) to the palette window and all its controls painted, with a warm resident palette running
// on its own window thread in this process. Beside it, measured the same way in the same run: an
// empty Win32 window of the same size that shows itself and paints a plain fill. Run under Wine
// by scripts/wine-bench.sh (or scripts/palette-latency.sh alone); prints both figures and their ratio (the aim: at most 2x),
// and where each one's time goes: the delivery of the request, the palette's placing, resetting,
// mapping (or moving on-screen from its parking spot), own paint and focus, and the rest until every control is painted.
// An optional first argument sets the number of rounds.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "files.h"
#include "launcher_engine.h"
#include "palette.h"
#include "win/launcher_win.h"
#include "win/palette_window.h"

namespace {

using Clock = std::chrono::steady_clock;
// Each hide of a window without a window manager costs Wine up to a couple of seconds: enough rounds
// for a stable median, few enough to finish in about two minutes.
constexpr int kDefaultRounds = 25;
constexpr int kWarmUp = 3;
constexpr int kSettleMs = 100;
constexpr int kLookPauseUs = 200;
constexpr UINT kShowBlank = WM_APP + 1;
constexpr UINT kQuitBlank = WM_APP + 2;

constexpr int kPhases = static_cast<int>(zel_launcher::ShowPhase::Count);
// When each phase of the show in flight ended (steady clock, ns); 0 when it did not happen.
std::array<std::atomic<long long>, kPhases> g_phase_end{};

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void record_phase(zel_launcher::ShowPhase phase) {
  g_phase_end[static_cast<std::size_t>(phase)].store(now_ns());
}

// Shown to the user: visible and somewhere on the monitors (a window parked off-screen is not).
bool on_screen(HWND window) {
  if (!IsWindowVisible(window)) return false;
  RECT rect, screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  screen.right = screen.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
  screen.bottom = screen.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
  RECT common;
  return GetWindowRect(window, &rect) && IntersectRect(&common, &rect, &screen);
}

// The window and its controls in the order printed: the window itself, then by control id.
constexpr int kSurfaces = 5;
constexpr std::array<int, kSurfaces> kSurfaceIds{0, zel_launcher::kEditId, zel_launcher::kListId,
                                                  zel_launcher::kStatusId, zel_launcher::kRestoreButtonId};

int surface_of(HWND control) {
  const int id = GetDlgCtrlID(control);
  for (int i = 1; i < kSurfaces; ++i)
    if (kSurfaceIds[static_cast<std::size_t>(i)] == id) return i;
  return -1;
}

// On screen with nothing left to paint; each surface seen unpainted gets the time in `unpainted`.
bool painted(HWND window, std::array<long long, kSurfaces>& unpainted) {
  bool done = true;
  if (!on_screen(window) || GetUpdateRect(window, nullptr, FALSE)) {
    unpainted[0] = now_ns();
    done = false;
  }
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child) || !GetUpdateRect(child, nullptr, FALSE)) continue;
    if (const int i = surface_of(child); i >= 0) unpainted[static_cast<std::size_t>(i)] = now_ns();
    done = false;
  }
  return done;
}

template <class Condition>
bool wait_for(Condition condition) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (Clock::now() > end) return false;
    // Each look is a round trip to the window server, which the shown window's own work also
    // needs: a short pause between looks keeps the watch from slowing what it watches.
    std::this_thread::sleep_for(std::chrono::microseconds(kLookPauseUs));
  }
  return true;
}

// Median and 90th percentile in milliseconds.
std::pair<double, double> figures(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

// The time of one show split at its phase ends (ms); the last entry is the rest until painted.
using Phases = std::array<double, kPhases + 1>;
// When the window and each control were last seen unpainted (ms after the request).
using Surfaces = std::array<double, kSurfaces>;
struct Round {
  Phases phases;
  Surfaces surfaces;
};

// One hide-then-show round: the milliseconds from the show request to the window painted, split
// by phase, or nothing when it did not get there in time.
std::optional<Round> round_trip(HWND window, UINT show_message, UINT hide_message) {
  PostMessageW(window, hide_message, 0, 0);
  if (!wait_for([&] { return !on_screen(window); })) return std::nullopt;
  // The hide finishes first (without a window manager Wine waits for the unmap a while).
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  // A key comes to an idle window: the window system's own answers to the hide (configure and
  // expose events, handled on the window thread's next wait) are let in first.
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  for (auto& end : g_phase_end) end.store(0);
  const long long start = now_ns();
  std::array<long long, kSurfaces> unpainted;
  unpainted.fill(start);
  PostMessageW(window, show_message, 0, 0);
  if (!wait_for([&] { return painted(window, unpainted); })) return std::nullopt;
  const long long end = now_ns();
  // A phase that did not happen takes nothing; the rest runs from the last one that did.
  Phases phases{};
  long long last = start;
  for (int i = 0; i < kPhases; ++i) {
    const long long at = g_phase_end[static_cast<std::size_t>(i)].load();
    if (at == 0) continue;
    phases[static_cast<std::size_t>(i)] = static_cast<double>(at - last) / 1e6;
    last = at;
  }
  phases[kPhases] = static_cast<double>(end - last) / 1e6;
  Surfaces surfaces{};
  for (std::size_t i = 0; i < surfaces.size(); ++i) surfaces[i] = static_cast<double>(unpainted[i] - start) / 1e6;
  return Round{phases, surfaces};
}

double total_of(const Phases& phases) {
  double total = 0;
  for (double phase : phases) total += phase;
  return total;
}

// Medians of each entry over the rounds.
template <class Entries>
Entries medians_of(const std::vector<Entries>& rounds) {
  Entries medians{};
  for (std::size_t i = 0; i < medians.size(); ++i) {
    std::vector<double> samples;
    for (const auto& round : rounds) samples.push_back(round[i]);
    medians[i] = figures(samples).first;
  }
  return medians;
}

LRESULT CALLBACK blank_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kShowBlank:
      record_phase(zel_launcher::ShowPhase::Begin);
      ShowWindow(window, SW_SHOWNOACTIVATE);
      record_phase(zel_launcher::ShowPhase::Mapped);
      UpdateWindow(window);
      record_phase(zel_launcher::ShowPhase::Painted);
      return 0;
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);
      return 0;
    case kQuitBlank:
      DestroyWindow(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC hdc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      SetDCBrushColor(hdc, RGB(31, 34, 41));
      FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zel_launcher;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  set_show_probe(record_phase);
  auto index = create_shared_index();
  index->status = IndexStatus::Ready;
  const LauncherEngine engine =
      make_engine({}, launcher_settings_index(), index, MruStore{}, windows_search_environment());
  std::thread resident([engine] { (void)run_resident(engine); });
  HWND palette = nullptr;
  if (!wait_for([&] {
        palette = FindWindowW(kPaletteClassW, nullptr);
        return palette && GetPropW(palette, kReadyPropertyW);
      })) {
    std::fprintf(stderr, "The palette did not start.\n");
    return 1;
  }

  HWND blank = nullptr;
  std::thread blank_thread([&blank] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = blank_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = L"QuorvaneBlankWindow";
    RegisterClassExW(&window_class);
    HWND window = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_TOPMOST, L"QuorvaneBlankWindow", L"Blank", WS_POPUP, 460, 220,
                                  kPaletteWidth, kPaletteHeight, nullptr, nullptr, window_class.hInstance, nullptr);
    blank = window;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  });
  wait_for([&] { return blank != nullptr; });

  // Rounds alternate between the two windows so both see the same load on the machine.
  std::vector<double> palette_samples, blank_samples;
  std::vector<Phases> palette_phases, blank_phases;
  std::vector<Surfaces> palette_surfaces;
  for (int round = 0; round < kWarmUp + rounds; ++round) {
    const auto p = round_trip(palette, kLauncherShow, WM_CLOSE);
    const auto b = round_trip(blank, kShowBlank, WM_CLOSE);
    if (!p || !b) break;
    if (round < kWarmUp) continue;
    palette_samples.push_back(total_of(p->phases));
    blank_samples.push_back(total_of(b->phases));
    palette_phases.push_back(p->phases);
    blank_phases.push_back(b->phases);
    palette_surfaces.push_back(p->surfaces);
  }
  PostMessageW(palette, kLauncherQuit, 0, 0);
  PostMessageW(blank, kQuitBlank, 0, 0);
  resident.join();
  blank_thread.join();
  if (palette_samples.empty() || blank_samples.empty()) {
    std::fprintf(stderr, "A window did not show or paint within 30 seconds.\n");
    return 1;
  }
  const auto [palette_median, palette_p90] = figures(palette_samples);
  const auto [blank_median, blank_p90] = figures(blank_samples);
  std::printf("show request to painted palette: median %.2f ms, p90 %.2f ms (%zu rounds)\n", palette_median,
              palette_p90, palette_samples.size());
  std::printf("empty window of the same size:   median %.2f ms, p90 %.2f ms (%zu rounds)\n", blank_median, blank_p90,
              blank_samples.size());
  std::printf("ratio of medians: %.2fx (aim: at most 2x)\n", palette_median / blank_median);
  // Where the time goes, median of each phase; the empty window's delivery, map and paint are
  // Wine's own floor for the same steps.
  const Phases p = medians_of(palette_phases);
  const Phases b = medians_of(blank_phases);
  const auto at = [](const Phases& phases, ShowPhase phase) { return phases[static_cast<std::size_t>(phase)]; };
  std::printf("phase medians (ms)        palette   empty window (Wine's floor)\n");
  std::printf("  request delivered      %8.2f   %8.2f\n", at(p, ShowPhase::Begin), at(b, ShowPhase::Begin));
  std::printf("  theme, query and list  %8.2f\n", at(p, ShowPhase::Reset));
  std::printf("  placing and layout     %8.2f\n", at(p, ShowPhase::Placed));
  std::printf("  map or move on-screen  %8.2f   %8.2f\n", at(p, ShowPhase::Mapped), at(b, ShowPhase::Mapped));
  std::printf("  own paint              %8.2f   %8.2f\n", at(p, ShowPhase::Painted), at(b, ShowPhase::Painted));
  std::printf("  foreground and focus   %8.2f\n", at(p, ShowPhase::Focused));
  std::printf("  rest until all painted %8.2f   %8.2f\n", p[kPhases], b[kPhases]);
  // The rest is the window thread's later paints: when each surface was last seen unpainted.
  const Surfaces s = medians_of(palette_surfaces);
  std::printf("palette surfaces last unpainted, median ms after the request: window %.2f, search field %.2f, "
              "list %.2f, status line %.2f, button %.2f\n",
              s[0], s[1], s[2], s[3], s[4]);
  return 0;
}
