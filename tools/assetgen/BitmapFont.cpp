/*
 * Renders the printable characters of a PixelFont in one style, packs them on a page image and
 * describes them in BMFont text. Sizes and offsets are worked out in art pixels and then
 * multiplied by the upscale, so metrics and pixels stay in step. The page is written before the
 * description that names it, so when the page fails no description is written.
 */
#include "tools/assetgen/BitmapFont.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/assetgen/Png.h"

namespace assetgen {

bool writeBitmapFont(const std::string& dir, const std::string& fileName, const PixelFont& font,
                     const BitmapFontStyle& style) {
  const TextStyle& ts = style.text;
  const int s = ts.scale;
  const int pad = ts.outline.a ? 1 : 0;
  const int shadow = ts.shadow.a ? 1 : 0;
  const int u = std::max(style.upscale, 1);
  // With font.lineHeight 10, scale 2, an outline, a shadow and upscale 3 this is (20 + 2 + 1) * 3
  // = 69.
  const int lineHeight = (font.lineHeight * s + 2 * pad + shadow) * u;
  const int base = (font.base * s + pad) * u;

  struct Placed {
    int id, x, y, w, h, yoff, adv;
    Image img;
  };
  std::vector<Placed> glyphs;
  for (int c = 33; c <= 126; ++c) {
    const Glyph& g = font.glyph(static_cast<char>(c));
    Image full = textImage(font, std::string(1, static_cast<char>(c)), ts);
    int top = g.top * s;
    int h = static_cast<int>(g.rows.size()) * s + 2 * pad + shadow;
    // Only the rows from top down are kept, and yoff carries the rows cut off, so glyphs of
    // different heights still line up in a text.
    Placed p{c,
             0,
             0,
             full.width() * u,
             h * u,
             top * u,
             (g.width * s + pad + font.spacing * s) * u,
             full.sub(0, top, full.width(), h).scaled(u)};
    glyphs.push_back(std::move(p));
  }
  // Rows of glyphs on a 256-wide page, 1 pixel apart.
  const int pageW = 256;
  int x = 1, y = 1, rowH = 0;
  for (auto& p : glyphs) {
    if (x + p.w + 1 > pageW) {
      x = 1;
      y += rowH + 1;
      rowH = 0;
    }
    p.x = x;
    p.y = y;
    x += p.w + 1;
    rowH = std::max(rowH, p.h);
  }
  // Doubling from 16 keeps the height a power of two: 61 used rows give 64.
  int pageH = 16;
  while (pageH < y + rowH + 1) pageH *= 2;
  Image page(pageW, pageH);
  for (const auto& p : glyphs) page.copy(p.img, p.x, p.y);

  std::string stem = fileName.substr(0, fileName.rfind('.'));
  std::string pageFile = stem + "_0.png";
  if (!writePng(dir + "/" + pageFile, page)) return false;

  std::ostringstream o;
  o << "info face=\"" << style.face << "\" size=" << lineHeight
    << " bold=0 italic=0 charset=\"\" unicode=0"
    << " stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=" << pad << "\n";
  o << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageW
    << " scaleH=" << pageH << " pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
  o << "page id=0 file=\"" << pageFile << "\"\n";
  // The 94 glyphs plus the space, which has no image and is written by itself with just an
  // advance.
  o << "chars count=" << glyphs.size() + 1 << "\n";
  o << "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance="
    << font.spaceWidth * s * u << "    page=0  chnl=15\n";
  for (const auto& p : glyphs)
    o << "char id=" << p.id << " x=" << p.x << " y=" << p.y << " width=" << p.w << " height=" << p.h
      << " xoffset=0 yoffset=" << p.yoff << " xadvance=" << p.adv << " page=0 chnl=15\n";
  o << "kernings count=0\n";
  std::ofstream out(dir + "/" + fileName, std::ios::binary);
  out << o.str();
  if (!out) {
    std::fprintf(stderr, "ASSETGEN: cannot write %s/%s\n", dir.c_str(), fileName.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
