#pragma once
// The palette's state and its search cycle: reading the query on every change, handing it to the
// search thread, taking result batches as they are published, refilling the list without losing
// the user's place, the status line, the keys and clicks that act on the list, and activation of
// the chosen row. The window itself (src/win) reaches the controls through PaletteView, so the
// rules here run and are tested everywhere.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "launcher_engine.h"
#include "palette_theme.h"

namespace zel_launcher {

inline constexpr std::uint32_t kWmApp = 0x8000;
inline constexpr std::uint32_t kLauncherShow = kWmApp + 1;     // WM_LAUNCHER_SHOW
inline constexpr std::uint32_t kLauncherQuit = kWmApp + 2;     // WM_LAUNCHER_QUIT
inline constexpr std::uint32_t kLauncherResults = kWmApp + 3;  // WM_LAUNCHER_RESULTS
// A background activation failed: the palette comes back with the failure in its status line.
inline constexpr std::uint32_t kLauncherActivationFailed = kWmApp + 4;

inline constexpr char kPaletteClass[] = "ZelLauncherPalette.v1";
inline constexpr char kPaletteMutex[] = "Local\\ZelLauncherPalette.v1";
inline constexpr char kReadyProperty[] = "ZelLauncherReady.v1";

inline constexpr char kSearchingText[] = "Searching\u2026";
inline constexpr char kNoResultsText[] = "No results";
inline constexpr int kPageStep = 7;

// A failure of a background activation, left for the window thread.
struct ActivationNotice {
  std::mutex lock;
  std::optional<std::string> text;
};

struct PaletteState {
  LauncherEngine engine;
  std::shared_ptr<ResultSlot> slot;
  std::shared_ptr<std::atomic<std::uint64_t>> shared_generation;
  std::shared_ptr<ActivationNotice> notice;
#ifdef _WIN32
  HWND hwnd = nullptr, edit = nullptr, list = nullptr, status = nullptr, restore_button = nullptr;
  HFONT query_font = nullptr, title_font = nullptr, body_font = nullptr, badge_font = nullptr, icon_font = nullptr;
  HBRUSH window_brush = nullptr, field_brush = nullptr, footer_brush = nullptr;
#endif
  std::u16string text_face, icon_face;
  // Neither icon face is installed: the glyphs are drawn as shapes instead of boxes.
  bool icon_face_missing = false;
  PaletteColors colors;

  std::uint64_t query_generation = 0;  // newest query sent
  std::uint64_t shown_generation = 0;  // the list shown answers this one
  std::vector<LauncherResult> results;
  std::string status_text;
  std::string query;       // last read from the search field
  std::string list_query;  // the list box was last filled for this query
  std::optional<int> hovered_row;
  std::optional<std::pair<std::uint64_t, std::uint16_t>> pressed_row;  // (generation, row)
  std::optional<std::uint64_t> pending_activation;  // Enter pressed before results were ready
  std::int32_t text_height = 0;
  std::uint32_t dpi = 0;  // of the last layout; 0 before the first
  bool shown_final = false;
  bool user_selected = false;
  bool searching = false;
  bool refresh_only = false;
  bool button_hovered = false;
  bool menu_open = false;
  bool status_pinned = false;
  std::uint8_t theme = 2;  // 0 dark, 1 light, 2 not yet applied
  bool parked = false;     // hidden from the user, but kept mapped off-screen (src/win)
};

// The controls and the system as the search cycle uses them.
class PaletteView {
 public:
  virtual ~PaletteView() = default;
  // The search field's whole text (unpaired surrogates replaced).
  virtual std::string read_query_text() = 0;
  virtual void set_query_text(std::string_view text) = 0;
  virtual int item_count() = 0;
  virtual int selection() = 0;  // -1 when none
  virtual int top_index() = 0;
  virtual void set_redraw(bool on) = 0;
  virtual void empty_list() = 0;
  virtual bool add_item(const std::u16string& text) = 0;
  virtual void select(int row) = 0;
  virtual void set_top_index(int row) = 0;
  virtual void invalidate_list(bool erase) = 0;
  virtual void write_status(std::string_view text) = 0;
  virtual bool palette_visible() = 0;
  // Kills the refresh timer and hides the window.
  virtual void hide_window() = 0;
  // Places and shows the window (show_launcher_window).
  virtual void show_window() = 0;
  virtual void start_refresh_timer() = 0;
  enum class Focus : std::uint8_t { Edit, List, Button };
  virtual void focus(Focus target) = 0;
  virtual void spawn_restore() = 0;
  // Activation of settings, windows and copies, on the window thread.
  virtual std::optional<std::string> activate_now(const std::string& query, const LauncherResult& row) = 0;
  virtual std::optional<std::string> check_available(const LauncherResult& row) = 0;
  virtual std::optional<std::string> copy_as_file(const LauncherResult& row) = 0;
  virtual std::optional<std::string> copy_path(const LauncherResult& row) = 0;
  // Lets the process that an activation starts take the foreground.
  virtual void allow_any_foreground() = 0;
  // "launcher-activate" and "launcher-reveal".
  virtual void start_activation(const std::string& query, const LauncherResult& row) = 0;
  virtual void start_reveal(const LauncherResult& row) = 0;
};

// Writes the status line unless it already shows exactly this text.
void set_status_text(PaletteState& state, PaletteView& view, std::string_view text);
// A failure the status line keeps until the next changed query or show.
void pin_status(PaletteState& state, PaletteView& view, std::string_view text);

// The list shown answers the newest query.
bool list_is_current(const PaletteState& state);
// Current, not empty, and final unless the query does not look like a file name.
bool results_ready(const PaletteState& state);

void on_query_changed(PaletteState& state, PaletteView& view, bool force);
void show_results(PaletteState& state, PaletteView& view);
void clear_results(PaletteState& state, PaletteView& view);
void move_selection(PaletteState& state, PaletteView& view, int delta);
void activate_in_background(PaletteState& state, PaletteView& view);
void hide_launcher_window(PaletteState& state, PaletteView& view);
// The part of a show from hidden that resets the query and list and starts the refresh timer.
void reset_for_show(PaletteState& state, PaletteView& view);
// Every 900 ms while shown: refreshes the query while the index is first built, else the status.
void on_refresh_timer(PaletteState& state, PaletteView& view);
// A background activation failed: show the palette with the failure pinned.
void on_activation_failed(PaletteState& state, PaletteView& view, std::string_view text);
// A chosen context-menu command for a row (already selected).
void run_menu_command(PaletteState& state, PaletteView& view, std::uint32_t command, const LauncherResult& row);

// Which control a key went to; keys of other windows are not the palette's.
enum class KeyTarget : std::uint8_t { Edit, List, Button, Main, Other };
inline constexpr std::uint32_t kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B, kVkPrior = 0x21, kVkNext = 0x22,
                               kVkUp = 0x26, kVkDown = 0x28;
// A key press before dispatch; true when it was handled and must not be dispatched.
bool on_key_down(PaletteState& state, PaletteView& view, KeyTarget target, std::uint32_t vk, bool shift, bool repeat);

// Mouse on the list, with the row under the point (none outside the rows).
void on_list_right_down(PaletteState& state, PaletteView& view, std::optional<int> row);
void on_list_left_down(PaletteState& state, std::optional<int> row);
// Takes the pressed row; the row to activate when the release completes a click on it.
std::optional<int> take_list_click(PaletteState& state, std::optional<int> row);

}  // namespace zel_launcher
