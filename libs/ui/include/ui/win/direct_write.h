#pragma once
// Text on DirectWrite: the measurer the layout uses, and the same line layouts the painter draws.
// Families resolve through `choose_family`, so text draws where "Segoe UI" is missing.
#include <memory>
#include <string>
#include <string_view>

#include <vector>

#include "ui/font_database.h"
#include "ui/text.h"

struct IDWriteFactory;
struct IDWriteTextFormat;

namespace ui::win {

// The faces of the system font collection, in its order, each with its local file.
std::vector<FontFace> system_font_faces();
// Makes the toolkit's font database read the system collection (once per process).
void install_system_font_loader();

class DirectWriteText : public TextMeasurer {
 public:
  DirectWriteText();
  ~DirectWriteText() override;
  DirectWriteText(const DirectWriteText&) = delete;
  DirectWriteText& operator=(const DirectWriteText&) = delete;

  TextLayout layout(const TextRequest& request) override;
  float advance(std::string_view run, const Font& font, float size) override;

  // The installed family that draws `font` (see font_choice.h).
  std::string family_for(const Font& font);
  // A text format for one line of `font` at `size`, lines `line_height` apart; owned by the cache.
  IDWriteTextFormat* format(const Font& font, float size, float line_height);
  IDWriteFactory* factory() const;
  bool ok() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ui::win
