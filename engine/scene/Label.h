// Label: a line or block of text. Two kinds: bitmap-font labels (BMFont files,
// any extension) drawn glyph by glyph from the font's page textures, and TTF
// labels rendered by SDL2_ttf into a texture, optionally with a stroke, at
// the size the text is shown on screen (a font of 120 scaled by 0.1 renders
// glyphs of 12; in a frame of half the density, of 6), again when that size
// moves far from it (its own scale, a parent's, the frame's). Labels showing
// the same text in the same font file, pixel size, colours, stroke, wrapping
// and alignment share one rendering (the last few dozen are kept, so a text
// shown again is not rendered again); a label never changes the pixels of a
// texture it shows. The content size follows the text (or the dimensions, when set), in design
// units; bitmap glyph pixels are divided by the content scale factor like
// images. Bitmap text shown with less than one screen pixel per pixel of the
// font's art is drawn from one texture of the whole text reduced to the
// shown size with an area filter, so thin strokes fade instead of vanishing
// (nearest sampling would skip them); at a pixel or more per art pixel the
// glyphs are sampled nearest, crisp. Anchor defaults to the middle. A missing font is logged once: a
// bitmap label then stays empty, a TTF label falls back to a system font.
// Depends on: Node, engine/base/FileUtils.h, engine/render (BitmapFont,
// TrueTypeFont, Texture, RenderContext). Engine thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/scene/Node.h"

namespace qe {

class BitmapFont;
class Texture;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  static Label* create();
  static Label* createWithBMFont(const std::string& fontFile, const std::string& text,
                                 TextHAlignment hAlignment = TextHAlignment::LEFT,
                                 int maxLineWidth = 0);
  // fontSize and dimensions in design units; zero dimensions fit the text.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                              const Size& dimensions = Size::ZERO,
                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                              TextVAlignment vAlignment = TextVAlignment::TOP);

  bool setBMFontFilePath(const std::string& fontFile);
  void setTTF(const std::string& fontFile, float fontSize);

  void setString(const std::string& text);
  const std::string& getString() const { return _text; }

  void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
  void setAlignment(TextHAlignment h, TextVAlignment v);
  void setHorizontalAlignment(TextHAlignment h);
  void setVerticalAlignment(TextVAlignment v);
  TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
  TextVAlignment getVerticalAlignment() const { return _vAlignment; }

  // The box the text is aligned in (design units); zero fits the text.
  void setDimensions(float width, float height);
  const Size& getDimensions() const { return _dimensions; }
  // Bitmap labels: lines wider than this (design units, 0 = no limit) wrap at spaces.
  void setMaxLineWidth(float width);

  // TTF: the stroke around the glyphs (outlineSize in design units; <= 0 removes it).
  void enableOutline(const Color4B& color, int outlineSize);
  void disableEffect();
  // The glyph colour, multiplied with the node colour and opacity when drawn.
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const { return _textColor; }

  // Design units between baselines.
  float getLineHeight() const;
  bool isBitmapFont() const { return _bitmapFont != nullptr; }

  void draw(RenderContext& context, const AffineTransform& worldTransform) override;
  // TTF: the texture the text is rendered into (nullptr without text), for tests and tools.
  const Texture* getTextTexture() const { return _ttfTexture.get(); }

 protected:
  Label() = default;
  ~Label() override;

  void _layout();
  void _layoutBitmap();
  void _layoutTTF();
  float _alignX(float lineWidth, float boxWidth) const;
  // The label's own scale as TTF rendering follows it (at most 1).
  float _ownScale() const;

  struct Glyph {
    int page = 0;
    Rect local;  // content space, design units
    QuadTexCoords uv;
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // the glyph's texels in its page
  };
  // Draws the glyphs from their pages.
  void _drawGlyphs(RenderContext& context, const AffineTransform& worldTransform,
                   const Color4B& tint);
  // Draws the bitmap text reduced to sx x sy screen pixels per texel (one of them below one).
  void _drawMinified(RenderContext& context, const AffineTransform& worldTransform, float sx,
                     float sy, const Color4B& tint);

  std::string _text;
  TextHAlignment _hAlignment = TextHAlignment::LEFT;
  TextVAlignment _vAlignment = TextVAlignment::TOP;
  Size _dimensions;
  float _maxLineWidth = 0;
  Color4B _textColor = Color4B::WHITE;

  const BitmapFont* _bitmapFont = nullptr;
  std::vector<Glyph> _glyphs;
  // The reduced text of _drawMinified, the rectangle it covers (content
  // space) and the shown scale it was made for (64ths of a pixel per texel).
  RefPtr<Texture> _minified;
  Rect _minifiedLocal;
  long _minifiedScaleX = 0, _minifiedScaleY = 0;

  std::string _ttfFile;
  float _fontSize = 0;
  Color4B _outlineColor = Color4B::BLACK;
  int _outlineSize = 0;
  RefPtr<Texture> _ttfTexture;
  Rect _ttfLocal;            // where the rendered text sits in the content
  float _ttfScale = 1.0f;    // the scale the texture was rendered for (1: full density)
  float _drawnScale = 0.0f;  // the scale the text was last shown at when drawn (0: not yet)
};

}  // namespace qe
