// Windows key to a painted palette: the time from a show request (what the key hook and "--show"
// post) to the palette window and all its controls painted, with a warm resident palette running
// on its own window thread in this process. Beside it, measured the same way in the same run: an
// empty Win32 window of the same size that shows itself and paints a plain fill. Run under Wine
// by scripts/wine-bench.sh (or scripts/palette-latency.sh alone); prints both figures and their ratio (the aim: at most 2x).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
constexpr int kRounds = 25;
constexpr int kWarmUp = 3;
constexpr UINT kShowBlank = WM_APP + 1;
constexpr UINT kQuitBlank = WM_APP + 2;

bool painted(HWND window) {
  if (!IsWindowVisible(window) || GetUpdateRect(window, nullptr, FALSE)) return false;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) return false;
  return true;
}

template <class Condition>
bool wait_for(Condition condition) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// Median and 90th percentile in milliseconds.
std::pair<double, double> figures(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

// One hide-then-show round: the milliseconds from the show request to the window painted, or
// nothing when it did not get there in time.
std::optional<double> round_trip(HWND window, UINT show_message, UINT hide_message) {
  PostMessageW(window, hide_message, 0, 0);
  if (!wait_for([&] { return !IsWindowVisible(window); })) return std::nullopt;
  // The hide finishes first (without a window manager Wine waits for the unmap a while).
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  const auto start = Clock::now();
  PostMessageW(window, show_message, 0, 0);
  if (!wait_for([&] { return painted(window); })) return std::nullopt;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

LRESULT CALLBACK blank_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case kShowBlank:
      ShowWindow(window, SW_SHOWNOACTIVATE);
      UpdateWindow(window);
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

int main() {
  using namespace zel_launcher;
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
  for (int round = 0; round < kWarmUp + kRounds; ++round) {
    const auto p = round_trip(palette, kLauncherShow, WM_CLOSE);
    const auto b = round_trip(blank, kShowBlank, WM_CLOSE);
    if (!p || !b) break;
    if (round < kWarmUp) continue;
    palette_samples.push_back(*p);
    blank_samples.push_back(*b);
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
  return 0;
}
