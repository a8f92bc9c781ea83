/*
 * Draws a DisplayList into a window with Direct2D, turning each command into calls on a render
 * target. Painter forwards to Impl, which creates the window's render target and one shared solid
 * brush on the first paint. run then visits the commands in order, keeping a stack of opacities
 * and a count of pushed clips for that frame. Text lines and images become device bitmaps cached
 * across frames, each stamped with the frame that last drew it. paint evicts long-unused entries
 * once a cache grows large, and drops every device resource when Direct2D asks for the target to
 * be recreated.
 */
#include "ui/win/painter.h"

#include <windows.h>
#include <d2d1.h>
#include <dwrite.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "com_ptr.h"
#include "ui/widget.h"
#include "ui/win/direct_write.h"
#include "wide.h"

namespace ui::win {

namespace {

// Direct2D rectangles hold the right and bottom edges rather than a width and height.
D2D1_RECT_F rect_f(const Rect& r) { return {r.x, r.y, r.right(), r.bottom()}; }
D2D1_POINT_2F point_f(Point p) { return {p.x, p.y}; }

}  // namespace

struct Painter::Impl {
  HWND hwnd;
  // Shared with the window; it supplies the DirectWrite factory, the text formats and the layouts
  // used for text commands.
  DirectWriteText& text;
  ComPtr<ID2D1Factory> factory;
  ComPtr<ID2D1HwndRenderTarget> target;
  ComPtr<ID2D1SolidColorBrush> brush;
  struct CachedBitmap {
    ComPtr<ID2D1Bitmap> bitmap;
    // Number of the last frame that drew this image; paint compares it with the counter to evict
    // stale entries.
    std::uint64_t frame;
  };
  // Keyed by the image handle's id, so a handle drawn many times is uploaded once per device.
  std::unordered_map<std::uint64_t, CachedBitmap> bitmaps;
  // Incremented once per paint, before drawing, so every entry touched in a frame carries that
  // frame's number.
  std::uint64_t frame = 0;
  // Stack of effective opacities; the bottom 1 is never popped, and run resets the stack to it at
  // every frame.
  std::vector<float> opacity{1.f};

  // If creating the factory fails, the pointer stays empty: ok() then reports false and
  // ensure_target refuses to draw.
  Impl(HWND h, DirectWriteText& t) : hwnd(h), text(t) {
    D2D1_FACTORY_OPTIONS options{};
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), &options,
                      reinterpret_cast<void**>(factory.put()));
  }

  // Creates the render target and brush only when none exist, so after discard the next paint
  // rebuilds them at the current client size and dpi.
  bool ensure_target(unsigned dpi) {
    if (target) return true;
    if (!factory) return false;
    RECT rc{};
    GetClientRect(hwnd, &rc);
    D2D1_RENDER_TARGET_PROPERTIES props{};
    props.type = D2D1_RENDER_TARGET_TYPE_DEFAULT;
    props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    props.dpiX = props.dpiY = float(dpi);
    D2D1_HWND_RENDER_TARGET_PROPERTIES hprops{};
    hprops.hwnd = hwnd;
    // A zero-sized client area, such as a minimised window, still gets a 1 by 1 pixel target.
    hprops.pixelSize = {UINT32(std::max<LONG>(1, rc.right - rc.left)),
                        UINT32(std::max<LONG>(1, rc.bottom - rc.top))};
    hprops.presentOptions = D2D1_PRESENT_OPTIONS_NONE;
    if (FAILED(factory->CreateHwndRenderTarget(&props, &hprops, target.put()))) return false;
    D2D1_COLOR_F black{0, 0, 0, 1};
    // Nothing can draw without the brush, so the target is dropped as well and the next call
    // retries both.
    if (FAILED(target->CreateSolidColorBrush(&black, nullptr, brush.put()))) {
      target.reset();
      return false;
    }
    return true;
  }

  // Cached bitmaps were made on the old target's device, so they go with it; the factory survives,
  // and ensure_target builds everything again on the next paint.
  void discard() {
    bitmaps.clear();
    lines.clear();
    brush.reset();
    target.reset();
  }

  // One brush serves every solid fill and stroke: each call recolours it and folds in the top
  // opacity, e.g. a colour alpha of 0.5 under an opacity of 0.4 gives 0.2.
  ID2D1SolidColorBrush* paint_with(Color c) {
    brush->SetColor(D2D1_COLOR_F{c.r, c.g, c.b, c.a * opacity.back()});
    return brush.get();
  }

  void rounded(const Rect& r, float radius, Color fill) {
    // The radius cannot exceed half the shorter side: a 100 by 20 rectangle asked for radius 15
    // gets 10, and a radius of zero or less draws square corners.
    float rad = std::clamp(radius, 0.f, std::min(r.width, r.height) / 2);
    if (rad > 0) {
      D2D1_ROUNDED_RECT rr{rect_f(r), rad, rad};
      target->FillRoundedRectangle(&rr, paint_with(fill));
    } else {
      D2D1_RECT_F rf = rect_f(r);
      target->FillRectangle(&rf, paint_with(fill));
    }
  }

  // A soft shadow from nested rounded rectangles, each adding a little alpha toward the centre.
  void shadow(const draw::Quad& q) {
    const Shadow& s = q.shadow;
    if (s.color.a <= 0) return;
    Rect base = q.bounds.translate(s.offset);
    // A blur this small gives one hard-edged copy of the shape at the offset.
    if (s.blur <= 0.5f) {
      rounded(base, q.border.radius, s.color);
      return;
    }
    // Example: blur 8 gives 4 layers, each with a quarter of the shadow's alpha, grown by 4, 2, 0
    // and -2. The middle is covered by all four layers and is darkest, while the outer ring gets
    // only one.
    int steps = std::clamp(int(std::lround(s.blur / 2)), 2, 8);
    Color layer = s.color.with_alpha(s.color.a / float(steps));
    for (int i = 0; i < steps; ++i) {
      float grow = s.blur / 2 * (1 - 2 * float(i) / float(steps));
      Rect r{base.x - grow, base.y - grow, base.width + 2 * grow, base.height + 2 * grow};
      // A shrink larger than half the shape leaves nothing to draw, so that layer is skipped.
      if (r.width <= 0 || r.height <= 0) continue;
      // The radius grows with the layer so the layers stay concentric; rounded clamps a radius
      // that falls below zero.
      rounded(r, q.border.radius + grow, layer);
    }
  }

  // Shadow first, then background, then border, so each one paints over the one before.
  void quad(const draw::Quad& q) {
    shadow(q);
    if (q.background && q.background->a > 0) rounded(q.bounds, q.border.radius, *q.background);
    const Border& b = q.border;
    if (b.width > 0 && b.color.a > 0) {
      // The stroke is centred on its geometry: inset it so it stays inside the bounds.
      float h = b.width / 2;
      // Example: bounds at 0,0 of 100 by 40 with a border 2 wide give a stroke path at 1,1 of 98
      // by 38, whose outer edge lies exactly on the bounds.
      Rect r{q.bounds.x + h, q.bounds.y + h, std::max(0.f, q.bounds.width - b.width),
             std::max(0.f, q.bounds.height - b.width)};
      // The path radius is reduced by half the stroke width so that the stroke's outer edge keeps
      // the border radius.
      float rad = std::clamp(b.radius - h, 0.f, std::min(r.width, r.height) / 2);
      D2D1_ROUNDED_RECT rr{rect_f(r), rad, rad};
      target->DrawRoundedRectangle(&rr, paint_with(b.color), b.width, nullptr);
    }
  }

  // Rasterised text lines, drawn again as bitmaps: rasterising glyphs is the dearest part of a
  // frame (Wine's Direct2D does it anew on every draw), and most lines repeat frame to frame.
  struct CachedLine {
    ComPtr<ID2D1Bitmap> bitmap;
    // Bitmap size in DIPs, including the margin on every side.
    D2D1_SIZE_F size;
    // Last frame that drew this line, used for eviction as with images.
    std::uint64_t frame;
  };
  static constexpr float kLineMargin = 2;  // room for glyphs overhanging the line box
  // Keyed by font, size, line height, colour, scale and the line's text.
  std::unordered_map<std::string, CachedLine> lines;
  // Device pixels per DIP, set by paint to dpi / 96. It is part of the line key because a bitmap
  // is rasterised for one scale.
  float scale = 1;

  // Returns the cached bitmap for this line and passes its size back through size, rasterising and
  // caching it on a miss. Returns null and caches nothing when any Direct2D or DirectWrite call
  // fails.
  ID2D1Bitmap* line_bitmap(const draw::Text& t, std::string_view content, float width,
                           IDWriteTextFormat* format, D2D1_SIZE_F& size) {
    std::string key;
    key.reserve(content.size() + t.font.family.size() + 56);
    append_font_key(key, t.font);
    char numbers[64];
    // The ink's own alpha is part of the key but the opacity stack is not: opacity is applied when
    // the bitmap is drawn, so one bitmap serves every opacity.
    std::snprintf(numbers, sizeof numbers, "%g/%g/%06X/%ld/%g", double(t.size),
                  double(t.line_height), unsigned(to_hex(t.color)), std::lround(t.color.a * 255),
                  double(scale));
    // The NUL keeps the numbers apart from the text: without it, scale 1 with text "5a" and scale
    // 15 with text "a" would give the same key.
    key.append(numbers).push_back('\0');
    key.append(content);
    // A hit marks the line as used in this frame.
    if (auto it = lines.find(key); it != lines.end()) {
      it->second.frame = frame;
      size = it->second.size;
      return it->second.bitmap.get();
    }
    std::wstring w = widen(content);
    ComPtr<IDWriteTextLayout> layout;
    // A layout width of 1e6 keeps DirectWrite from wrapping the line again, since the measurer has
    // already broken it.
    if (FAILED(text.factory()->CreateTextLayout(w.data(), UINT32(w.size()), format, 1e6f,
                                                t.line_height, layout.put())))
      return nullptr;
    D2D1_SIZE_F desired{std::ceil(width) + 2 * kLineMargin,
                        std::ceil(t.line_height) + 2 * kLineMargin};
    ComPtr<ID2D1BitmapRenderTarget> rt;
    // The compatible target shares the window target's device and dpi, so its bitmap can be drawn
    // onto the window target directly.
    if (FAILED(target->CreateCompatibleRenderTarget(&desired, nullptr, nullptr,
                                                    D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS_NONE,
                                                    rt.put())))
      return nullptr;
    // The bitmap is transparent: sub-pixel (ClearType) rendering needs an opaque one.
    rt->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    ComPtr<ID2D1SolidColorBrush> ink;
    D2D1_COLOR_F c{t.color.r, t.color.g, t.color.b, t.color.a};
    if (FAILED(rt->CreateSolidColorBrush(&c, nullptr, ink.put()))) return nullptr;
    rt->BeginDraw();
    D2D1_COLOR_F clear{0, 0, 0, 0};
    // Cleared to transparent so that only the glyphs cover what lies under the line.
    rt->Clear(&clear);
    rt->DrawTextLayout(D2D1_POINT_2F{kLineMargin, kLineMargin}, layout.get(), ink.get(),
                       D2D1_DRAW_TEXT_OPTIONS_NONE);
    if (FAILED(rt->EndDraw(nullptr, nullptr))) return nullptr;
    CachedLine cached;
    if (FAILED(rt->GetBitmap(cached.bitmap.put()))) return nullptr;
    cached.size = desired;
    cached.frame = frame;
    size = desired;
    // The key moves into the map; the returned pointer stays valid while the entry lives, because
    // unordered_map keeps its elements in place.
    return lines.emplace(std::move(key), std::move(cached)).first->second.bitmap.get();
  }

  // Whole physical pixels, so a cached line is copied one to one and stays sharp.
  float snap(float v) const { return std::round(v * scale) / scale; }

  // Uses the layout carried by the command when there is one; otherwise it measures the text now,
  // using the bounds' width and the wrapping mode.
  void draw_text(const draw::Text& t) {
    std::shared_ptr<const TextLayout> layout = t.layout;
    if (!layout) {
      layout = std::make_shared<TextLayout>(text.layout(
          {t.content, t.font, t.size, t.line_height, t.bounds.width, t.wrapping}));
    }
    // Without a text format no line can be rasterised, so the whole command is dropped.
    IDWriteTextFormat* format = text.format(t.font, t.size, t.line_height);
    if (!format) return;
    // Each line is drawn as the measurer broke it, so drawing matches the layout exactly.
    float y = t.bounds.y;
    for (const TextLine& line : layout->lines) {
      // Empty lines and ranges outside the content draw nothing, but they still move y down by a
      // line.
      if (line.end > line.start && line.end <= t.content.size()) {
        std::string_view content =
            std::string_view(t.content).substr(line.start, line.end - line.start);
        D2D1_SIZE_F size{};
        if (ID2D1Bitmap* bitmap = line_bitmap(t, content, line.width, format, size)) {
          // The bitmap starts kLineMargin before the glyph origin, so the margin is subtracted
          // here. snap then puts the edge on a whole physical pixel, e.g. at scale 1.5 a left edge
          // of 10.2 becomes 10.
          float x =
              snap(t.bounds.x + align_offset(t.align_x, t.bounds.width, line.width) - kLineMargin);
          float top = snap(y - kLineMargin);
          D2D1_RECT_F dest{x, top, x + size.width, top + size.height};
          // Nearest-neighbour sampling of a pixel-aligned bitmap copies it unchanged, and the top
          // opacity fades the whole line.
          target->DrawBitmap(bitmap, &dest, opacity.back(),
                             D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR, nullptr);
        }
      }
      // Lines are spaced by the layout's own line height, not by the bitmap height.
      y += layout->line_height;
    }
  }

  // Uploads each image once per device, then draws the chosen source rectangle stretched over the
  // bounds, with rounded corners when a radius is given.
  void image(const draw::Image& im) {
    if (!im.handle || im.handle.width() == 0 || im.handle.height() == 0) return;
    auto it = bitmaps.find(im.handle.id());
    if (it == bitmaps.end()) {
      // Premultiplied RGBA to the premultiplied BGRA Direct2D takes.
      const auto& px = im.handle.premultiplied();
      std::vector<std::uint8_t> bgra(px.size());
      // Only red and blue swap places; green and alpha stay where they are.
      for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        bgra[i] = px[i + 2];
        bgra[i + 1] = px[i + 1];
        bgra[i + 2] = px[i];
        bgra[i + 3] = px[i + 3];
      }
      // At 96 DPI one image pixel is one DIP, which the source rectangle and the brush matrix
      // below rely on.
      D2D1_BITMAP_PROPERTIES props{{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
                                   96.f, 96.f};
      CachedBitmap cached;
      if (FAILED(target->CreateBitmap(D2D1_SIZE_U{im.handle.width(), im.handle.height()},
                                      bgra.data(), im.handle.width() * 4, &props,
                                      cached.bitmap.put())))
        return;
      it = bitmaps.emplace(im.handle.id(), std::move(cached)).first;
    }
    it->second.frame = frame;
    // Without a source rectangle the whole image is drawn.
    Rect source = im.source.value_or(Rect{0, 0, float(im.handle.width()), float(im.handle.height())});
    if (source.width <= 0 || source.height <= 0 || im.bounds.width <= 0 || im.bounds.height <= 0) return;
    float radius = std::clamp(im.radius, 0.f, std::min(im.bounds.width, im.bounds.height) / 2);
    // If the brush cannot be made, the image is still drawn below, with square corners.
    if (radius > 0 && rounded_image(it->second.bitmap.get(), source, im.bounds, radius)) return;
    D2D1_RECT_F dest = rect_f(im.bounds);
    D2D1_RECT_F src = rect_f(source);
    target->DrawBitmap(it->second.bitmap.get(), &dest, opacity.back(),
                       D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, &src);
  }

  // Rounded corners: the rounded rectangle is filled with a bitmap brush that maps the source part
  // of the picture onto the destination (the bitmap is at 96 DPI, so its pixels are its DIPs).
  bool rounded_image(ID2D1Bitmap* bitmap, const Rect& source, const Rect& dest, float radius) {
    D2D1_BITMAP_BRUSH_PROPERTIES props{D2D1_EXTEND_MODE_CLAMP, D2D1_EXTEND_MODE_CLAMP,
                                       D2D1_BITMAP_INTERPOLATION_MODE_LINEAR};
    // Example: source 10,10 of 50 by 50 drawn onto dest 100,100 of 100 by 100 gives a scale of 2
    // and an offset of 80, so source x 10 lands at 80 + 20 = 100.
    float sx = dest.width / source.width, sy = dest.height / source.height;
    // Opacity goes into the brush itself, since FillRoundedRectangle takes no opacity argument.
    D2D1_BRUSH_PROPERTIES brush_props{opacity.back(),
                                      D2D1_MATRIX_3X2_F{sx, 0, 0, sy, dest.x - source.x * sx, dest.y - source.y * sy}};
    ComPtr<ID2D1BitmapBrush> fill;
    if (FAILED(target->CreateBitmapBrush(bitmap, &props, &brush_props, fill.put())) || !fill) return false;
    D2D1_ROUNDED_RECT rr{rect_f(dest), radius, radius};
    target->FillRoundedRectangle(&rr, fill.get());
    return true;
  }

  // Builds a fresh geometry from the factory for each command. Segments before the first MoveTo,
  // or after a Close, are ignored until the next MoveTo.
  void path(const draw::Path& p) {
    ComPtr<ID2D1PathGeometry> geometry;
    if (FAILED(factory->CreatePathGeometry(geometry.put()))) return;
    ComPtr<ID2D1GeometrySink> sink;
    if (FAILED(geometry->Open(sink.put()))) return;
    bool open = false;
    for (const auto& s : p.segments) {
      switch (s.kind) {
        case draw::PathSegment::Kind::MoveTo:
          // A new MoveTo ends the current figure open, so its last point is not joined to its
          // first.
          if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
          // Every figure begins filled, so a fill covers open figures too; only the stroke shows
          // whether a figure was closed.
          sink->BeginFigure(point_f(s.to), D2D1_FIGURE_BEGIN_FILLED);
          open = true;
          break;
        case draw::PathSegment::Kind::LineTo:
          if (open) sink->AddLine(point_f(s.to));
          break;
        case draw::PathSegment::Kind::QuadTo:
          if (open) {
            D2D1_QUADRATIC_BEZIER_SEGMENT q{point_f(s.control), point_f(s.to)};
            sink->AddQuadraticBezier(&q);
          }
          break;
        case draw::PathSegment::Kind::Close:
          if (open) sink->EndFigure(D2D1_FIGURE_END_CLOSED);
          open = false;
          break;
      }
    }
    if (open) sink->EndFigure(D2D1_FIGURE_END_OPEN);
    // A geometry that fails to close is not drawn at all.
    if (FAILED(sink->Close())) return;
    if (p.fill && p.fill->a > 0) target->FillGeometry(geometry.get(), paint_with(*p.fill), nullptr);
    if (p.stroke_width > 0 && p.stroke.a > 0)
      target->DrawGeometry(geometry.get(), paint_with(p.stroke), p.stroke_width, nullptr);
  }

  // Dispatches each command by its type. Clips that the list pushed and never popped are popped at
  // the end, so the frame ends with no clip left on the target.
  void run(const DisplayList& list) {
    int clips = 0;
    opacity.assign(1, 1.f);
    for (const auto& command : list.commands) {
      std::visit(
          [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, draw::Quad>) {
              quad(c);
            } else if constexpr (std::is_same_v<T, draw::Text>) {
              draw_text(c);
            } else if constexpr (std::is_same_v<T, draw::Image>) {
              image(c);
            } else if constexpr (std::is_same_v<T, draw::Line>) {
              target->DrawLine(point_f(c.from), point_f(c.to), paint_with(c.color), c.width,
                               nullptr);
            } else if constexpr (std::is_same_v<T, draw::Circle>) {
              D2D1_ELLIPSE e{point_f(c.center), c.radius, c.radius};
              if (c.fill && c.fill->a > 0) target->FillEllipse(&e, paint_with(*c.fill));
              if (c.stroke_width > 0 && c.stroke.a > 0)
                target->DrawEllipse(&e, paint_with(c.stroke), c.stroke_width, nullptr);
            } else if constexpr (std::is_same_v<T, draw::Path>) {
              path(c);
            } else if constexpr (std::is_same_v<T, draw::PushClip>) {
              D2D1_RECT_F r = rect_f(c.bounds);
              // Aliased clips cut on whole pixels, with no soft edges.
              target->PushAxisAlignedClip(&r, D2D1_ANTIALIAS_MODE_ALIASED);
              ++clips;
            } else if constexpr (std::is_same_v<T, draw::PopClip>) {
              // A pop with no matching push is ignored.
              if (clips > 0) {
                target->PopAxisAlignedClip();
                --clips;
              }
            } else if constexpr (std::is_same_v<T, draw::PushOpacity>) {
              // Opacity multiplies into every brush and bitmap drawn until its pop.
              opacity.push_back(opacity.back() * std::clamp(c.opacity, 0.f, 1.f));
            } else if constexpr (std::is_same_v<T, draw::PopOpacity>) {
              // Popping returns to the enclosing level, e.g. from 0.25 back to 0.5 after two
              // nested pushes of 0.5; the base 1 is never popped.
              if (opacity.size() > 1) opacity.pop_back();
            }
          },
          command);
    }
    while (clips-- > 0) target->PopAxisAlignedClip();
  }
};

Painter::Painter(void* hwnd, DirectWriteText& text)
    : impl_(std::make_unique<Impl>(static_cast<HWND>(hwnd), text)) {}
Painter::~Painter() = default;

// True when the factory exists; a missing target is created later by paint.
bool Painter::ok() const { return bool(impl_->factory); }

void Painter::discard_device() { impl_->discard(); }

void Painter::resize(int w, int h) {
  // Sizes below 1 become 1. Without a target nothing happens here, and ensure_target reads the
  // client size when it creates one.
  if (impl_->target) impl_->target->Resize(D2D1_SIZE_U{UINT32(std::max(1, w)), UINT32(std::max(1, h))});
}

bool Painter::paint(const DisplayList& list, Color clear, unsigned dpi) {
  if (!impl_->ensure_target(dpi)) return true;  // nothing can draw; do not spin repainting
  auto& t = *impl_->target.get();
  // The dpi is set on every frame, so a dpi change takes effect without recreating the target.
  t.SetDpi(float(dpi), float(dpi));
  impl_->scale = float(dpi) / 96.f;
  ++impl_->frame;
  t.BeginDraw();
  t.SetTransform(D2D1_MATRIX_3X2_F{1, 0, 0, 1, 0, 0});
  // The background is always opaque, whatever the alpha of the clear colour.
  D2D1_COLOR_F bg{clear.r, clear.g, clear.b, 1};
  t.Clear(&bg);
  impl_->run(list);
  HRESULT hr = t.EndDraw(nullptr, nullptr);
  // The device was lost: everything is discarded, and false tells the caller to paint again, which
  // rebuilds the target.
  if (hr == HRESULT(D2DERR_RECREATE_TARGET)) {
    impl_->discard();
    return false;
  }
  // Images not drawn for a while give their device memory back.
  auto stale = [&](const auto& e) { return e.second.frame + 60 < impl_->frame; };
  // Caches are swept only once they pass 256 images or 2048 lines, so smaller sets are never
  // trimmed.
  if (impl_->bitmaps.size() > 256) std::erase_if(impl_->bitmaps, stale);
  if (impl_->lines.size() > 2048) std::erase_if(impl_->lines, stale);
  return true;
}

}  // namespace ui::win
