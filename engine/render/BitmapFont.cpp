/*
 * Turns a font file name into a parsed font with its page textures and keeps the result in a
 * process-wide map, so a second request for the same name is answered from memory. On a first load
 * the description is parsed, then the pages are fetched, and the block size is measured last
 * because it reads the pixels of those pages. A separate decoder turns UTF-8 text into code
 * points.
 */
#include "engine/render/BitmapFont.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>     // Required for: memcpy (reading texels)
#include <filesystem>  // Required for: path (directory of the font)
#include <memory>
#include <numeric>  // Required for: gcd
#include <unordered_map>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {
// The map holds pointers, so a rehash leaves fonts handed out earlier where they are.
std::unordered_map<std::string, std::unique_ptr<BitmapFont>>& fonts() {
  static std::unordered_map<std::string, std::unique_ptr<BitmapFont>> cache;
  return cache;
}
}  // namespace

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    // A bad lead byte, or a sequence cut off by the end of the text, costs one U+FFFD and one
    // byte. With n = 4, a three-byte lead at i = 2 would need index 4 and is refused.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= n) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes: E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
    // possible start.
    if (!ok) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Only a successful load enters the cache; after a failure the next call tries the file again. The
// returned pointer belongs to the cache and is valid until purgeCache.
const BitmapFont* BitmapFont::load(const std::string& fontFile) {
  auto& cache = fonts();
  auto it = cache.find(fontFile);
  if (it != cache.end()) return it->second.get();
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(fontFile);
  if (path.empty()) {
    logOnce(LogLevel::Warn, "FONT: missing bitmap font " + fontFile);
    return nullptr;
  }
  auto font = std::make_unique<BitmapFont>();
  std::string error;
  if (!parseBMFont(files->getStringFromFile(path), font->_data, error)) {
    logOnce(LogLevel::Warn, "FONT: malformed bitmap font " + fontFile + ": " + error);
    return nullptr;
  }
  font->_fileName = fontFile;
  namespace fs = std::filesystem;
  for (const auto& [id, file] : font->_data.pages) {
    fs::path beside = fs::path(path).parent_path() / file;
    // With an error_code a file system error does not throw; it counts as "not beside the font".
    std::error_code ec;
    Texture* texture =
        fs::is_regular_file(beside, ec)
            ? TextureCache::getInstance()->addImage(beside.lexically_normal().string())
            : TextureCache::getInstance()->addImage(file);
    if (!texture) logOnce(LogLevel::Warn, "FONT: page " + file + " of " + fontFile + " is missing");
    // Bitmap fonts are pixel art like the sheets: magnified, they keep hard edges.
    if (texture) texture->setAliasTexParameters();
    // A missing page is stored as null, so page() answers the same for it as for an unknown id.
    font->_pages[id] = texture;
  }
  font->_measurePixelSize();
  return cache.emplace(fontFile, std::move(font)).first->second.get();
}

// Takes the greatest common divisor of the run lengths: runs of 2, 4 and 6 texels give 2, and one
// run of 3 among them brings it down to 1.
void BitmapFont::_measurePixelSize() {
  // Enough for any real font many times over; a hostile one costs no more.
  constexpr long kMaxTexelsLookedAt = 1L << 20;
  long looked = 0;
  int size = 0;  // the gcd of every run so far (0: none yet)
  for (const auto& [code, g] : _data.glyphs) {
    const Texture* texture = page(g.page);
    if (!texture || !texture->surface()) continue;
    const SDL_Surface* s = texture->surface();
    const int x0 = std::clamp(g.x, 0, s->w), x1 = std::clamp(g.x + g.width, x0, s->w);
    const int y0 = std::clamp(g.y, 0, s->h), y1 = std::clamp(g.y + g.height, y0, s->h);
    if (x0 == x1 || y0 == y1) continue;
    looked += static_cast<long>(x1 - x0) * (y1 - y0);
    // Checked before the glyph is scanned; the size found so far then stands.
    if (looked > kMaxTexelsLookedAt) break;
    auto texel = [s](int x, int y) {
      std::uint32_t v;
      std::memcpy(&v, static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * 4, 4);
      return v;
    };
    for (int y = y0; y < y1; ++y) {
      int run = 1;
      // x goes up to x1 itself so that the last run of the row is closed too; testing x < x1 first
      // keeps texel() inside the rectangle.
      for (int x = x0 + 1; x <= x1; ++x) {
        if (x < x1 && texel(x, y) == texel(x - 1, y)) {
          ++run;
        } else {
          size = std::gcd(size, run);
          run = 1;
        }
      }
    }
    for (int x = x0; x < x1; ++x) {
      int run = 1;
      for (int y = y0 + 1; y <= y1; ++y) {
        if (y < y1 && texel(x, y) == texel(x, y - 1)) {
          ++run;
        } else {
          size = std::gcd(size, run);
          run = 1;
        }
      }
    }
    if (size == 1) break;
  }
  // size is still 0 when no glyph had texels to look at.
  _pixelSize = std::max(1, size);
}

void BitmapFont::purgeCache() { fonts().clear(); }

Texture* BitmapFont::page(int id) const {
  auto it = _pages.find(id);
  return it == _pages.end() ? nullptr : it->second.get();
}

}  // namespace qe
