#pragma once
// Content of a multi-line text editor. The application owns it in its state; the editor widget
// emits actions, and the application applies them with `perform` (or ignores them, e.g. edits of a
// read-only view). `is_edit` tells text changes from caret moves and selections.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

struct TextPosition {
  std::size_t line = 0, column = 0;  // column: byte offset inside the line
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

namespace editor {
enum class Motion { Left, Right, Up, Down, WordLeft, WordRight, Home, End, PageUp, PageDown,
                    DocumentStart, DocumentEnd };
struct Move { Motion motion; };
struct Select { Motion motion; };
struct SelectAll {};
struct Click { TextPosition position; };
struct Drag { TextPosition position; };
struct Insert { std::string text; };  // typed or pasted text, may hold line breaks
struct Enter {};
struct Backspace {};
struct Delete {};
}  // namespace editor

using EditorAction =
    std::variant<editor::Move, editor::Select, editor::SelectAll, editor::Click, editor::Drag,
                 editor::Insert, editor::Enter, editor::Backspace, editor::Delete>;

// True for actions that change the text.
bool is_edit(const EditorAction& action);

class EditorContent {
 public:
  EditorContent() : lines_{""} {}
  explicit EditorContent(std::string_view text);

  std::string text() const;  // lines joined by \n
  const std::vector<std::string>& lines() const { return lines_; }
  TextPosition cursor() const { return cursor_; }
  std::optional<TextPosition> anchor() const { return anchor_; }
  std::optional<std::string> selection() const;
  void perform(const EditorAction& action, std::size_t page_lines = 10);

 private:
  TextPosition moved(TextPosition from, editor::Motion m, std::size_t page_lines) const;
  void erase_selection();
  std::vector<std::string> lines_;
  TextPosition cursor_;
  std::optional<TextPosition> anchor_;
};

}  // namespace ui
