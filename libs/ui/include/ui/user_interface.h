#pragma once
// One window's element tree: rebuilds keep the retained widget state (matched by id where the
// application gives one, else by position), lay out, route events and paint the display list.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/display_list.h"
#include "ui/event.h"
#include "ui/theme.h"
#include "ui/widget.h"

namespace ui {

struct StateNode {
  const char* kind = nullptr;
  std::string id;
  std::unique_ptr<WidgetState> state;
  std::vector<std::unique_ptr<StateNode>> children;
};

class UserInterface {
 public:
  explicit UserInterface(TextMeasurer& measurer);
  UserInterface(TextMeasurer& measurer, Settings settings);

  // Replaces the element tree, carrying the retained state over, and lays it out.
  void rebuild(Element root);
  void resize(Size window);
  Size window() const { return window_; }

  // Routes one event; widget messages are appended to `out`.
  EventStatus handle_event(const Event& event, TimePoint now, std::vector<AnyMessage>& out);
  DisplayList draw(const Theme& theme, TimePoint now);
  // The same into `into`, whose commands are replaced while its storage is kept: a window that
  // paints every frame into one list allocates it once instead of on every frame.
  void draw(const Theme& theme, TimePoint now, DisplayList& into);

  // When the last drawing will change by itself (a tooltip's delay ending).
  std::optional<TimePoint> next_redraw() const { return next_redraw_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  std::optional<Point> cursor() const { return cursor_; }

  // Operations by id, valid across rebuilds.
  void focus(std::string_view id);  // focuses that text input or editor, unfocuses every other
  void unfocus();
  std::optional<std::string> focused_id() const;
  void snap_to(std::string_view id, float relative_y);  // 0 = start, 1 = end
  void scroll_to(std::string_view id, float offset_y);
  // Scrolls the nearest scrollable holding the widget with this id so that the widget shows whole
  // (its top first when it is taller than the view); nothing moves when it already shows.
  void scroll_into_view(std::string_view id);
  // Scrolls that scrollable to the content's top when the widget shows whole there, otherwise so
  // that the widget's top is at the top of the view.
  void scroll_to_start(std::string_view id);

  void set_clipboard(Clipboard* clipboard) { clipboard_ = clipboard; }
  Widget* root() const { return root_.get(); }
  // Finds a laid-out widget by id (tests, platform layer).
  Widget* find(std::string_view id) const;
  MeasureCache& text_cache() { return cache_; }
  const Settings& settings() const { return settings_; }

 private:
  void relayout();
  void replace();
  MeasureCache cache_;
  Settings settings_;
  Size window_{1024, 768};
  Element root_;
  std::unique_ptr<StateNode> states_;
  std::vector<Widget*> overlays_;
  std::optional<Point> cursor_;
  Modifiers modifiers_;
  Clipboard* clipboard_ = nullptr;
  std::optional<TimePoint> next_redraw_;
  CursorShape cursor_shape_ = CursorShape::Arrow;
};

}  // namespace ui
