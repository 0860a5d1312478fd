// PixelFont: the generator's built-in bitmap fonts, drawn from tables of rows.
// `regular()` is a proportional 5x7 face with lower case and descenders (line 9 px);
// `tiny()` is a 3x5 upper-case face for small labels (line 6 px). Depends on Raster.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

struct Glyph {
  int width = 0;                  // pixels, without the spacing column
  int top = 0;                    // first row, counted from the top of the line
  std::vector<std::string> rows;  // '#' marks a set pixel
};

struct PixelFont {
  int lineHeight = 0;  // pixels from one line's top to the next
  int base = 0;        // rows above the baseline (cap height)
  int spacing = 1;     // empty columns between glyphs
  int spaceWidth = 3;
  std::map<char, Glyph> glyphs;

  // The glyph drawn for c: upper case stands in for missing lower case, '?' for the rest.
  const Glyph& glyph(char c) const;
  bool has(char c) const { return c == ' ' || glyphs.count(c) != 0; }
  int advance(char c) const;  // glyph width + spacing, or the space width

  static const PixelFont& regular();
  static const PixelFont& tiny();
};

// Width in pixels of the text at the given scale (no trailing spacing).
int textWidth(const PixelFont& font, std::string_view text, int scale = 1);
// Draws the text with its line top at (x, y).
void drawText(Image& img, const PixelFont& font, int x, int y, std::string_view text, Rgba colour,
              int scale = 1);

// A tight image of the text, optionally with a 1-pixel outline and a drop shadow below it.
struct TextStyle {
  Rgba colour = rgb(255, 255, 255);
  int scale = 1;
  Rgba outline = kClear;  // alpha 0: none
  Rgba shadow = kClear;   // alpha 0: none; one pixel down
};
Image textImage(const PixelFont& font, std::string_view text, const TextStyle& style);
// Blits the styled text centred on (cx, cy).
void drawTextCentered(Image& img, const PixelFont& font, int cx, int cy, std::string_view text,
                      const TextStyle& style);

}  // namespace assetgen
