#include "engine/render/BitmapFont.h"

#include <filesystem>  // Required for: path (directory of the font)
#include <memory>
#include <unordered_map>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"

namespace qe {
namespace {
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
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= n) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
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
    std::error_code ec;
    Texture* texture =
        fs::is_regular_file(beside, ec)
            ? TextureCache::getInstance()->addImage(beside.lexically_normal().string())
            : TextureCache::getInstance()->addImage(file);
    if (!texture) logOnce(LogLevel::Warn, "FONT: page " + file + " of " + fontFile + " is missing");
    // Bitmap fonts are pixel art like the sheets: magnified, they keep hard edges.
    if (texture) texture->setAliasTexParameters();
    font->_pages[id] = texture;
  }
  return cache.emplace(fontFile, std::move(font)).first->second.get();
}

void BitmapFont::purgeCache() { fonts().clear(); }

Texture* BitmapFont::page(int id) const {
  auto it = _pages.find(id);
  return it == _pages.end() ? nullptr : it->second.get();
}

}  // namespace qe
