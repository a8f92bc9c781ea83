/*
 * Runs the search palette over a PaletteView by tying everything to a generation number. A query
 * change bumps the generation, publishes it, hands the query to a shared slot and marks the state
 * as searching; show_results later takes a batch from that slot and shows it only if its
 * generation still matches. Selection, mouse presses and an Enter pressed before results arrive
 * are also stamped with a generation, so input aimed at an older list is dropped. Activation
 * either hides the window and starts app and file rows through the view, or runs other rows at
 * once; failures pin a status line that batches and the refresh timer leave alone until the query
 * changes or the palette is reset for showing.
 */
#include "palette.h"

#include <algorithm>

#include "core_model/text.h"
#include "engine.h"
#include "indexer.h"
#include "palette_rows.h"

namespace zel_launcher {

namespace {

bool query_looks_like_file(std::string_view query) {
  const auto [scope, rest] = split_scope(query);
  return looks_like_file_query(rest, scope);
}

bool query_blank(std::string_view query) { return core_model::trim(query).empty(); }

std::string index_status_of(const PaletteState& state) {
  return state.engine.files ? index_status_text(*state.engine.files) : std::string();
}

}  // namespace

void set_status_text(PaletteState& state, PaletteView& view, std::string_view text) {
  // Skips the view write when the text is unchanged, so repeated timer ticks do not rewrite the
  // status.
  if (state.status_text == text) return;
  state.status_text = std::string(text);
  view.write_status(text);
}

void pin_status(PaletteState& state, PaletteView& view, std::string_view text) {
  state.status_pinned = true;
  set_status_text(state, view, text);
}

// shown_generation trails query_generation while a newer search is running; equal means the
// visible rows belong to the current query.
bool list_is_current(const PaletteState& state) { return state.shown_generation == state.query_generation; }

bool results_ready(const PaletteState& state) {
  // A file-looking query counts as ready only once its final batch is shown; other queries accept
  // any non-empty current list.
  return list_is_current(state) && !state.results.empty() &&
         (state.shown_final || !query_looks_like_file(state.query));
}

void on_query_changed(PaletteState& state, PaletteView& view, bool force) {
  std::string text = view.read_query_text();
  if (text == state.query) {
    // An unchanged query is re-run only when forced and while no search for it is already running.
    if (!force || state.searching) return;
    // A refresh of the same query: a final list stays current and is replaced only by a final batch.
    if (state.shown_final && list_is_current(state)) state.shown_generation = state.query_generation + 1;
    state.query_generation += 1;
    state.shared_generation->store(state.query_generation);
    state.searching = true;
    state.refresh_only = true;
  } else {
    state.query_generation += 1;
    state.shared_generation->store(state.query_generation);
    state.refresh_only = false;
    state.user_selected = false;
    state.searching = true;
    state.pending_activation.reset();
    state.status_pinned = false;
    state.query = text;
    // A blank query empties the list at once instead of waiting for a batch.
    if (query_blank(text)) clear_results(state, view);
    set_status_text(state, view, kSearchingText);
    if (view.item_count() == 0) view.invalidate_list(false);
  }
  hand_over_query(*state.slot, state.query_generation, std::move(text));
}

void clear_results(PaletteState& state, PaletteView& view) {
  state.results.clear();
  state.list_query.clear();
  state.hovered_row.reset();
  state.pressed_row.reset();
  view.empty_list();
  if (view.item_count() == 0) view.invalidate_list(false);
}

void show_results(PaletteState& state, PaletteView& view) {
  std::optional<ResultBatch> batch = take_batch(*state.slot);
  if (!batch) return;
  // A batch for an older query has been taken out of the slot and is dropped.
  if (batch->generation != state.query_generation) return;
  // During a refresh, partial batches are dropped so the shown list is replaced only by a complete
  // one.
  if (state.refresh_only && !batch->final) return;
  state.shown_generation = batch->generation;
  state.shown_final = batch->final;
  state.searching = !batch->final;

  if (!state.status_pinned) {
    if (!batch->results.empty() || query_blank(state.query)) {
      set_status_text(state, view, batch->index_status);
    } else {
      set_status_text(state, view,
                      std::string(batch->final ? kNoResultsText : kSearchingText) + " \u00B7 " + batch->index_status);
    }
  }

  // An identical result list skips the rebuild, keeping selection and scroll; row 0 is selected
  // only if nothing is selected and the user has not picked a row.
  if (batch->results == state.results) {
    state.results = std::move(batch->results);
    if (!state.results.empty() && !state.user_selected && view.selection() < 0) view.select(0);
  } else {
    state.pressed_row.reset();
    state.hovered_row.reset();
    // The scroll position is kept only when the new rows are for the query already on screen, as
    // in a refresh.
    const bool keep_scroll = state.list_query == state.query;
    const int top = std::max(view.top_index(), 0);
    int target = 0;
    // A row the user picked stays selected by key: if its key was at row 3 and is now at row 1,
    // row 1 is selected; otherwise row 0.
    if (state.user_selected) {
      const int selected = view.selection();
      if (selected >= 0 && static_cast<std::size_t>(selected) < state.results.size()) {
        const std::string key = state.results[static_cast<std::size_t>(selected)].key;
        for (std::size_t i = 0; i < batch->results.size(); ++i) {
          if (batch->results[i].key == key) {
            target = static_cast<int>(i);
            break;
          }
        }
      }
    }
    view.set_redraw(false);
    view.empty_list();
    const std::vector<std::u16string> texts = row_item_texts(batch->results);
    // Stored before the items go in: adding them paints rows from this list at once.
    state.results = std::move(batch->results);
    state.list_query = state.query;
    for (const std::u16string& text : texts)
      if (!view.add_item(text)) break;
    const int count = view.item_count();
    if (count > 0) {
      view.select(std::min(target, count - 1));
      if (keep_scroll && top > 0) view.set_top_index(std::min(top, count - 1));
    }
    view.set_redraw(true);
    view.invalidate_list(true);
  }
  if (view.item_count() == 0) view.invalidate_list(false);

  // An Enter remembered for this generation fires under the same rule as results_ready, and a
  // final empty batch discards it.
  if (state.pending_activation == batch->generation) {
    if (!state.results.empty()) {
      if (batch->final || !query_looks_like_file(state.query)) {
        state.pending_activation.reset();
        activate_in_background(state, view);
      }
    } else if (batch->final) {
      state.pending_activation.reset();
    }
  }
}

void move_selection(PaletteState& state, PaletteView& view, int delta) {
  if (!list_is_current(state)) return;
  state.user_selected = true;
  const int count = view.item_count();
  if (count <= 0) return;
  const int selected = view.selection();
  view.select(std::clamp(selected + delta, 0, count - 1));
}

void hide_launcher_window(PaletteState& state, PaletteView& view) {
  state.pressed_row.reset();
  state.pending_activation.reset();
  state.hovered_row.reset();
  state.button_hovered = false;
  view.hide_window();
}

void activate_in_background(PaletteState& state, PaletteView& view) {
  // Nothing happens while the palette is hidden, which also covers a pending Enter whose batch
  // arrives after hiding.
  if (!view.palette_visible()) return;
  const int selected = view.selection();
  if (selected < 0 || static_cast<std::size_t>(selected) >= state.results.size()) return;
  const LauncherResult row = state.results[static_cast<std::size_t>(selected)];
  const std::string query = state.query;
  const auto& kind = row.kind.value;
  // App and file rows are checked first; a failed check pins the reason and leaves the window
  // open, otherwise the window hides before start_activation runs.
  if (std::holds_alternative<ResultKind::App>(kind) || std::holds_alternative<ResultKind::File>(kind)) {
    if (auto failure = view.check_available(row)) {
      pin_status(state, view, *failure);
      return;
    }
    view.allow_any_foreground();
    hide_launcher_window(state, view);
    view.start_activation(query, row);
    return;
  }
  // Other rows run at once, and the window hides only when they succeed.
  if (auto failure = view.activate_now(query, row)) {
    pin_status(state, view, *failure);
    return;
  }
  hide_launcher_window(state, view);
}

void reset_for_show(PaletteState& state, PaletteView& view) {
  state.status_pinned = false;
  state.user_selected = false;
  view.set_query_text("");  // its change notification runs on_query_changed
  // Cleared here as well, so the forced call below compares against an empty query whatever the
  // change notification did.
  state.query.clear();
  clear_results(state, view);
  on_query_changed(state, view, true);
  view.start_refresh_timer();
}

void on_refresh_timer(PaletteState& state, PaletteView& view) {
  // While indexing, every tick re-runs the query as a refresh so newly indexed files can appear;
  // the status then comes from the batches.
  if (state.engine.files && state.engine.files->status.load() == IndexStatus::Indexing) {
    on_query_changed(state, view, true);
    return;
  }
  if (state.status_pinned || state.searching) return;
  const std::string status = index_status_of(state);
  if (!state.results.empty() || query_blank(state.query)) {
    set_status_text(state, view, status);
  } else {
    set_status_text(state, view, std::string(kNoResultsText) + " \u00B7 " + status);
  }
}

void on_activation_failed(PaletteState& state, PaletteView& view, std::string_view text) {
  // The window is shown again before the failure is pinned, since activation hid it.
  view.show_window();
  pin_status(state, view, text);
}

void run_menu_command(PaletteState& state, PaletteView& view, std::uint32_t command, const LauncherResult& row) {
  switch (command) {
    case kMenuOpen:
      activate_in_background(state, view);
      return;
    case kMenuShowLocation:
      if (auto failure = view.check_available(row)) {
        pin_status(state, view, *failure);
        return;
      }
      view.allow_any_foreground();
      hide_launcher_window(state, view);
      view.start_reveal(row);
      return;
    case kMenuCopyFile:
    case kMenuCopyPath: {
      // Either copy hides the palette on success and pins the failure text otherwise.
      auto failure = command == kMenuCopyFile ? view.copy_as_file(row) : view.copy_path(row);
      if (failure) pin_status(state, view, *failure);
      else hide_launcher_window(state, view);
      return;
    }
    default:
      return;
  }
}

// Returns true when the key was handled here; keys for other targets and unhandled keys return
// false for the caller.
bool on_key_down(PaletteState& state, PaletteView& view, KeyTarget target, std::uint32_t vk, bool shift, bool repeat) {
  if (target == KeyTarget::Other) return false;
  using Focus = PaletteView::Focus;
  switch (vk) {
    case kVkTab: {
      const Focus order[] = {Focus::Edit, Focus::List, Focus::Button};
      // Focus cycles Edit, List, Button; Shift adds 2 modulo 3, which steps back, so Shift+Tab
      // from Edit (0) goes to Button (2).
      const int at = target == KeyTarget::List ? 1 : target == KeyTarget::Button ? 2 : 0;
      view.focus(order[(at + (shift ? 2 : 1)) % 3]);
      return true;
    }
    case kVkReturn:
      // Auto-repeated Enter is swallowed so holding the key activates only once.
      if (repeat) return true;
      if (target == KeyTarget::Button) {
        view.spawn_restore();
      } else if (results_ready(state)) {
        activate_in_background(state, view);
      } else if (state.searching) {
        // Remembered by generation; show_results fires it when that generation's rows arrive, and
        // a later query change clears it.
        state.pending_activation = state.query_generation;
      }
      return true;
    case kVkEscape:
      hide_launcher_window(state, view);
      return true;
    case kVkUp:
    case kVkDown:
    case kVkPrior:
    case kVkNext: {
      // Arrow and page keys on the button are left unhandled.
      if (target == KeyTarget::Button) return false;
      const int delta = vk == kVkUp ? -1 : vk == kVkDown ? 1 : vk == kVkPrior ? -kPageStep : kPageStep;
      move_selection(state, view, delta);
      return true;
    }
    default:
      return false;
  }
}

void on_list_right_down(PaletteState& state, PaletteView& view, std::optional<int> row) {
  if (!row || !list_is_current(state)) return;
  state.user_selected = true;
  view.select(*row);
}

void on_list_left_down(PaletteState& state, std::optional<int> row) {
  // Only rows from 0 to 0xFFFF are recorded, as pressed_row stores the row in 16 bits.
  if (row && list_is_current(state) && *row >= 0 && *row <= 0xFFFF) {
    state.user_selected = true;
    state.pressed_row = std::make_pair(state.query_generation, static_cast<std::uint16_t>(*row));
  } else {
    state.pressed_row.reset();
  }
}

std::optional<int> take_list_click(PaletteState& state, std::optional<int> row) {
  // The press is consumed on every release, so a click counts only when press and release land on
  // the same row within the same generation.
  const auto pressed = std::exchange(state.pressed_row, std::nullopt);
  if (!row || !pressed || !list_is_current(state)) return std::nullopt;
  if (pressed->first != state.query_generation || pressed->second != *row) return std::nullopt;
  return row;
}

}  // namespace zel_launcher
