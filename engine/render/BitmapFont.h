// BitmapFont: a parsed BMFont file with its page textures, loaded once per
// file name and kept. Page textures are looked up beside the font file first,
// then through the search paths, and sampled nearest-neighbour (pixel fonts).
// Engine thread only.
// Depends on: engine/render (BMFont, TextureCache), engine/base/FileUtils.h.
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/formats/BMFont.h"
#include "engine/render/Texture.h"

namespace qe {

class BitmapFont {
 public:
  // The font, or nullptr when the file is missing or malformed (logged once
  // with "FONT: "). A missing page texture is logged; its glyphs draw nothing.
  static const BitmapFont* load(const std::string& fontFile);
  // Forgets every loaded font (tests).
  static void purgeCache();

  const BMFontData& data() const { return _data; }
  // The texture of a page, or nullptr.
  Texture* page(int id) const;
  const std::string& fileName() const { return _fileName; }
  // Texels per pixel of the font's art: the largest size of square block its
  // glyphs are made of (2 for glyphs drawn at twice the art grid), 1 at least.
  // Below one screen pixel per art pixel nearest sampling drops strokes.
  int pixelSize() const { return _pixelSize; }

 private:
  // The glyphs' block size, from the runs of equal texels along their rows and columns.
  void _measurePixelSize();

  std::string _fileName;
  int _pixelSize = 1;
  BMFontData _data;
  std::map<int, RefPtr<Texture>> _pages;
};

// Decodes UTF-8 into code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& text);

}  // namespace qe
