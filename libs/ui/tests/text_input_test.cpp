/*
 * Drives text inputs and text editors through the test window and checks the resulting values,
 * clipboard, event statuses and drawn quads. InputApp owns the value of a controlled input. Each
 * edit comes back as a string message, apply copies it into value and rebuilds, so every key or
 * typing helper makes one round trip from window to message to a rebuilt view. LongEditor puts a
 * tall editor inside a scrollable page and reads drawn frames back to find the bar quads and the
 * first visible line. Utf16Assembler is tested directly and through type_utf16, which feeds it one
 * UTF-16 unit at a time.
 */
#include <gtest/gtest.h>

#include "harness.h"

using namespace ui;
using ui_test::Window;

namespace {

// Carries no data; it only marks a submit or a press, and taken<Submitted> counts how many
// arrived.
struct Submitted {
  bool operator==(const Submitted&) const = default;
};

// The application side of a controlled input: it keeps the value and rebuilds on every edit.
struct InputApp {
  Window w;
  std::string value;
  // When false, rebuild passes an empty on_input callback, and the input then accepts no edits
  // (see ReadOnlyInputCopiesButNeverEdits).
  bool editable = true;

  explicit InputApp(std::string v = "") : value(std::move(v)) { rebuild(); }
  void rebuild() {
    std::function<AnyMessage(std::string)> on_input;
    // Each edit comes back as the whole new value wrapped in AnyMessage; with no callback the
    // input emits no edit messages.
    if (editable) on_input = [](std::string s) { return s; };
    w.show(column(text_input("Search", value).id("search").on_submit(Submitted{}).on_input(on_input),
                  button(text("elsewhere")).on_press(Submitted{})));
  }
  void apply() {
    // Every string message overwrites value, so after several the last one wins; other message
    // types are skipped here.
    for (auto& m : w.messages)
      if (auto* s = m.get<std::string>()) value = *s;
    // Clearing keeps the next apply from replaying edits already folded into value.
    w.messages.clear();
    rebuild();
  }
  void focus() { w.ui.focus("search"); }
  void key(NamedKey k, Modifiers m = {}) {
    w.key(k, m);
    apply();
  }
  void type(const std::string& s) {
    w.type(s);
    apply();
  }
  void ctrl(char c) {
    w.ctrl(c);
    apply();
  }
  // Feeds UTF-16 units the way the window procedure receives them.
  void type_utf16(std::u16string units) {
    // A high surrogate gives back an empty string until its partner arrives, so type only ever
    // receives whole characters.
    Utf16Assembler assembler;
    for (char16_t u : units) {
      std::string text = assembler.push(u);
      if (!text.empty()) type(text);
    }
  }
};

const Modifiers kShift{false, true, false, false};
const Modifiers kCtrl{true, false, false, false};

TEST(Utf16Assembler, JoinsSurrogatePairsAndReplacesStrayHalves) {
  struct Case {
    std::u16string units;
    std::string text;
  };
  // A lone unit, a valid pair, a high half before a letter, a lone low half, and two high halves
  // before a low one: each stray half becomes the same three-byte replacement, and a valid pair
  // after it still decodes to four bytes.
  const Case cases[] = {
      {u"a", "a"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"\xD83D" u"a", "\xEF\xBF\xBD" "a"},
      {u"\xDE00", "\xEF\xBF\xBD"},
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    Utf16Assembler a;
    std::string out;
    for (char16_t u : c.units) out += a.push(u);
    // flush emits whatever a trailing high half left pending.
    out += a.flush();
    EXPECT_EQ(out, c.text);
  }
}

TEST(TextInput, EditsCharactersOutsideTheBasicPlaneAsOneUnit) {
  InputApp app;
  app.focus();
  app.type_utf16(u"a\xD83D\xDE00" u"b");
  EXPECT_EQ(app.value, "a\xF0\x9F\x98\x80" "b");
  // The first Left steps over b, the second over the whole pair, leaving the caret right after a.
  app.key(NamedKey::ArrowLeft);
  app.key(NamedKey::ArrowLeft);  // over the emoji in one step
  app.type("X");
  EXPECT_EQ(app.value, "aX\xF0\x9F\x98\x80" "b");
  app.key(NamedKey::ArrowRight);
  app.key(NamedKey::Backspace);  // removes all four bytes
  EXPECT_EQ(app.value, "aXb");
}

TEST(TextInput, SelectionIsReplacedByTypingAndCleared) {
  InputApp app("hello world");
  app.focus();  // caret at the end
  // Ctrl and Shift are both set; from the end this selects "world", which the typing then
  // replaces.
  app.key(NamedKey::ArrowLeft, {true, true, false, false});  // Ctrl+Shift+Left: the last word
  app.type("there");
  EXPECT_EQ(app.value, "hello there");
  // Shift+Home selects from the caret back to the start, so Delete empties the value.
  app.key(NamedKey::Home, kShift);
  app.key(NamedKey::Delete);
  EXPECT_EQ(app.value, "");
  app.type("x");
  // Ctrl+Backspace removes the word before the caret, here the single x.
  app.key(NamedKey::Backspace, kCtrl);
  EXPECT_EQ(app.value, "");
}

TEST(TextInput, ClipboardCopiesCutsAndPastesOneLine) {
  InputApp app("alpha beta");
  app.focus();
  app.ctrl('a');
  app.ctrl('c');
  EXPECT_EQ(app.w.clipboard.text, "alpha beta");
  app.key(NamedKey::End);
  // From the end, Ctrl+Shift+Left selects "beta", which Ctrl+X then moves to the clipboard.
  app.key(NamedKey::ArrowLeft, {true, true, false, false});
  app.ctrl('x');
  EXPECT_EQ(app.w.clipboard.text, "beta");
  EXPECT_EQ(app.value, "alpha ");
  // The pasted line break is dropped, so the single-line value receives "onetwo" at the caret.
  app.w.clipboard.text = "one\r\ntwo";
  app.ctrl('v');
  EXPECT_EQ(app.value, "alpha onetwo");
}

TEST(TextInput, ReadOnlyInputCopiesButNeverEdits) {
  InputApp app("fixed");
  // The flag only takes effect once rebuild passes the empty callback.
  app.editable = false;
  app.rebuild();
  app.focus();
  app.ctrl('a');
  // Cut still copies the selection but emits no edit, so the value stays as it was.
  app.ctrl('x');
  app.type("z");
  app.key(NamedKey::Backspace);
  EXPECT_EQ(app.value, "fixed");
  EXPECT_EQ(app.w.clipboard.text, "fixed");
}

TEST(TextInput, KeysReportWhetherTheInputUsedThem) {
  InputApp app;
  // These calls bypass apply and check the status the window returns.
  EXPECT_EQ(app.w.type("a"), EventStatus::Ignored);  // not focused
  app.focus();
  EXPECT_EQ(app.w.type("a"), EventStatus::Captured);
  EXPECT_EQ(app.w.ctrl('k'), EventStatus::Ignored);  // shortcuts stay the application's
  EXPECT_EQ(app.w.key(NamedKey::Enter), EventStatus::Captured);
  EXPECT_EQ(app.w.taken<Submitted>().size(), 1u);
  // Escape is reported as unused, yet it still drops the focus.
  EXPECT_EQ(app.w.key(NamedKey::Escape), EventStatus::Ignored);
  EXPECT_EQ(app.w.ui.focused_id(), std::nullopt);
}

TEST(TextInput, ClickFocusesAndPlacesTheCaretClickingElsewhereUnfocuses) {
  InputApp app("abcdef");
  Rect b = app.w.ui.find("search")->bounds();
  // 5 + 14 is the boundary after "ab"; the extra pixel keeps the click off the exact boundary.
  app.w.click(b.x + 5 + 7 * 2 + 1, b.center().y);  // padding 5, 7 px per character: after "ab"
  EXPECT_EQ(app.w.ui.focused_id(), "search");
  app.type("_");
  EXPECT_EQ(app.value, "ab_cdef");
  // A point outside the input removes its focus.
  app.w.click(5, 200);
  EXPECT_EQ(app.w.ui.focused_id(), std::nullopt);
}

TEST(TextEditor, ContentAppliesActionsAndClassesEdits) {
  EditorContent c("one\ntwo");
  c.perform(editor::Move{editor::Motion::DocumentEnd});
  c.perform(editor::Insert{"\nthree"});
  EXPECT_EQ(c.text(), "one\ntwo\nthree");
  // Click {1, 0} puts the caret at the start of "two"; Backspace there removes the line break.
  c.perform(editor::Click{{1, 0}});
  c.perform(editor::Backspace{});  // joins the lines
  EXPECT_EQ(c.text(), "onetwo\nthree");
  c.perform(editor::Select{editor::Motion::Down});
  EXPECT_EQ(c.selection(), "two\nthr");
  c.perform(editor::Delete{});
  EXPECT_EQ(c.text(), "oneee");
  EXPECT_TRUE(is_edit(editor::Enter{}));
  EXPECT_FALSE(is_edit(editor::Move{editor::Motion::Left}));
  EXPECT_FALSE(is_edit(editor::SelectAll{}));
}

TEST(TextEditor, WidgetEmitsActionsForTheFocusedEditor) {
  Window w;
  EditorContent content("abc");
  w.show(text_editor(content).id("notes").on_action([](EditorAction a) { return AnyMessage(std::move(a)); }));
  // The click both focuses the editor and is reported, as the first of three actions.
  w.click(20, 10);
  w.type("x");
  w.key(NamedKey::ArrowLeft, kShift);
  auto actions = w.taken<EditorAction>();
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<editor::Click>(actions[0]));
  EXPECT_EQ(std::get<editor::Insert>(actions[1]).text, "x");
  EXPECT_TRUE(std::holds_alternative<editor::Select>(actions[2]));
}


// The hosts file's case: 23 lines of 16.9 px in a box that shows 13 of them.
struct LongEditor {
  Window w{{400, 300}};
  EditorContent content;
  explicit LongEditor(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += (i ? "\n" : "") + ("line " + std::to_string(i));
    content = EditorContent(text);
    // The editor is 240 high with padding 10, leaving 220 px of text room at size 13 (16.9 px a
    // line). The 1000 px space below makes the page itself scrollable, so the wheel hand-off can
    // be seen.
    w.show(scrollable(column(text_editor(content)
                                 .id("hosts")
                                 .size(13)
                                 .padding(10)
                                 .height(240)
                                 .on_action([](EditorAction a) { return AnyMessage(std::move(a)); }),
                             space(Length::fill(), Length(1000))))
               .id("page")
               .embedded(4)
               .height(Length(300)));
    w.draw();  // as every frame does before the pointer acts
  }
  Rect box() { return w.ui.find("hosts")->bounds(); }
  // Quads drawn in the bar's column at the editor's right edge: the rail and the scroller.
  std::vector<Rect> bar_quads() {
    std::vector<Rect> out;
    auto list = w.draw();
    for (const auto* q : list.all<draw::Quad>())
      if (q->bounds.x >= box().right() - 10 && q->bounds.right() <= box().right()) out.push_back(q->bounds);
    return out;
  }
  std::string first_line() {
    auto list = w.draw();
    for (const auto* t : list.all<draw::Text>())
      if (t->bounds.bottom() > box().y + 12) return t->content;
    return {};
  }
  float page_offset() { return static_cast<Scrollable*>(w.ui.find("page"))->offset(); }
};

TEST(TextEditor, ShowsAScrollBarOnlyWhenItsTextIsTallerThanTheBox) {
  // 13 lines take 13 × 16.9 = 219.7 px, which fits in the 220 px of text room, so no bar is drawn.
  EXPECT_TRUE(LongEditor(13).bar_quads().empty());
  LongEditor e(23);
  auto bar = e.bar_quads();
  ASSERT_EQ(bar.size(), 2u);  // rail, then scroller
  EXPECT_FLOAT_EQ(bar[0].height, 236);
  // The scroller's height is rail × visible ÷ content: 236 × 220 ÷ 388.7 ≈ 133.6 px.
  EXPECT_NEAR(bar[1].height, 236 * 220 / (23 * 16.9f), 0.01);
  EXPECT_FLOAT_EQ(bar[1].y, e.box().y + 2);
  // The text stops short of the bar instead of running under it.
  auto list = e.w.draw();
  auto clips = list.all<draw::PushClip>();
  ASSERT_FALSE(clips.empty());
  EXPECT_LE(clips.back()->bounds.right(), bar[0].x);
}

TEST(TextEditor, WheelAndBarScrollTheTextAndTheEndsHandTheWheelToThePage) {
  LongEditor e(23);
  // The wheel reaches the editor only while the pointer is over it.
  e.w.move(100, 100);
  EXPECT_EQ(e.w.send(mouse::Wheel{{0, -1}}), EventStatus::Captured);  // three lines
  EXPECT_EQ(e.first_line(), "line 3");
  EXPECT_FLOAT_EQ(e.page_offset(), 0);
  EXPECT_GT(e.bar_quads()[1].y, e.box().y + 2);  // the scroller follows
  e.w.send(mouse::Wheel{{0, -5}});               // past the end: stops at the last line
  EXPECT_EQ(e.first_line(), "line 10");
  e.w.send(mouse::Wheel{{0, -1}});  // nothing left to scroll: the page takes it
  EXPECT_FLOAT_EQ(e.page_offset(), 60);
  // Dragging the scroller back to the top.
  e.w.ui.scroll_to("page", 0);
  // The hand-off scrolled the page, so the page is reset first and the scroller is measured where
  // it is drawn.
  Rect scroller = e.bar_quads()[1];
  e.w.move(scroller.center().x, scroller.center().y);
  e.w.send(mouse::Pressed{MouseButton::Left});
  // Dragging to y 0, far above the rail, takes the scroll back to the top.
  e.w.move(scroller.center().x, 0);
  e.w.send(mouse::Released{MouseButton::Left});
  EXPECT_EQ(e.first_line(), "line 0");
  // Pressing and dragging the bar moves no caret and selects nothing.
  EXPECT_TRUE(e.w.messages.empty());
}

}  // namespace
