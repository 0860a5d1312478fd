// BMFont: the text format of bitmap fonts ("info", "common", "page", "chars",
// "char", "kernings", "kerning" lines of key=value pairs), whatever the file's
// extension. Numbers are in texture pixels, y down from the line's top, and
// lie within ±limits::kMaxBitmapFontValue: a glyph with a field out of that
// range (or a negative position or size) is left out, as is a kerning pair
// with an amount out of range; other fields out of range read as 0.
// Depends on: base/Limits and the standard library.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace qe {

struct BMGlyph {
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

struct BMFontData {
  std::string face;
  int size = 0;
  int lineHeight = 0;
  int base = 0;
  int scaleW = 0, scaleH = 0;
  std::map<int, std::string> pages;  // page id -> texture file named in the font
  std::unordered_map<std::uint32_t, BMGlyph> glyphs;
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> kerning;

  const BMGlyph* glyph(std::uint32_t code) const {
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
  }
  int kerningBetween(std::uint32_t first, std::uint32_t second) const {
    auto it = kerning.find({first, second});
    return it == kerning.end() ? 0 : it->second;
  }
};

// Parses the text of a font. Returns false with a description when there is
// no "common" line, no "page" line or no "char" line; unknown lines are ignored.
bool parseBMFont(const std::string& text, BMFontData& out, std::string& error);

}  // namespace qe
