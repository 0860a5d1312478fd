#include "tools/assetgen/TrueType.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace assetgen {

namespace {

// Big-endian byte buffer.
struct Bytes {
  std::string b;
  void u8(int v) { b.push_back(static_cast<char>(v & 0xFF)); }
  void u16(int v) {
    u8(v >> 8);
    u8(v);
  }
  void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void u32(std::uint32_t v) {
    u16(static_cast<int>(v >> 16));
    u16(static_cast<int>(v & 0xFFFF));
  }
  void tag(const char* t) { b.append(t, 4); }
  void zeros(size_t n) { b.append(n, '\0'); }
  void pad4() {
    while (b.size() % 4) u8(0);
  }
  size_t size() const { return b.size(); }
  void put32At(size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
};

std::uint32_t checksum(const std::string& data) {
  std::uint32_t sum = 0;
  for (size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

// One glyph of the face: its pixel rows (top first), where row 0 sits `top` rows under
// the cap line, and its advance in pixels.
struct PixelGlyph {
  std::vector<std::string> rows;
  int top = 0;
  int advance = 0;
};

// A rectangle outline in font units (y up), clockwise as TrueType fills.
struct Box {
  int x0, y0, x1, y1;
};

struct Outline {
  std::vector<Box> boxes;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Every horizontal run of set pixels becomes one box; the baseline is the bottom of
// cap row `base - 1`.
Outline outline(const PixelGlyph& g, int base) {
  Outline o;
  const int u = kTtfUnitsPerPixel;
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const std::string& row = g.rows[r];
    const int yTop = (base - g.top - static_cast<int>(r)) * u;
    for (size_t x = 0; x < row.size();) {
      if (row[x] != '#') {
        ++x;
        continue;
      }
      size_t end = x;
      while (end < row.size() && row[end] == '#') ++end;
      o.boxes.push_back(Box{static_cast<int>(x) * u, yTop - u, static_cast<int>(end) * u, yTop});
      x = end;
    }
  }
  if (!o.boxes.empty()) {
    o.xMin = o.yMin = 1 << 30;
    o.xMax = o.yMax = -(1 << 30);
    for (const Box& b : o.boxes) {
      o.xMin = std::min(o.xMin, b.x0);
      o.yMin = std::min(o.yMin, b.y0);
      o.xMax = std::max(o.xMax, b.x1);
      o.yMax = std::max(o.yMax, b.y1);
    }
  }
  return o;
}

// A simple glyph: one contour of four on-curve points per box, coordinates as 16-bit
// deltas, no instructions.
std::string glyfEntry(const Outline& o) {
  Bytes g;
  if (o.boxes.empty()) return g.b;
  g.i16(static_cast<int>(o.boxes.size()));
  g.i16(o.xMin);
  g.i16(o.yMin);
  g.i16(o.xMax);
  g.i16(o.yMax);
  for (size_t i = 0; i < o.boxes.size(); ++i) g.u16(static_cast<int>(4 * i + 3));
  g.u16(0);                                                    // instruction length
  for (size_t i = 0; i < o.boxes.size() * 4; ++i) g.u8(0x01);  // on curve, 16-bit deltas
  std::vector<std::pair<int, int>> pts;
  for (const Box& b : o.boxes) {
    pts.push_back({b.x0, b.y0});
    pts.push_back({b.x0, b.y1});
    pts.push_back({b.x1, b.y1});
    pts.push_back({b.x1, b.y0});
  }
  int last = 0;
  for (const auto& p : pts) g.i16(p.first - last), last = p.first;
  last = 0;
  for (const auto& p : pts) g.i16(p.second - last), last = p.second;
  while (g.size() % 4) g.u8(0);
  return g.b;
}

std::string utf16be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back('\0');
    out.push_back(c);
  }
  return out;
}

// The fallback glyph: a solid block with a question mark cut out of it.
const std::vector<std::string> kFallbackRows = {"#####", "#...#", "###.#", "##.##",
                                                "##.##", "#####", "##.##"};

}  // namespace

std::string buildTrueType(const PixelFont& font, const std::string& family) {
  const int u = kTtfUnitsPerPixel;
  const int descentPx = font.lineHeight - font.base;
  // Glyph 0 is the fallback; then space and every printable ASCII character the pixel
  // font draws, in code order (so one cmap segment per run of consecutive codes).
  std::vector<PixelGlyph> glyphs;
  std::vector<int> codes;  // codes[i] is the character of glyph i + 1
  glyphs.push_back(PixelGlyph{kFallbackRows, 0, 6});
  for (int c = 32; c < 127; ++c) {
    if (c == ' ') {
      glyphs.push_back(PixelGlyph{{}, 0, font.spaceWidth});
    } else if (font.glyphs.count(static_cast<char>(c))) {
      const Glyph& g = font.glyphs.at(static_cast<char>(c));
      glyphs.push_back(PixelGlyph{g.rows, g.top, g.width + font.spacing});
    } else {
      continue;
    }
    codes.push_back(c);
  }
  const int numGlyphs = static_cast<int>(glyphs.size());

  std::vector<Outline> outlines;
  for (const auto& g : glyphs) outlines.push_back(outline(g, font.base));
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0, maxPoints = 0, maxContours = 0, maxAdvance = 0;
  int minRsb = 1 << 30, maxExtent = 0, totalAdvance = 0, inked = 0;
  for (int i = 0; i < numGlyphs; ++i) {
    const Outline& o = outlines[i];
    const int adv = glyphs[i].advance * u;
    maxAdvance = std::max(maxAdvance, adv);
    totalAdvance += adv;
    if (o.boxes.empty()) continue;
    ++inked;
    xMin = std::min(xMin, o.xMin);
    yMin = std::min(yMin, o.yMin);
    xMax = std::max(xMax, o.xMax);
    yMax = std::max(yMax, o.yMax);
    maxContours = std::max(maxContours, static_cast<int>(o.boxes.size()));
    maxPoints = std::max(maxPoints, static_cast<int>(o.boxes.size() * 4));
    minRsb = std::min(minRsb, adv - o.xMax);
    maxExtent = std::max(maxExtent, o.xMax);
  }
  if (minRsb == (1 << 30)) minRsb = 0;
  const int ascender = font.base * u, descender = -descentPx * u;

  // glyf and loca.
  Bytes glyf, loca;
  for (const Outline& o : outlines) {
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    glyf.b += glyfEntry(o);
  }
  loca.u32(static_cast<std::uint32_t>(glyf.size()));

  Bytes head;
  head.u32(0x00010000);
  head.u32(0x00010000);  // font revision 1.0
  head.u32(0);           // checksum adjustment, set at the end
  head.u32(0x5F0F3CF5);
  head.u16(0x000B);  // baseline at y 0, left sidebearing at x 0, integer scaling
  head.u16(kTtfUnitsPerEm);
  head.zeros(16);  // created and modified: none, so every run writes the same bytes
  head.i16(xMin);
  head.i16(yMin);
  head.i16(xMax);
  head.i16(yMax);
  head.u16(0);  // mac style
  head.u16(8);  // smallest readable size: one pixel per pixel
  head.i16(2);
  head.i16(1);  // long loca offsets
  head.i16(0);

  Bytes hhea;
  hhea.u32(0x00010000);
  hhea.i16(ascender);
  hhea.i16(descender);
  hhea.i16(0);  // line gap
  hhea.u16(maxAdvance);
  hhea.i16(0);  // min left side bearing: every glyph starts at x 0
  hhea.i16(minRsb);
  hhea.i16(maxExtent);
  hhea.i16(1);  // caret: upright
  hhea.i16(0);
  hhea.i16(0);
  hhea.zeros(8);
  hhea.i16(0);
  hhea.u16(numGlyphs);

  Bytes hmtx;
  for (int i = 0; i < numGlyphs; ++i) {
    hmtx.u16(glyphs[i].advance * u);
    hmtx.i16(outlines[i].boxes.empty() ? 0 : outlines[i].xMin);
  }

  Bytes maxp;
  maxp.u32(0x00010000);
  maxp.u16(numGlyphs);
  maxp.u16(maxPoints);
  maxp.u16(maxContours);
  maxp.u16(0);
  maxp.u16(0);
  maxp.u16(2);  // zones
  maxp.zeros(16);

  // cmap: one format 4 subtable (Windows, Unicode BMP) with a segment per run of
  // consecutive codes, and the closing 0xFFFF segment.
  struct Segment {
    int first, last, glyph;
  };
  std::vector<Segment> segs;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int gid = static_cast<int>(i) + 1;
    if (!segs.empty() && segs.back().last + 1 == codes[i] &&
        segs.back().glyph + (codes[i] - segs.back().first) == gid)
      segs.back().last = codes[i];
    else
      segs.push_back(Segment{codes[i], codes[i], gid});
  }
  segs.push_back(Segment{0xFFFF, 0xFFFF, 0});
  const int segCount = static_cast<int>(segs.size());
  int searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= segCount * 2) searchRange *= 2, ++entrySelector;
  Bytes sub;
  sub.u16(4);
  sub.u16(16 + 8 * segCount);
  sub.u16(0);
  sub.u16(segCount * 2);
  sub.u16(searchRange);
  sub.u16(entrySelector);
  sub.u16(segCount * 2 - searchRange);
  for (const auto& s : segs) sub.u16(s.last);
  sub.u16(0);
  for (const auto& s : segs) sub.u16(s.first);
  for (const auto& s : segs) sub.u16((s.first == 0xFFFF ? 1 : s.glyph - s.first) & 0xFFFF);
  for (size_t i = 0; i < segs.size(); ++i) sub.u16(0);
  Bytes cmap;
  cmap.u16(0);
  cmap.u16(1);
  cmap.u16(3);
  cmap.u16(1);
  cmap.u32(12);
  cmap.b += sub.b;

  // name: family, style, unique name, full name, version and PostScript name.
  std::string psName;
  for (char c : family)
    if (c != ' ') psName.push_back(c);
  const std::pair<int, std::string> names[] = {{1, family},
                                               {2, "Regular"},
                                               {3, family + " Regular 1.0"},
                                               {4, family + " Regular"},
                                               {5, "Version 1.000"},
                                               {6, psName + "-Regular"}};
  Bytes name, strings;
  name.u16(0);
  name.u16(static_cast<int>(std::size(names)));
  name.u16(6 + 12 * static_cast<int>(std::size(names)));
  for (const auto& [id, text] : names) {
    const std::string s = utf16be(text);
    name.u16(3);
    name.u16(1);
    name.u16(0x0409);
    name.u16(id);
    name.u16(static_cast<int>(s.size()));
    name.u16(static_cast<int>(strings.size()));
    strings.b += s;
  }
  name.b += strings.b;

  Bytes post;
  post.u32(0x00030000);  // no glyph names
  post.u32(0);           // italic angle
  post.i16(-u);          // underline one pixel under the baseline
  post.i16(u);
  post.u32(0);  // proportional
  post.zeros(16);

  Bytes os2;
  os2.u16(4);
  os2.i16(inked ? totalAdvance / numGlyphs : 0);
  os2.u16(400);    // regular weight
  os2.u16(5);      // normal width
  os2.u16(0);      // installable
  os2.i16(5 * u);  // subscript size, offset
  os2.i16(5 * u);
  os2.i16(0);
  os2.i16(u);
  os2.i16(5 * u);  // superscript
  os2.i16(5 * u);
  os2.i16(0);
  os2.i16(3 * u);
  os2.i16(u);      // strikeout thickness
  os2.i16(3 * u);  // and position
  os2.i16(0);      // family class
  os2.zeros(10);   // panose: any
  os2.u32(1);      // Basic Latin
  os2.u32(0);
  os2.u32(0);
  os2.u32(0);
  os2.tag("QLLO");
  os2.u16(0x0040);  // regular
  os2.u16(codes.empty() ? 0 : codes.front());
  os2.u16(codes.empty() ? 0 : codes.back());
  os2.i16(ascender);
  os2.i16(descender);
  os2.i16(0);
  os2.u16(std::max(ascender, yMax));
  os2.u16(std::max(-descender, -yMin));
  os2.u32(1);  // Latin 1 code page
  os2.u32(0);
  os2.i16(5 * u);  // x height
  os2.i16(font.base * u);
  os2.u16(0);    // default: the fallback glyph
  os2.u16(' ');  // break character
  os2.u16(1);

  // The file: table directory (tags in ascending order), then the tables, each 4-byte
  // aligned, then the whole-file checksum adjustment in head.
  const std::pair<const char*, std::string*> tables[] = {
      {"OS/2", &os2.b},  {"cmap", &cmap.b}, {"glyf", &glyf.b}, {"head", &head.b},
      {"hhea", &hhea.b}, {"hmtx", &hmtx.b}, {"loca", &loca.b}, {"maxp", &maxp.b},
      {"name", &name.b}, {"post", &post.b}};
  const int numTables = static_cast<int>(std::size(tables));
  int tableSearch = 1, tableSelector = 0;
  while (tableSearch * 2 <= numTables) tableSearch *= 2, ++tableSelector;
  Bytes file;
  file.u32(0x00010000);
  file.u16(numTables);
  file.u16(tableSearch * 16);
  file.u16(tableSelector);
  file.u16(numTables * 16 - tableSearch * 16);
  size_t offset = 12 + 16 * static_cast<size_t>(numTables);
  size_t headAt = 0;
  for (const auto& [tag, data] : tables) {
    file.tag(tag);
    file.u32(checksum(*data));
    file.u32(static_cast<std::uint32_t>(offset));
    file.u32(static_cast<std::uint32_t>(data->size()));
    if (std::string(tag) == "head") headAt = offset;
    offset += (data->size() + 3) & ~size_t{3};
  }
  for (const auto& [tag, data] : tables) {
    file.b += *data;
    file.pad4();
  }
  file.put32At(headAt + 8, 0xB1B0AFBAu - checksum(file.b));
  return file.b;
}

bool writeTrueType(const std::string& path, const PixelFont& font, const std::string& family) {
  const std::string data = buildTrueType(font, family);
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  if (!out) {
    std::fprintf(stderr, "ASSETGEN: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
