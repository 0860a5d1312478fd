// TrueType: builds a TrueType font file from a PixelFont, every set pixel of a glyph
// becoming part of a square outline, so the face renders as crisp pixel art at
// multiples of its grid. It holds the tables glyf, loca, cmap (format 4), head, hhea,
// hmtx, maxp, name, post and OS/2; characters the pixel font lacks show its
// fallback glyph (a solid block with a question mark cut out). Depends on PixelFont.
// Output depends only on the font: no timestamps.
#pragma once

#include <string>

#include "tools/assetgen/PixelFont.h"

namespace assetgen {

// Font units per pixel of the pixel grid; the em is 8 pixels.
inline constexpr int kTtfUnitsPerPixel = 128;
inline constexpr int kTtfUnitsPerEm = 8 * kTtfUnitsPerPixel;

// The whole font file for the printable ASCII glyphs of the pixel font, under the
// given family name.
std::string buildTrueType(const PixelFont& font, const std::string& family);

// Writes buildTrueType(font, family) to path; false when it cannot be written.
bool writeTrueType(const std::string& path, const PixelFont& font, const std::string& family);

}  // namespace assetgen
