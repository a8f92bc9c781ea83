#include "palette.h"

#include <gtest/gtest.h>

#include "palette_rows.h"

namespace zel_launcher {
namespace {

// The controls as a list box and an edit behave: items, a selection, a top index, the field's
// text with its change notification, the status line and what activation was asked to do.
class FakeView final : public PaletteView {
 public:
  PaletteState* state = nullptr;
  std::string edit;
  std::vector<std::u16string> items;
  int sel = -1;
  int top = 0;
  int fills = 0;  // times the list was emptied and refilled
  std::vector<std::string> statuses;
  bool visible = true;
  int timer_starts = 0;
  std::optional<Focus> focused;
  std::vector<std::string> actions;
  std::optional<std::string> activation_error, availability_error;

  // Typing into the field: the edit reports the change.
  void type(std::string text) {
    edit = std::move(text);
    on_query_changed(*state, *this, false);
  }

  std::string read_query_text() override { return edit; }
  void set_query_text(std::string_view text) override {
    edit = std::string(text);
    on_query_changed(*state, *this, false);
  }
  int item_count() override { return static_cast<int>(items.size()); }
  int selection() override { return sel; }
  int top_index() override { return top; }
  void set_redraw(bool) override {}
  void empty_list() override {
    if (!items.empty()) ++fills;
    items.clear();
    sel = -1;
    top = 0;
  }
  bool add_item(const std::u16string& text) override {
    items.push_back(text);
    return true;
  }
  void select(int row) override { sel = row; }
  void set_top_index(int row) override { top = row; }
  void invalidate_list(bool) override {}
  void write_status(std::string_view text) override { statuses.emplace_back(text); }
  bool palette_visible() override { return visible; }
  void hide_window() override { visible = false; }
  void show_window() override {
    if (!visible) reset_for_show(*state, *this);
    visible = true;
  }
  void start_refresh_timer() override { ++timer_starts; }
  void focus(Focus target) override { focused = target; }
  void spawn_restore() override { actions.push_back("restore"); }
  std::optional<std::string> activate_now(const std::string& query, const LauncherResult& row) override {
    actions.push_back("now " + row.key + " for " + query);
    return activation_error;
  }
  std::optional<std::string> check_available(const LauncherResult& row) override {
    actions.push_back("check " + row.key);
    return availability_error;
  }
  std::optional<std::string> copy_as_file(const LauncherResult& row) override { return kNotCopyableAsFile(row); }
  std::optional<std::string> copy_path(const LauncherResult& row) override {
    actions.push_back("copy path " + row.key);
    return std::nullopt;
  }
  void allow_any_foreground() override { actions.push_back("allow foreground"); }
  void start_activation(const std::string& query, const LauncherResult& row) override {
    actions.push_back("thread " + row.key + " for " + query);
  }
  void start_reveal(const LauncherResult& row) override { actions.push_back("reveal " + row.key); }

  static std::optional<std::string> kNotCopyableAsFile(const LauncherResult& row) {
    if (std::holds_alternative<ResultKind::File>(row.kind.value)) return std::nullopt;
    return std::string("This item cannot be copied as a file.");
  }
};

LauncherResult setting(const std::string& id) { return {{ResultKind::Setting{id}}, id, "Setting", "setting:" + id}; }
LauncherResult file(const std::string& path) { return {{ResultKind::File{path}}, path, "File \u00B7 " + path, "file:" + path}; }

std::vector<LauncherResult> settings(std::initializer_list<const char*> ids) {
  std::vector<LauncherResult> out;
  for (const char* id : ids) out.push_back(setting(id));
  return out;
}

struct Palette {
  PaletteState state;
  FakeView view;
  Palette() {
    state.engine = make_engine({}, {}, nullptr, MruStore{}, SearchEnvironment{});
    state.engine.files->status = IndexStatus::Ready;
    state.slot = std::make_shared<ResultSlot>();
    state.shared_generation = std::make_shared<std::atomic<std::uint64_t>>(0);
    view.state = &state;
  }
  // What the search thread saw last.
  std::pair<std::uint64_t, std::optional<std::string>> request() {
    std::lock_guard guard(state.slot->request_lock);
    return {state.slot->request.generation, state.slot->request.query};
  }
  // A batch published for `generation` and its WM_LAUNCHER_RESULTS handled.
  void deliver(std::uint64_t generation, std::vector<LauncherResult> results, bool final) {
    {
      std::lock_guard guard(state.slot->batch_lock);
      state.slot->batch = ResultBatch{std::move(results), "0 files and folders indexed", generation, final};
    }
    show_results(state, view);
  }
  bool key(std::uint32_t vk, KeyTarget target = KeyTarget::Edit, bool shift = false, bool repeat = false) {
    return on_key_down(state, view, target, vk, shift, repeat);
  }
};

// Typing quickly: every keystroke replaces the waiting query, and a late batch of a shorter prefix
// is never shown.
TEST(PaletteSearch, FastTypingShowsOnlyTheNewestQuery) {
  Palette p;
  p.view.type("d");
  p.view.type("di");
  p.view.type("dis");
  EXPECT_EQ(p.state.query_generation, 3u);
  EXPECT_EQ(p.state.shared_generation->load(), 3u);
  EXPECT_EQ(p.request(), (std::pair<std::uint64_t, std::optional<std::string>>{3, "dis"}));
  EXPECT_EQ(p.view.statuses, std::vector<std::string>{"Searching\u2026"});  // equal texts written once

  p.deliver(1, settings({"display"}), false);
  p.deliver(2, settings({"display", "disk"}), true);
  EXPECT_TRUE(p.view.items.empty());
  EXPECT_NE(p.state.shown_generation, 3u);

  p.deliver(3, settings({"display"}), true);
  EXPECT_EQ(p.view.items, std::vector<std::u16string>{u"display, Setting"});
  EXPECT_EQ(p.view.sel, 0);
  EXPECT_FALSE(p.state.searching);
  EXPECT_EQ(p.view.statuses.back(), "0 files and folders indexed");
}

TEST(PaletteSearch, FinalBatchKeepsScrollAndTheUsersRowByKey) {
  Palette p;
  p.view.type("s");
  p.deliver(1, settings({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), false);
  EXPECT_EQ(p.view.sel, 0);
  p.view.top = 3;
  EXPECT_TRUE(p.key(kVkDown));
  EXPECT_TRUE(p.key(kVkDown));
  EXPECT_EQ(p.view.sel, 2);  // "c"
  p.deliver(1, settings({"x", "a", "b", "y", "c", "d", "e", "f", "g", "h", "i", "j"}), true);
  EXPECT_EQ(p.view.sel, 4);  // "c" again
  EXPECT_EQ(p.view.top, 3);

  // Without a move by the user the first row is selected.
  Palette q;
  q.view.type("s");
  q.deliver(1, settings({"a", "b", "c"}), false);
  q.view.sel = 2;  // a click would have set user_selected; a programmatic change does not
  q.deliver(1, settings({"c", "b"}), true);
  EXPECT_EQ(q.view.sel, 0);

  // An equal final batch does not refill the list.
  Palette r;
  r.view.type("s");
  r.deliver(1, settings({"a", "b"}), false);
  const int fills = r.view.fills;
  r.view.sel = -1;
  r.deliver(1, settings({"a", "b"}), true);
  EXPECT_EQ(r.view.fills, fills);
  EXPECT_EQ(r.view.sel, 0);
  EXPECT_TRUE(r.state.shown_final);
}

TEST(PaletteSearch, StatusLineTexts) {
  Palette p;
  p.view.type("zzqx");
  p.deliver(1, {}, false);
  EXPECT_EQ(p.view.statuses.back(), "Searching\u2026 \u00B7 0 files and folders indexed");
  p.deliver(1, {}, true);
  EXPECT_EQ(p.view.statuses.back(), "No results \u00B7 0 files and folders indexed");
  on_refresh_timer(p.state, p.view);
  EXPECT_EQ(p.view.statuses.back(), "No results \u00B7 0 files and folders indexed");

  p.view.type("");
  p.deliver(2, {}, true);
  EXPECT_EQ(p.view.statuses.back(), "0 files and folders indexed");
}

// Enter before any result: the first row opens once a batch can be trusted; a file-like query waits
// for the final pass, and a query without results opens nothing later.
TEST(PaletteSearch, EnterBeforeResults) {
  struct Case {
    const char* query;
    bool opens_on_fast;
  } cases[] = {{"calc", true}, {"report.pdf", false}};
  for (const Case& c : cases) {
    Palette p;
    p.view.type(c.query);
    EXPECT_TRUE(p.key(kVkReturn));
    EXPECT_EQ(p.state.pending_activation, 1u);
    p.deliver(1, settings({"first", "second"}), false);
    EXPECT_EQ(p.view.actions.empty(), !c.opens_on_fast) << c.query;
    p.deliver(1, settings({"first", "second"}), true);
    ASSERT_EQ(p.view.actions.size(), 1u) << c.query;
    EXPECT_EQ(p.view.actions[0], std::string("now setting:first for ") + c.query);
    EXPECT_FALSE(p.view.visible);
  }
  Palette none;
  none.view.type("zzqx");
  none.key(kVkReturn);
  none.deliver(1, {}, true);
  EXPECT_FALSE(none.state.pending_activation);
  none.deliver(1, settings({"late"}), true);  // cannot happen for one generation, but would open nothing
  EXPECT_TRUE(none.view.actions.empty());

  // Enter with nothing searching and nothing shown does nothing; a repeat is swallowed.
  Palette idle;
  EXPECT_TRUE(idle.key(kVkReturn, KeyTarget::List, false, true));
  EXPECT_TRUE(idle.key(kVkReturn));
  EXPECT_FALSE(idle.state.pending_activation);
}

TEST(PaletteSearch, SelectionMovesAndKeysByFocus) {
  Palette p;
  p.view.type("s");
  p.deliver(1, settings({"a", "b", "c", "d", "e"}), true);
  EXPECT_TRUE(p.key(kVkUp));
  EXPECT_EQ(p.view.sel, 0);
  EXPECT_TRUE(p.key(kVkNext));
  EXPECT_EQ(p.view.sel, 4);
  EXPECT_TRUE(p.key(kVkPrior, KeyTarget::Main));
  EXPECT_EQ(p.view.sel, 0);

  // On the restore button: arrows are the button's own, Enter restores.
  EXPECT_FALSE(p.key(kVkDown, KeyTarget::Button));
  EXPECT_EQ(p.view.sel, 0);
  EXPECT_TRUE(p.key(kVkReturn, KeyTarget::Button));
  EXPECT_EQ(p.view.actions, std::vector<std::string>{"restore"});
  EXPECT_FALSE(p.key(kVkReturn, KeyTarget::Other));
  EXPECT_FALSE(p.key('A'));

  using Focus = PaletteView::Focus;
  struct Tab {
    KeyTarget from;
    bool shift;
    Focus to;
  } tabs[] = {{KeyTarget::Edit, false, Focus::List}, {KeyTarget::List, false, Focus::Button},
              {KeyTarget::Button, false, Focus::Edit}, {KeyTarget::Main, false, Focus::List},
              {KeyTarget::Edit, true, Focus::Button}, {KeyTarget::List, true, Focus::Edit}};
  for (const Tab& t : tabs) {
    EXPECT_TRUE(p.key(kVkTab, t.from, t.shift));
    EXPECT_EQ(p.view.focused, t.to);
  }

  // A stale list does not move.
  p.view.type("st");
  EXPECT_TRUE(p.key(kVkDown));
  EXPECT_EQ(p.view.sel, 0);
  EXPECT_TRUE(p.key(kVkEscape, KeyTarget::List));
  EXPECT_FALSE(p.view.visible);
}

TEST(PaletteSearch, ClickNeedsPressAndReleaseOnTheSameRowOfACurrentList) {
  Palette p;
  p.view.type("s");
  p.deliver(1, settings({"a", "b", "c"}), true);
  on_list_left_down(p.state, 0);
  EXPECT_FALSE(take_list_click(p.state, 1));
  on_list_left_down(p.state, 2);
  EXPECT_EQ(take_list_click(p.state, 2), 2);
  EXPECT_FALSE(take_list_click(p.state, 2));  // the press was taken

  on_list_left_down(p.state, 1);
  p.view.type("sx");  // a newer query between press and release
  EXPECT_FALSE(take_list_click(p.state, 1));

  on_list_right_down(p.state, p.view, 1);  // stale list: nothing
  EXPECT_FALSE(p.state.user_selected);
}

// A failing activation on the window thread keeps the palette open with the failure pinned; the
// timer does not overwrite it and the next changed query clears the pin.
TEST(PaletteActivation, WindowThreadFailureIsPinned) {
  Palette p;
  p.view.activation_error = "Couldn't start C:\\Q\\zel-app.exe: The system cannot find the file specified. (os error 2)";
  p.view.type("disp");
  p.deliver(1, settings({"display"}), true);
  EXPECT_TRUE(p.key(kVkReturn));
  EXPECT_TRUE(p.view.visible);
  EXPECT_TRUE(p.state.status_pinned);
  EXPECT_EQ(p.view.statuses.back(), *p.view.activation_error);
  on_refresh_timer(p.state, p.view);
  p.deliver(1, settings({"display"}), true);
  EXPECT_EQ(p.view.statuses.back(), *p.view.activation_error);
  p.view.type("dis");
  EXPECT_FALSE(p.state.status_pinned);
  EXPECT_EQ(p.view.statuses.back(), "Searching\u2026");
}

// Apps and files are checked first, then handed to a thread with the palette hidden; when that
// thread fails, the palette comes back with the failure pinned.
TEST(PaletteActivation, BackgroundActivationAndItsFailure) {
  Palette p;
  p.view.type("rep");
  p.deliver(1, {file("C:\\r.txt")}, true);
  p.view.availability_error = "This item is no longer available: C:\\r.txt";
  p.key(kVkReturn);
  EXPECT_TRUE(p.view.visible);
  EXPECT_EQ(p.view.statuses.back(), *p.view.availability_error);

  p.view.availability_error.reset();
  p.key(kVkReturn);
  EXPECT_EQ(p.view.actions, (std::vector<std::string>{"check file:C:\\r.txt", "check file:C:\\r.txt", "allow foreground",
                                                      "thread file:C:\\r.txt for rep"}));
  EXPECT_FALSE(p.view.visible);

  on_activation_failed(p.state, p.view, "Couldn't open the item: Access is denied. (0x80070005)");
  EXPECT_TRUE(p.view.visible);
  EXPECT_TRUE(p.state.status_pinned);
  EXPECT_EQ(p.view.statuses.back(), "Couldn't open the item: Access is denied. (0x80070005)");
  EXPECT_EQ(p.view.edit, "");  // shown afresh
  p.deliver(p.state.query_generation, {}, true);
  on_refresh_timer(p.state, p.view);
  EXPECT_EQ(p.view.statuses.back(), "Couldn't open the item: Access is denied. (0x80070005)");
}

TEST(PaletteActivation, MenuCommands) {
  Palette p;
  p.view.type("r");
  p.deliver(1, {file("C:\\r.txt"), setting("display")}, true);
  run_menu_command(p.state, p.view, kMenuCopyFile, setting("display"));
  EXPECT_TRUE(p.view.visible);
  EXPECT_EQ(p.view.statuses.back(), "This item cannot be copied as a file.");
  run_menu_command(p.state, p.view, kMenuShowLocation, file("C:\\r.txt"));
  EXPECT_FALSE(p.view.visible);
  EXPECT_EQ(p.view.actions.back(), "reveal file:C:\\r.txt");
  p.view.visible = true;
  run_menu_command(p.state, p.view, kMenuCopyPath, file("C:\\r.txt"));
  EXPECT_FALSE(p.view.visible);
  EXPECT_EQ(p.view.actions.back(), "copy path file:C:\\r.txt");
}

// A show from hidden resets the query and list and refreshes; a show while visible keeps them.
TEST(PaletteShow, ResetRefreshAndRefreshOnly) {
  Palette p;
  p.view.visible = false;
  p.view.show_window();
  EXPECT_EQ(p.state.query_generation, 1u);
  EXPECT_EQ(p.request().second, "");
  EXPECT_EQ(p.view.timer_starts, 1);
  p.deliver(1, {}, true);
  EXPECT_TRUE(p.state.shown_final);

  // The timer refresh of an unchanged query keeps the final list current and takes only a final batch.
  p.state.engine.files->status = IndexStatus::Indexing;
  on_refresh_timer(p.state, p.view);
  EXPECT_EQ(p.state.query_generation, 2u);
  EXPECT_EQ(p.state.shown_generation, 2u);
  EXPECT_TRUE(p.state.refresh_only);
  on_refresh_timer(p.state, p.view);  // a search is running: nothing new
  EXPECT_EQ(p.state.query_generation, 2u);
  p.deliver(2, settings({"fast"}), false);
  EXPECT_TRUE(p.view.items.empty());
  p.deliver(2, settings({"final"}), true);
  EXPECT_EQ(p.view.items.size(), 1u);

  p.view.type("abc");
  p.view.show_window();  // visible: nothing reset
  EXPECT_EQ(p.view.edit, "abc");
  p.view.visible = false;
  p.view.show_window();
  EXPECT_EQ(p.view.edit, "");
  EXPECT_TRUE(p.view.items.empty());
}

}  // namespace
}  // namespace zel_launcher
