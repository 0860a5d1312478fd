// BitmapFont: turns a PixelFont into a BMFont text-format font (info, common, page,
// chars, char, kernings) with its page PNG, covering printable ASCII. Depends on
// PixelFont, Png.
#pragma once

#include <string>

#include "tools/assetgen/PixelFont.h"

namespace assetgen {

struct BitmapFontStyle {
  std::string face;
  TextStyle text;   // colour, scale, outline, shadow of every glyph
  int upscale = 1;  // nearest-neighbour enlargement after styling (keeps outlines one art pixel)
};

// Writes <dir>/<fileName> (any extension) and its page <dir>/<stem>_0.png.
bool writeBitmapFont(const std::string& dir, const std::string& fileName, const PixelFont& font,
                     const BitmapFontStyle& style);

}  // namespace assetgen
