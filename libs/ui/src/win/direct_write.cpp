#include "ui/win/direct_write.h"

#include <windows.h>
#include <dwrite.h>

#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "com_ptr.h"
#include "ui/win/font_choice.h"
#include "wide.h"

namespace ui::win {

struct DirectWriteText::Impl {
  ComPtr<IDWriteFactory> factory;
  ComPtr<IDWriteFontCollection> fonts;
  std::string message_font;
  std::string any_family;
  std::map<std::pair<std::string, bool>, std::string> families;
  std::map<std::tuple<std::string, FontWeight, float, float>, ComPtr<IDWriteTextFormat>> formats;
  std::unordered_map<std::string, float> advances;

  bool installed(std::string_view family) {
    if (!fonts) return false;
    UINT32 index = 0;
    BOOL exists = FALSE;
    std::wstring w = widen(family);
    return SUCCEEDED(fonts->FindFamilyName(w.c_str(), &index, &exists)) && exists;
  }
};

namespace {

std::string system_message_font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return {};
  return narrow(metrics.lfMessageFont.lfFaceName);
}

std::string first_family(IDWriteFontCollection* fonts) {
  if (!fonts || fonts->GetFontFamilyCount() == 0) return {};
  ComPtr<IDWriteFontFamily> family;
  ComPtr<IDWriteLocalizedStrings> names;
  if (FAILED(fonts->GetFontFamily(0, family.put())) ||
      FAILED(family->GetFamilyNames(names.put())) || names->GetCount() == 0)
    return {};
  UINT32 length = 0;
  names->GetStringLength(0, &length);
  std::wstring w(length + 1, L'\0');
  names->GetString(0, w.data(), length + 1);
  w.resize(length);
  return narrow(w);
}

}  // namespace

DirectWriteText::DirectWriteText() : impl_(std::make_unique<Impl>()) {
  if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(impl_->factory.put()))))
    return;
  impl_->factory->GetSystemFontCollection(impl_->fonts.put(), FALSE);
  impl_->message_font = system_message_font();
  impl_->any_family = first_family(impl_->fonts.get());
}

DirectWriteText::~DirectWriteText() = default;

bool DirectWriteText::ok() const { return impl_->factory && impl_->fonts; }
IDWriteFactory* DirectWriteText::factory() const { return impl_->factory.get(); }

std::string DirectWriteText::family_for(const Font& font) {
  auto key = std::make_pair(font.family, font.monospace);
  auto it = impl_->families.find(key);
  if (it != impl_->families.end()) return it->second;
  std::string chosen =
      choose_family(font.family, font.monospace, impl_->message_font,
                    [this](std::string_view f) { return impl_->installed(f); }, impl_->any_family);
  impl_->families.emplace(std::move(key), chosen);
  return chosen;
}

IDWriteTextFormat* DirectWriteText::format(const Font& font, float size, float line_height) {
  if (!impl_->factory) return nullptr;
  std::string family = family_for(font);
  auto key = std::make_tuple(family, font.weight, size, line_height);
  auto it = impl_->formats.find(key);
  if (it != impl_->formats.end()) return it->second.get();
  ComPtr<IDWriteTextFormat> format;
  std::wstring wfamily = widen(family);
  HRESULT hr = impl_->factory->CreateTextFormat(
      wfamily.c_str(), nullptr,
      font.weight == FontWeight::Semibold ? DWRITE_FONT_WEIGHT_SEMI_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
      DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size > 0 ? size : 1, L"en-us",
      format.put());
  if (FAILED(hr)) return nullptr;
  format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  if (line_height > 0)
    format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, line_height, line_height * 0.8f);
  IDWriteTextFormat* raw = format.get();
  impl_->formats.emplace(std::move(key), std::move(format));
  return raw;
}

float DirectWriteText::advance(std::string_view run, const Font& font, float size) {
  if (run.empty()) return 0;
  std::string key;
  key.reserve(run.size() + font.family.size() + 16);
  key.append(font.family).push_back('\0');
  key.push_back(char('0' + int(font.weight)));
  key.push_back(font.monospace ? 'm' : 'p');
  key.append(std::to_string(size)).push_back('\0');
  key.append(run);
  if (auto it = impl_->advances.find(key); it != impl_->advances.end()) return it->second;

  float width = 0;
  if (IDWriteTextFormat* f = format(font, size, 0)) {
    std::wstring w = widen(run);
    ComPtr<IDWriteTextLayout> layout;
    if (SUCCEEDED(impl_->factory->CreateTextLayout(w.data(), UINT32(w.size()), f, 1e6f, 1e6f,
                                                   layout.put()))) {
      DWRITE_TEXT_METRICS m{};
      if (SUCCEEDED(layout->GetMetrics(&m))) width = m.widthIncludingTrailingWhitespace;
    }
  }
  // Bounded: the view's texts repeat frame after frame, edits make a few new ones.
  if (impl_->advances.size() > 50000) impl_->advances.clear();
  impl_->advances.emplace(std::move(key), width);
  return width;
}

TextLayout DirectWriteText::layout(const TextRequest& r) {
  Font font = r.font;
  float size = r.size;
  return break_lines(r.text, r.line_height, r.max_width, r.wrapping,
                     [&](std::string_view run) { return advance(run, font, size); });
}

}  // namespace ui::win
