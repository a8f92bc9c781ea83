/*
 * Measures and lays out text on Windows through DirectWrite. The constructor creates a shared
 * factory and loads the system font collection. It also records the system message font and a
 * last-resort family, builds one font fallback for every text format, and registers
 * system_font_faces as the font database's loader. family_for maps a requested family to an
 * installed one, and format caches one text format per resolved family, weight, stretch, style,
 * size and line height. advance measures a single run with a throwaway layout and caches its
 * width, and layout hands advance to break_lines.
 */
#include "ui/win/direct_write.h"

#include <windows.h>
#include <dwrite.h>
#include <dwrite_2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "com_ptr.h"
#include "ui/font_database.h"
#include "ui/win/font_choice.h"
#include "wide.h"

namespace ui::win {

struct DirectWriteText::Impl {
  ComPtr<IDWriteFactory> factory;
  ComPtr<IDWriteFontCollection> fonts;
  ComPtr<IDWriteFontFallback> fallback;  // set on every format
  // The system UI message font name, left empty when the query fails; passed to choose_family.
  std::string message_font;
  // The first family in the collection, the last resort for choose_family.
  std::string any_family;
  // The installed family chosen for each requested family and monospace flag.
  std::map<std::pair<std::string, bool>, std::string> families;
  // Keyed by the resolved family, so different requested names that resolve to the same family
  // share one format.
  std::map<std::tuple<std::string, FontWeight, FontStretch, FontStyle, float, float>, ComPtr<IDWriteTextFormat>>
      formats;
  // Run widths keyed by font key, size, a NUL and the run text.
  std::unordered_map<std::string, float> advances;

  bool installed(std::string_view family) {
    // Without a collection nothing counts as installed.
    if (!fonts) return false;
    UINT32 index = 0;
    BOOL exists = FALSE;
    std::wstring w = widen(family);
    // A failing lookup counts as not installed.
    return SUCCEEDED(fonts->FindFamilyName(w.c_str(), &index, &exists)) && exists;
  }
};

namespace {

std::string system_message_font() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // On failure the message font stays empty.
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return {};
  return narrow(metrics.lfMessageFont.lfFaceName);
}

std::string first_family(IDWriteFontCollection* fonts) {
  // Returns empty when the collection has no families or the first family has no names.
  if (!fonts || fonts->GetFontFamilyCount() == 0) return {};
  ComPtr<IDWriteFontFamily> family;
  ComPtr<IDWriteLocalizedStrings> names;
  if (FAILED(fonts->GetFontFamily(0, family.put())) ||
      FAILED(family->GetFamilyNames(names.put())) || names->GetCount() == 0)
    return {};
  UINT32 length = 0;
  names->GetStringLength(0, &length);
  // The length excludes the terminator, so the buffer is one longer for it and trimmed afterwards:
  // a length of 5 allocates 6 and resizes to 5.
  std::wstring w(length + 1, L'\0');
  names->GetString(0, w.data(), length + 1);
  w.resize(length);
  return narrow(w);
}

DWRITE_FONT_STYLE direct_write_style(FontStyle style) {
  if (style == FontStyle::Italic) return DWRITE_FONT_STYLE_ITALIC;
  if (style == FontStyle::Oblique) return DWRITE_FONT_STYLE_OBLIQUE;
  return DWRITE_FONT_STYLE_NORMAL;
}

FontStyle toolkit_style(DWRITE_FONT_STYLE style) {
  if (style == DWRITE_FONT_STYLE_ITALIC) return FontStyle::Italic;
  if (style == DWRITE_FONT_STYLE_OBLIQUE) return FontStyle::Oblique;
  return FontStyle::Normal;
}

std::string localized(IDWriteLocalizedStrings* names, UINT32 index) {
  UINT32 length = 0;
  if (FAILED(names->GetStringLength(index, &length))) return {};
  std::wstring w(length + 1, L'\0');
  if (FAILED(names->GetString(index, w.data(), length + 1))) return {};
  w.resize(length);
  return narrow(w);
}

// Every name of the family, the English one first, each once.
std::vector<std::string> family_names(IDWriteFontFamily* family) {
  std::vector<std::string> out;
  ComPtr<IDWriteLocalizedStrings> names;
  if (FAILED(family->GetFamilyNames(names.put())) || !names) return out;
  UINT32 english = 0;
  BOOL exists = FALSE;
  // The en-us name is pushed first; the loop then skips names already present and empty ones.
  if (SUCCEEDED(names->FindLocaleName(L"en-us", &english, &exists)) && exists) out.push_back(localized(names.get(), english));
  for (UINT32 i = 0, n = names->GetCount(); i < n; ++i) {
    std::string name = localized(names.get(), i);
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
  }
  return out;
}

// The local file a face was loaded from, or none (a face from memory or a remote loader).
std::optional<std::string> face_file_path(IDWriteFont* font) {
  ComPtr<IDWriteFontFace> face;
  if (FAILED(font->CreateFontFace(face.put())) || !face) return std::nullopt;
  UINT32 count = 0;
  // The first call, with no buffer, only fetches the file count.
  if (FAILED(face->GetFiles(&count, nullptr)) || count == 0) return std::nullopt;
  std::vector<IDWriteFontFile*> files(count, nullptr);
  if (FAILED(face->GetFiles(&count, files.data()))) return std::nullopt;
  std::optional<std::string> path;
  const void* key = nullptr;
  UINT32 key_size = 0;
  ComPtr<IDWriteFontFileLoader> loader;
  // Only the first file is used, and a path is found only when its loader is the local file
  // loader.
  if (files[0] && SUCCEEDED(files[0]->GetReferenceKey(&key, &key_size)) && SUCCEEDED(files[0]->GetLoader(loader.put()))) {
    ComPtr<IDWriteLocalFontFileLoader> local;
    if (SUCCEEDED(loader->QueryInterface(__uuidof(IDWriteLocalFontFileLoader), reinterpret_cast<void**>(local.put())))) {
      UINT32 length = 0;
      if (SUCCEEDED(local->GetFilePathLengthFromKey(key, key_size, &length))) {
        std::wstring w(length + 1, L'\0');
        if (SUCCEEDED(local->GetFilePathFromKey(key, key_size, w.data(), length + 1))) {
          w.resize(length);
          path = narrow(w);
        }
      }
    }
  }
  // GetFiles hands out referenced raw pointers that no ComPtr holds, so each one is released here.
  for (IDWriteFontFile* file : files)
    if (file) file->Release();
  return path;
}

// One fallback mapping per installed family over the characters its regular face covers, the
// families in `first` ahead of the rest: a character the chosen face lacks then comes from the
// first family that has it.
void add_coverage_mappings(IDWriteFontFallbackBuilder* builder, IDWriteFontCollection* fonts,
                           const std::vector<std::string>& first) {
  std::vector<std::pair<int, std::wstring>> order;  // rank, family
  for (UINT32 f = 0, families = fonts->GetFontFamilyCount(); f < families; ++f) {
    ComPtr<IDWriteFontFamily> family;
    if (FAILED(fonts->GetFontFamily(f, family.put())) || !family) continue;
    std::vector<std::string> names = family_names(family.get());
    if (names.empty()) continue;
    auto at = std::find(first.begin(), first.end(), names.front());
    // Rank is the family's index in first, or first.size() for any other family. With first = {A,
    // B}, A ranks 0, B ranks 1 and all others rank 2; stable_sort keeps collection order among
    // equal ranks.
    order.emplace_back(at == first.end() ? int(first.size()) : int(at - first.begin()), widen(names.front()));
  }
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [rank, name] : order) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    ComPtr<IDWriteFontFamily> family;
    ComPtr<IDWriteFont> font;
    ComPtr<IDWriteFontFace> face;
    // The family is looked up again by its name, and the coverage of its regular-weight,
    // normal-stretch, normal-style face is used.
    if (FAILED(fonts->FindFamilyName(name.c_str(), &index, &exists)) || !exists ||
        FAILED(fonts->GetFontFamily(index, family.put())) ||
        FAILED(family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                            DWRITE_FONT_STYLE_NORMAL, font.put())) ||
        FAILED(font->CreateFontFace(face.put())))
      continue;
    auto face1 = face.as<IDWriteFontFace1>();
    UINT32 count = 0;
    if (!face1) continue;
    // The first call sizes the list; the second fills it.
    face1->GetUnicodeRanges(0, nullptr, &count);
    std::vector<DWRITE_UNICODE_RANGE> ranges(count);
    if (count == 0 || FAILED(face1->GetUnicodeRanges(count, ranges.data(), &count))) continue;
    const WCHAR* names[] = {name.c_str()};
    // Maps those ranges to this one family at scale 1.0, with no locale and no explicit
    // collection.
    builder->AddMapping(ranges.data(), count, names, 1, nullptr, nullptr, nullptr, 1.0f);
  }
}

// The fallback of every text format: Windows' system font fallback. Where that fallback cannot be
// handed on to a builder (Wine's, whose mappings name families that are seldom installed), one made
// from what each installed family covers takes its place.
ComPtr<IDWriteFontFallback> make_fallback(IDWriteFactory* factory, IDWriteFontCollection* fonts,
                                          const std::vector<std::string>& first) {
  ComPtr<IDWriteFactory2> factory2;
  if (factory) factory->QueryInterface(__uuidof(IDWriteFactory2), reinterpret_cast<void**>(factory2.put()));
  if (!factory2) return {};  // before Windows 8.1 layouts fall back on their own
  ComPtr<IDWriteFontFallback> system;
  // On failure system stays empty, and the returns below may pass that empty value on.
  factory2->GetSystemFontFallback(system.put());
  ComPtr<IDWriteFontFallbackBuilder> builder;
  if (FAILED(factory2->CreateFontFallbackBuilder(builder.put())) || !builder) return system;
  // When the builder accepts the system mappings, the system fallback is used as it is and the
  // builder is only a probe.
  if (system && SUCCEEDED(builder->AddMappings(system.get()))) return system;
  if (fonts) add_coverage_mappings(builder.get(), fonts, first);
  ComPtr<IDWriteFontFallback> built;
  // If building fails, the system fallback is returned, even when it is empty.
  if (FAILED(builder->CreateFontFallback(built.put())) || !built) return system;
  return built;
}

}  // namespace

std::vector<FontFace> system_font_faces() {
  std::vector<FontFace> out;
  ComPtr<IDWriteFactory> factory;
  if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(factory.put()))))
    return out;
  ComPtr<IDWriteFontCollection> collection;
  // FALSE asks DirectWrite not to check for font updates.
  if (FAILED(factory->GetSystemFontCollection(collection.put(), FALSE)) || !collection) return out;
  for (UINT32 f = 0, families = collection->GetFontFamilyCount(); f < families; ++f) {
    ComPtr<IDWriteFontFamily> family;
    if (FAILED(collection->GetFontFamily(f, family.put())) || !family) continue;
    std::vector<std::string> names = family_names(family.get());
    for (UINT32 i = 0, fonts = family->GetFontCount(); i < fonts; ++i) {
      ComPtr<IDWriteFont> font;
      if (FAILED(family->GetFont(i, font.put())) || !font) continue;
      // A simulated face (bold or oblique made up from another) is not a face of its own.
      if (font->GetSimulations() != DWRITE_FONT_SIMULATIONS_NONE) continue;
      FontFace face;
      face.path = face_file_path(font.get());
      // Every face of a family shares the same name list.
      face.families = names;
      face.weight = static_cast<std::uint16_t>(font->GetWeight());
      // Stretch is clamped into DirectWrite's 1 to 9 range.
      face.stretch = static_cast<FontStretch>(std::clamp(int(font->GetStretch()), 1, 9));
      face.style = toolkit_style(font->GetStyle());
      out.push_back(std::move(face));
    }
  }
  return out;
}

void install_system_font_loader() {
  static std::once_flag once;
  // call_once registers the loader only once, however many DirectWriteText objects are constructed
  // and on whatever threads.
  std::call_once(once, [] { font_database().set_loader(system_font_faces); });
}

DirectWriteText::DirectWriteText() : impl_(std::make_unique<Impl>()) {
  if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                 reinterpret_cast<IUnknown**>(impl_->factory.put()))))
    return;
  impl_->factory->GetSystemFontCollection(impl_->fonts.put(), FALSE);
  impl_->message_font = system_message_font();
  impl_->any_family = first_family(impl_->fonts.get());
  // message_font and any_family are set first because family_for reads them. The families chosen
  // for the default font and the default monospace font are ranked ahead of all others in the
  // fallback.
  impl_->fallback = make_fallback(impl_->factory.get(), impl_->fonts.get(),
                                  {family_for(Font{}), family_for(Font{"", FontWeight::Normal, true})});
  install_system_font_loader();
}

DirectWriteText::~DirectWriteText() = default;

bool DirectWriteText::ok() const { return impl_->factory && impl_->fonts; }
IDWriteFactory* DirectWriteText::factory() const { return impl_->factory.get(); }

std::string DirectWriteText::family_for(const Font& font) {
  auto key = std::make_pair(font.family, font.monospace);
  auto it = impl_->families.find(key);
  // A cached choice avoids repeating the installed-family lookups in choose_family.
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
  auto key = std::make_tuple(family, font.weight, font.stretch, font.style, size, line_height);
  auto it = impl_->formats.find(key);
  if (it != impl_->formats.end()) return it->second.get();
  ComPtr<IDWriteTextFormat> format;
  std::wstring wfamily = widen(family);
  // Weight is clamped to 1 to 999 and stretch to 1 to 9, and a size of zero or less becomes 1.
  HRESULT hr = impl_->factory->CreateTextFormat(
      wfamily.c_str(), nullptr, static_cast<DWRITE_FONT_WEIGHT>(std::clamp(int(font.weight), 1, 999)),
      direct_write_style(font.style), static_cast<DWRITE_FONT_STRETCH>(std::clamp(int(font.stretch), 1, 9)),
      size > 0 ? size : 1, L"en-us",
      format.put());
  // A failed format is not cached, so it is tried again on the next call.
  if (FAILED(hr)) return nullptr;
  // DirectWrite wrapping is turned off because break_lines does the line breaking and measures
  // runs one by one.
  format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  // Fallback can be set only through IDWriteTextFormat1; without it the format keeps DirectWrite's
  // default fallback.
  if (impl_->fallback)
    if (auto format1 = format.as<IDWriteTextFormat1>()) format1->SetFontFallback(impl_->fallback.get());
  if (line_height > 0)
    format->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, line_height, line_height * 0.8f);
  IDWriteTextFormat* raw = format.get();
  impl_->formats.emplace(std::move(key), std::move(format));
  return raw;
}

float DirectWriteText::advance(std::string_view run, const Font& font, float size) {
  if (run.empty()) return 0;
  std::string key;
  key.reserve(run.size() + font.family.size() + 24);
  append_font_key(key, font);
  // The NUL ends the size, so the run text cannot merge into it and collide with a different size.
  key.append(std::to_string(size)).push_back('\0');
  key.append(run);
  if (auto it = impl_->advances.find(key); it != impl_->advances.end()) return it->second;

  float width = 0;
  // A line height of 0 gives a format with default spacing for measuring.
  if (IDWriteTextFormat* f = format(font, size, 0)) {
    std::wstring w = widen(run);
    ComPtr<IDWriteTextLayout> layout;
    // The very large box keeps the single-line layout unconstrained. The width includes trailing
    // whitespace, so "a " measures wider than "a".
    if (SUCCEEDED(impl_->factory->CreateTextLayout(w.data(), UINT32(w.size()), f, 1e6f, 1e6f,
                                                   layout.put()))) {
      DWRITE_TEXT_METRICS m{};
      if (SUCCEEDED(layout->GetMetrics(&m))) width = m.widthIncludingTrailingWhitespace;
    }
  }
  // Bounded: the view's texts repeat frame after frame, edits make a few new ones.
  if (impl_->advances.size() > 50000) impl_->advances.clear();
  // A run whose measurement failed is cached with width 0.
  impl_->advances.emplace(std::move(key), width);
  return width;
}

TextLayout DirectWriteText::layout(const TextRequest& r) {
  Font font = r.font;
  float size = r.size;
  // break_lines calls advance once per run it needs to measure, with the request's font and size.
  return break_lines(r.text, r.line_height, r.max_width, r.wrapping,
                     [&](std::string_view run) { return advance(run, font, size); });
}

}  // namespace ui::win
