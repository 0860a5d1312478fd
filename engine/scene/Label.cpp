#include "engine/scene/Label.h"

#include <algorithm>  // Required for: std::max, std::min
#include <cmath>      // Required for: std::lround
#include <cstdio>     // Required for: snprintf
#include <utility>
#include <vector>

#include <SDL.h>  // Required for: SDL_CreateRGBSurfaceWithFormat (the reduced text)

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/Texture.h"
#include "engine/render/TrueTypeFont.h"
#include "engine/scene/SpriteFrame.h"

namespace qe {
namespace {

// TTF text is rendered at two pixels per design unit (the density of a
// 640-pixel-wide frame), but never with glyphs taller than this.
constexpr float kMaxTtfPixelSize = 128.0f;
// TTF glyphs follow the label's own scale down to this, and are rendered
// again when that scale moves further than this factor from it.
constexpr float kSmallestTtfScale = 1.0f / 64.0f;
constexpr float kTtfRescale = 1.5f;

std::uint8_t mul(std::uint8_t a, std::uint8_t b) {
  return static_cast<std::uint8_t>((a * b + 127) / 255);
}

std::string codePointName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

// The glyphs' texels composed (source over) at one texel per texel into a
// w x h canvas of premultiplied RGBA; (left, top) of the content space is the
// canvas's top-left corner, f texels make a design unit.
template <typename GlyphList>
std::vector<float> composeGlyphs(const BitmapFont& font, const GlyphList& glyphs, float left,
                                 float top, float f, int w, int h) {
  std::vector<float> canvas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0.0f);
  for (const auto& g : glyphs) {
    const Texture* page = font.page(g.page);
    const SDL_Surface* s = page ? page->surface() : nullptr;
    if (!s) continue;
    const int dx = static_cast<int>(std::lround((g.local.getMinX() - left) * f));
    const int dy = static_cast<int>(std::lround((top - g.local.getMaxY()) * f));
    for (int j = 0; j < g.srcH; ++j) {
      const int sy = g.srcY + j, ty = dy + j;
      if (sy < 0 || sy >= s->h || ty < 0 || ty >= h) continue;
      const auto* row = static_cast<const std::uint8_t*>(s->pixels) + sy * s->pitch;
      for (int i = 0; i < g.srcW; ++i) {
        const int sx = g.srcX + i, tx = dx + i;
        if (sx < 0 || sx >= s->w || tx < 0 || tx >= w) continue;
        const std::uint8_t* p = row + sx * 4;
        const float a = static_cast<float>(p[3]) / 255.0f;
        float* d = &canvas[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) +
                            static_cast<std::size_t>(tx)) *
                           4];
        for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(p[k]) * a + d[k] * (1.0f - a);
        d[3] = 255.0f * a + d[3] * (1.0f - a);
      }
    }
  }
  return canvas;
}

// Reduces a w x h premultiplied canvas to outW x outH (each at most the
// canvas's) with an area filter: every output pixel is the mean of the texels
// under it, parts of texels weighted by the part covered. Straight RGBA32.
SurfaceOwner reduceTexels(const std::vector<float>& canvas, int w, int h, int outW, int outH) {
  // The weights of the source cells [0, n) under each of m output cells.
  auto footprints = [](int n, int m) {
    std::vector<std::vector<std::pair<int, float>>> cells(static_cast<std::size_t>(m));
    const float step = static_cast<float>(n) / static_cast<float>(m);
    for (int o = 0; o < m; ++o) {
      const float a = static_cast<float>(o) * step, b = a + step;
      for (int k = static_cast<int>(a); k < n && static_cast<float>(k) < b; ++k) {
        const float part =
            std::min(b, static_cast<float>(k + 1)) - std::max(a, static_cast<float>(k));
        if (part > 0.0f) cells[static_cast<std::size_t>(o)].push_back({k, part / step});
      }
    }
    return cells;
  };
  const auto columns = footprints(w, outW), rows = footprints(h, outH);
  std::vector<float> across(static_cast<std::size_t>(outW) * static_cast<std::size_t>(h) * 4, 0.0f);
  for (int y = 0; y < h; ++y)
    for (int o = 0; o < outW; ++o)
      for (const auto& [k, weight] : columns[static_cast<std::size_t>(o)])
        for (int c = 0; c < 4; ++c)
          across[(static_cast<std::size_t>(y) * outW + o) * 4 + c] +=
              canvas[(static_cast<std::size_t>(y) * w + k) * 4 + c] * weight;
  SurfaceOwner out(SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) return out;
  for (int o = 0; o < outH; ++o) {
    auto* row = static_cast<std::uint8_t*>(out->pixels) + o * out->pitch;
    for (int x = 0; x < outW; ++x) {
      float px[4] = {0, 0, 0, 0};
      for (const auto& [k, weight] : rows[static_cast<std::size_t>(o)])
        for (int c = 0; c < 4; ++c)
          px[c] += across[(static_cast<std::size_t>(k) * outW + x) * 4 + c] * weight;
      const float a = px[3];
      auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
      };
      for (int c = 0; c < 3; ++c) row[x * 4 + c] = a > 0.0f ? byte(px[c] * 255.0f / a) : 0;
      row[x * 4 + 3] = byte(a);
    }
  }
  return out;
}

// TTF text already rendered, by everything the pixels depend on: markers
// and panels show the same few texts again and again, and a text rendered
// once is not rendered (nor converted) again. The textures are shared and
// never changed. The least recently used go first past a count or a size;
// a label still showing one keeps it.
class RenderedTextCache {
 public:
  static RenderedTextCache& get() {
    // Never destroyed: a texture outliving the renderers at exit would call into them.
    static auto* cache = new RenderedTextCache();
    return *cache;
  }

  Texture* find(const std::string& key) {
    for (Entry& e : _entries) {
      if (e.key == key) {
        e.lastUse = ++_clock;
        return e.texture.get();
      }
    }
    return nullptr;
  }

  void add(std::string key, Texture* texture) {
    _bytes += bytesOf(texture);
    _entries.push_back(Entry{std::move(key), RefPtr<Texture>(texture), ++_clock});
    while (_entries.size() > 1 && (_entries.size() > kMaxEntries || _bytes > kMaxBytes)) {
      auto oldest =
          std::min_element(_entries.begin(), _entries.end(),
                           [](const Entry& a, const Entry& b) { return a.lastUse < b.lastUse; });
      _bytes -= bytesOf(oldest->texture.get());
      *oldest = std::move(_entries.back());
      _entries.pop_back();
    }
  }

 private:
  static constexpr std::size_t kMaxEntries = 64;
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
  struct Entry {
    std::string key;
    RefPtr<Texture> texture;
    std::uint64_t lastUse = 0;
  };
  static std::size_t bytesOf(const Texture* t) {
    return static_cast<std::size_t>(t->getPixelsWide()) *
           static_cast<std::size_t>(t->getPixelsHigh()) * 4;
  }
  std::vector<Entry> _entries;
  std::size_t _bytes = 0;
  std::uint64_t _clock = 0;
};

}  // namespace

Label* Label::create() {
  return initialized(new Label(), [](Label* label) {
    if (!label->init()) return false;
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
  });
}

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth) {
  Label* label = create();
  label->_hAlignment = hAlignment;
  label->_maxLineWidth = static_cast<float>(maxLineWidth);
  label->_text = text;
  label->setBMFontFilePath(fontFile);
  return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
  Label* label = create();
  label->_text = text;
  label->_dimensions = dimensions;
  label->_hAlignment = hAlignment;
  label->_vAlignment = vAlignment;
  label->setTTF(fontFile, fontSize);
  return label;
}

Label::~Label() = default;

bool Label::setBMFontFilePath(const std::string& fontFile) {
  _bitmapFont = BitmapFont::load(fontFile);
  _ttfFile.clear();
  _ttfTexture = nullptr;
  _layout();
  return _bitmapFont != nullptr;
}

void Label::setTTF(const std::string& fontFile, float fontSize) {
  _bitmapFont = nullptr;
  _glyphs.clear();
  _ttfFile = fontFile;
  _fontSize = fontSize;
  _layout();
}

void Label::setString(const std::string& text) {
  if (text == _text) return;
  _text = text;
  _layout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
  _hAlignment = h;
  _vAlignment = v;
  _layout();
}

void Label::setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
void Label::setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlignment, v); }

void Label::setDimensions(float width, float height) {
  _dimensions = Size(width, height);
  _layout();
}

void Label::setMaxLineWidth(float width) {
  _maxLineWidth = width;
  _layout();
}

void Label::enableOutline(const Color4B& color, int outlineSize) {
  _outlineColor = color;
  _outlineSize = std::max(0, outlineSize);
  _layout();
}

void Label::disableEffect() { enableOutline(_outlineColor, 0); }

void Label::setTextColor(const Color4B& color) {
  if (color == _textColor) return;
  _textColor = color;
  if (!_ttfFile.empty()) _layout();  // TTF colour is part of the rendered pixels
}

float Label::getLineHeight() const {
  if (_bitmapFont) return static_cast<float>(_bitmapFont->data().lineHeight) / contentScaleFactor();
  return _fontSize;
}

void Label::_layout() {
  if (_bitmapFont)
    _layoutBitmap();
  else if (!_ttfFile.empty())
    _layoutTTF();
  else
    setContentSize(_dimensions);
}

float Label::_alignX(float lineWidth, float boxWidth) const {
  switch (_hAlignment) {
    case TextHAlignment::CENTER: return (boxWidth - lineWidth) * 0.5f;
    case TextHAlignment::RIGHT: return boxWidth - lineWidth;
    default: return 0.0f;
  }
}

void Label::_layoutBitmap() {
  _glyphs.clear();
  _minified = nullptr;
  const BMFontData& font = _bitmapFont->data();
  const float f = contentScaleFactor();
  const std::u32string text = decodeUtf8(_text);

  auto advance = [&](char32_t prev, char32_t c) -> float {
    const BMGlyph* g = font.glyph(c);
    if (!g) return 0.0f;
    return static_cast<float>(g->xadvance) +
           static_cast<float>(prev ? font.kerningBetween(prev, c) : 0);
  };

  // Break into lines at newlines, and at spaces when a maximum width is set.
  std::vector<std::u32string> lines(1);
  const float maxWidthPx = _maxLineWidth > 0 ? _maxLineWidth * f : 0.0f;
  float pen = 0;
  std::size_t lastSpace = std::u32string::npos;
  for (char32_t c : text) {
    if (c == U'\n') {
      lines.emplace_back();
      pen = 0;
      lastSpace = std::u32string::npos;
      continue;
    }
    std::u32string& line = lines.back();
    pen += advance(line.empty() ? 0 : line.back(), c);
    line.push_back(c);
    if (c == U' ') lastSpace = line.size() - 1;
    if (maxWidthPx > 0 && pen > maxWidthPx && lastSpace != std::u32string::npos && c != U' ') {
      std::u32string rest = line.substr(lastSpace + 1);
      line.erase(lastSpace);
      lines.push_back(rest);
      pen = 0;
      for (std::size_t k = 0; k < rest.size(); ++k) pen += advance(k ? rest[k - 1] : 0, rest[k]);
      lastSpace = std::u32string::npos;
    }
  }

  std::vector<float> widths;
  float textWidth = 0;
  for (const auto& line : lines) {
    float w = 0;
    for (std::size_t k = 0; k < line.size(); ++k) w += advance(k ? line[k - 1] : 0, line[k]);
    widths.push_back(w / f);
    textWidth = std::max(textWidth, w / f);
  }
  const float lineHeight = static_cast<float>(font.lineHeight) / f;
  const float textHeight = lineHeight * static_cast<float>(lines.size());
  const Size box(_dimensions.width > 0 ? _dimensions.width : textWidth,
                 _dimensions.height > 0 ? _dimensions.height : textHeight);
  float top = box.height;
  if (_vAlignment == TextVAlignment::CENTER)
    top -= (box.height - textHeight) * 0.5f;
  else if (_vAlignment == TextVAlignment::BOTTOM)
    top -= box.height - textHeight;

  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::u32string& line = lines[i];
    float x0 = _alignX(widths[i], box.width);
    float lineTop = top - lineHeight * static_cast<float>(i);
    float penPx = 0;
    for (std::size_t k = 0; k < line.size(); ++k) {
      char32_t c = line[k];
      const BMGlyph* g = font.glyph(c);
      if (!g) {
        logOnce(LogLevel::Warn,
                "FONT: " + _bitmapFont->fileName() + " has no glyph for " + codePointName(c));
        continue;
      }
      if (k > 0) penPx += static_cast<float>(font.kerningBetween(line[k - 1], c));
      Texture* page = _bitmapFont->page(g->page);
      if (page && g->width > 0 && g->height > 0) {
        const float tw = static_cast<float>(page->getPixelsWide()),
                    th = static_cast<float>(page->getPixelsHigh());
        Glyph glyph;
        glyph.page = g->page;
        float gx = x0 + (penPx + static_cast<float>(g->xoffset)) / f;
        float gTop = lineTop - static_cast<float>(g->yoffset) / f;
        glyph.local = Rect(gx, gTop - static_cast<float>(g->height) / f,
                           static_cast<float>(g->width) / f, static_cast<float>(g->height) / f);
        glyph.uv =
            QuadTexCoords::upright(static_cast<float>(g->x) / tw, static_cast<float>(g->y) / th,
                                   (static_cast<float>(g->x) + static_cast<float>(g->width)) / tw,
                                   (static_cast<float>(g->y) + static_cast<float>(g->height)) / th);
        glyph.srcX = g->x;
        glyph.srcY = g->y;
        glyph.srcW = g->width;
        glyph.srcH = g->height;
        _glyphs.push_back(glyph);
      }
      penPx += static_cast<float>(g->xadvance);
    }
  }
  setContentSize(box);
}

float Label::_ownScale() const {
  const float scale = std::max(std::fabs(getScaleX()), std::fabs(getScaleY()));
  return std::clamp(scale, kSmallestTtfScale, 1.0f);
}

void Label::_layoutTTF() {
  // The glyphs are rendered at the size the label is shown at (never above
  // the font size at full density): a big font shown small costs a small
  // texture, and a small frame gets glyphs drawn for its pixels instead of
  // larger ones sampled down. Until it is drawn, its own scale tells.
  const float f = contentScaleFactor();
  _ttfScale = _drawnScale > 0 ? _drawnScale : _ownScale();
  const float wanted = _fontSize > 0 ? _fontSize / f * _ttfScale : 0.0f;
  const int pixelSize =
      static_cast<int>(std::lround(std::min(std::max(wanted, 1.0f), kMaxTtfPixelSize)));
  const float pxPerUnit = _fontSize > 0 ? static_cast<float>(pixelSize) / _fontSize : 1.0f;
  const Uint32 wrap =
      _dimensions.width > 0 ? static_cast<Uint32>(_dimensions.width * pxPerUnit) : 0;
  const int outline = static_cast<int>(std::lround(static_cast<float>(_outlineSize) * pxPerUnit));
  const int align = _hAlignment == TextHAlignment::CENTER  ? TTF_WRAPPED_ALIGN_CENTER
                    : _hAlignment == TextHAlignment::RIGHT ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT;
  // Everything the rendered pixels depend on: the font file found (a file of
  // the same name elsewhere on the search paths is another font), size,
  // wrapping, alignment, colours and stroke, and the text.
  std::string key;
  if (!_text.empty()) {
    const std::string found = FileUtils::getInstance()->fullPathForFilename(_ttfFile);
    const Color4B stroke = outline > 0 ? _outlineColor : Color4B(0, 0, 0, 0);
    const int numbers[] = {pixelSize,    static_cast<int>(wrap), outline,  align,    _textColor.r,
                           _textColor.g, _textColor.b,           stroke.r, stroke.g, stroke.b,
                           stroke.a};
    key.reserve(found.size() + _ttfFile.size() + _text.size() + sizeof numbers + 2);
    key.append(found.empty() ? _ttfFile : found).push_back('\0');
    key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
    key.append(_text);
  }
  RenderedTextCache& rendered = RenderedTextCache::get();
  Texture* texture = key.empty() ? nullptr : rendered.find(key);
  // An empty text needs no font (SDL2_ttf is loaded with the first one opened).
  TTF_Font* font = texture || _text.empty() ? nullptr : openTrueTypeFont(_ttfFile, pixelSize);

  SurfaceOwner surface;
  if (font) {
    const TrueTypeApi& ttf = trueType();
    ttf.TTF_SetFontWrappedAlign(font, align);
    const SDL_Color fill{_textColor.r, _textColor.g, _textColor.b, 255};
    surface.reset(ttf.TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), fill, wrap));
    if (surface && outline > 0) {
      ttf.TTF_SetFontOutline(font, outline);
      const SDL_Color stroke{_outlineColor.r, _outlineColor.g, _outlineColor.b, _outlineColor.a};
      SurfaceOwner stroked(ttf.TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), stroke, wrap));
      ttf.TTF_SetFontOutline(font, 0);
      if (stroked) {
        SDL_Rect at{outline, outline, surface->w, surface->h};
        SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(surface.get(), nullptr, stroked.get(), &at);
        surface = std::move(stroked);
      }
    }
    if (!surface)
      logOnce(LogLevel::Warn, std::string("FONT: cannot render text: ") + TTF_GetError());
  }

  if (surface) {
    texture = Texture::createWithSurface(std::move(surface), "label:" + _ttfFile);
    if (texture) rendered.add(std::move(key), texture);
  }
  _ttfTexture = texture;
  Size textSize;
  if (texture) {
    textSize = Size(static_cast<float>(texture->getPixelsWide()) / pxPerUnit,
                    static_cast<float>(texture->getPixelsHigh()) / pxPerUnit);
  }
  const Size box(_dimensions.width > 0 ? _dimensions.width : textSize.width,
                 _dimensions.height > 0 ? _dimensions.height : textSize.height);
  float y = 0;
  if (_vAlignment == TextVAlignment::TOP)
    y = box.height - textSize.height;
  else if (_vAlignment == TextVAlignment::CENTER)
    y = (box.height - textSize.height) * 0.5f;
  _ttfLocal = Rect(_alignX(textSize.width, box.width), y, textSize.width, textSize.height);
  setContentSize(box);
}

void Label::draw(RenderContext& context, const AffineTransform& worldTransform) {
  const Color3B& c = getDisplayedColor();
  const std::uint8_t opacity = mul(getDisplayedOpacity(), _textColor.a);
  if (_bitmapFont) {
    const Color4B tint(mul(c.r, _textColor.r), mul(c.g, _textColor.g), mul(c.b, _textColor.b),
                       opacity);
    // Screen pixels per texel along the text's two axes.
    const AffineTransform toScreen = AffineTransform::concat(worldTransform, context.projection());
    const float f = contentScaleFactor();
    const Vec2 across = toScreen.applyVector(Vec2(1.0f / f, 0.0f));
    const Vec2 down = toScreen.applyVector(Vec2(0.0f, 1.0f / f));
    const float sx = std::hypot(across.x, across.y), sy = std::hypot(down.x, down.y);
    if (std::min(sx, sy) * static_cast<float>(_bitmapFont->pixelSize()) < 1.0f && sx > 0 &&
        sy > 0) {
      _drawMinified(context, worldTransform, sx, sy, tint);
      return;
    }
    _drawGlyphs(context, worldTransform, tint);
  } else if (!_ttfFile.empty()) {
    // Shown well away from the size the glyphs were rendered for (scaled, or
    // in a frame of another size): render them again.
    const AffineTransform toScreen = AffineTransform::concat(worldTransform, context.projection());
    const Vec2 across = toScreen.applyVector(Vec2(1.0f, 0.0f));
    const Vec2 down = toScreen.applyVector(Vec2(0.0f, 1.0f));
    const float shown = std::clamp(
        std::max(std::hypot(across.x, across.y), std::hypot(down.x, down.y)) * contentScaleFactor(),
        kSmallestTtfScale, 1.0f);
    if (shown > _ttfScale * kTtfRescale || shown * kTtfRescale < _ttfScale) {
      _drawnScale = shown;
      _layout();
    }
    if (!_ttfTexture) return;
    context.drawQuad(_ttfTexture.get(), worldTransform, _ttfLocal,
                     QuadTexCoords::upright(0, 0, 1, 1), Color4B(c, opacity));
  }
}

void Label::_drawGlyphs(RenderContext& context, const AffineTransform& worldTransform,
                        const Color4B& tint) {
  for (const Glyph& g : _glyphs)
    context.drawQuad(_bitmapFont->page(g.page), worldTransform, g.local, g.uv, tint);
}

void Label::_drawMinified(RenderContext& context, const AffineTransform& worldTransform, float sx,
                          float sy, const Color4B& tint) {
  if (_glyphs.empty()) return;
  // Larger text than any screen shows whole is left to the glyphs themselves.
  constexpr long kMaxTexels = 1L << 22;
  const long keyX = std::lround(sx * 64.0f), keyY = std::lround(sy * 64.0f);
  if (!_minified || keyX != _minifiedScaleX || keyY != _minifiedScaleY) {
    _minified = nullptr;
    _minifiedScaleX = keyX;
    _minifiedScaleY = keyY;
    const float f = contentScaleFactor();
    float left = _glyphs[0].local.getMinX(), right = _glyphs[0].local.getMaxX();
    float bottom = _glyphs[0].local.getMinY(), top = _glyphs[0].local.getMaxY();
    for (const Glyph& g : _glyphs) {
      left = std::min(left, g.local.getMinX());
      right = std::max(right, g.local.getMaxX());
      bottom = std::min(bottom, g.local.getMinY());
      top = std::max(top, g.local.getMaxY());
    }
    const long wide = std::lround((right - left) * f), high = std::lround((top - bottom) * f);
    if (wide > 0 && high > 0 && wide * high <= kMaxTexels) {
      const int w = static_cast<int>(wide), h = static_cast<int>(high);
      // The shown size, never more texels than the text has.
      const int outW = std::clamp(static_cast<int>(static_cast<float>(w) * sx), 1, w);
      const int outH = std::clamp(static_cast<int>(static_cast<float>(h) * sy), 1, h);
      SurfaceOwner reduced =
          reduceTexels(composeGlyphs(*_bitmapFont, _glyphs, left, top, f, w, h), w, h, outW, outH);
      if (reduced) {
        _minified = Texture::createWithSurface(std::move(reduced), "label:" + _text);
        // About one texel a pixel, at any offset: sampled linearly, no pixel repeats or drops out.
        if (_minified) _minified->setAntiAliasTexParameters();
      }
      _minifiedLocal = Rect(left, top - static_cast<float>(h) / f, static_cast<float>(w) / f,
                            static_cast<float>(h) / f);
    }
  }
  if (_minified) {
    context.drawQuad(_minified.get(), worldTransform, _minifiedLocal,
                     QuadTexCoords::upright(0, 0, 1, 1), tint);
  } else {
    _drawGlyphs(context, worldTransform, tint);
  }
}

}  // namespace qe
