/*
 * Packs named images into one texture and describes in a property list where each one landed.
 * packAtlas sorts indexes, not frames, tries shelfLayout at power-of-two widths from 128 to 2048
 * and keeps the cheapest result. Layouts store positions by input index, so they still match the
 * images when these are copied in. writeSheet writes the PNG first and the plist second, so a
 * failure in the second step leaves the PNG on disk.
 */
#include "tools/assetgen/Atlas.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>

#include "tools/assetgen/Png.h"

namespace assetgen {

namespace {

struct Layout {
  int width = 0, height = 0;
  std::vector<PlacedFrame> placed;
};

// Fills rows from left to right in the given order. A shelf is as tall as its tallest frame, so an
// order with tall frames first wastes less space. The height returned includes the bottom padding
// and may pass the limit, which packAtlas checks.
Layout shelfLayout(const std::vector<Frame>& frames, const std::vector<size_t>& order, int width,
                   int padding) {
  Layout out;
  out.width = width;
  out.placed.resize(frames.size());
  int x = padding, y = padding, shelf = 0;
  for (size_t i : order) {
    const Image& img = frames[i].image;
    // With width 128 and padding 2, frames 60 wide go to x 2 and 64; a third at 126 would need
    // 188, so it opens a new shelf. The second test keeps a frame that is first on its shelf from
    // opening another.
    if (x + img.width() + padding > width && x > padding) {
      y += shelf + padding;
      x = padding;
      shelf = 0;
    }
    out.placed[i] = PlacedFrame{frames[i].name, x, y, img.width(), img.height()};
    x += img.width() + padding;
    shelf = std::max(shelf, img.height());
  }
  out.height = y + shelf + padding;
  return out;
}

}  // namespace

PackedAtlas packAtlas(const std::vector<Frame>& frames, int padding) {
  std::vector<size_t> order(frames.size());
  std::iota(order.begin(), order.end(), 0);
  // Equal heights fall back to the name, so with distinct names the texture does not depend on the
  // input order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (frames[a].image.height() != frames[b].image.height())
      return frames[a].image.height() > frames[b].image.height();
    return frames[a].name < frames[b].name;
  });
  int widest = 0;
  for (const auto& f : frames) widest = std::max(widest, f.image.width() + 2 * padding);
  Layout best;
  long bestArea = -1;
  for (int w = 128; w <= 2048; w *= 2) {
    if (w < widest) continue;
    Layout l = shelfLayout(frames, order, w, padding);
    if (l.height > 2048) continue;
    // A flat layout is charged as if it were half as tall as it is wide: 1024 x 300 counts as 1024
    // x 512. On a tie the narrower one stays.
    long area = static_cast<long>(l.width) * std::max(l.height, l.width / 2);
    if (bestArea < 0 || area < bestArea) {
      bestArea = area;
      best = std::move(l);
    }
  }
  PackedAtlas atlas;
  atlas.texture = Image(best.width, best.height);
  for (size_t i = 0; i < frames.size(); ++i)
    atlas.texture.copy(frames[i].image, best.placed[i].x, best.placed[i].y);
  atlas.placed = std::move(best.placed);
  return atlas;
}

std::string plistText(const PackedAtlas& atlas, const std::string& textureFile) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  s << "    <key>frames</key>\n    <dict>\n";
  std::vector<const PlacedFrame*> byName;
  for (const auto& p : atlas.placed) byName.push_back(&p);
  std::sort(byName.begin(), byName.end(), [](auto* a, auto* b) { return a->name < b->name; });
  for (const PlacedFrame* p : byName) {
    s << "        <key>" << p->name << "</key>\n        <dict>\n";
    s << "            <key>frame</key>\n            <string>{{" << p->x << "," << p->y << "},{"
      << p->w << "," << p->h << "}}</string>\n";
    s << "            <key>offset</key>\n            <string>{0,0}</string>\n";
    s << "            <key>rotated</key>\n            <false/>\n";
    s << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << p->w << ","
      << p->h << "}}</string>\n";
    s << "            <key>sourceSize</key>\n            <string>{" << p->w << "," << p->h
      << "}</string>\n";
    s << "        </dict>\n";
  }
  s << "    </dict>\n    <key>metadata</key>\n    <dict>\n";
  s << "        <key>format</key>\n        <integer>2</integer>\n";
  s << "        <key>realTextureFileName</key>\n        <string>" << textureFile << "</string>\n";
  s << "        <key>size</key>\n        <string>{" << atlas.texture.width() << ","
    << atlas.texture.height() << "}</string>\n";
  s << "        <key>textureFileName</key>\n        <string>" << textureFile << "</string>\n";
  s << "    </dict>\n</dict>\n</plist>\n";
  return s.str();
}

bool writeSheet(const std::string& dir, const std::string& stem, const std::vector<Frame>& frames) {
  PackedAtlas atlas = packAtlas(frames);
  if (!writePng(dir + "/" + stem + ".png", atlas.texture)) return false;
  std::ofstream out(dir + "/" + stem + ".plist", std::ios::binary);
  out << plistText(atlas, stem + ".png");
  if (!out) {
    std::fprintf(stderr, "ASSETGEN: cannot write %s/%s.plist\n", dir.c_str(), stem.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
