#include "engine/render/TrueTypeFont.h"

#include <filesystem>  // Required for: exists
#include <map>
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace qe {
namespace {

const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

std::map<std::pair<std::string, int>, FontOwner>& openFonts() {
  static auto* fonts = new std::map<std::pair<std::string, int>, FontOwner>();
  return *fonts;
}

bool ttfReady() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) {
    logOnce(LogLevel::Warn, std::string("FONT: SDL_ttf does not start: ") + TTF_GetError());
    return false;
  }
  return true;
}

TTF_Font* openPath(const std::string& path, int pixelSize) {
  auto& fonts = openFonts();
  auto key = std::make_pair(path, pixelSize);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second.get();
  FontOwner font(TTF_OpenFont(path.c_str(), pixelSize));
  if (!font) return nullptr;
  return fonts.emplace(key, std::move(font)).first->second.get();
}

}  // namespace

TTF_Font* openTrueTypeFont(const std::string& fontFile, int pixelSize) {
  if (!ttfReady()) return nullptr;
  if (pixelSize < 1) pixelSize = 1;
  std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
  if (!path.empty()) {
    if (TTF_Font* font = openPath(path, pixelSize)) return font;
    logOnce(LogLevel::Warn, "FONT: cannot open " + fontFile + ": " + TTF_GetError());
  } else {
    logOnce(LogLevel::Warn, "FONT: missing font " + fontFile + "; using a fallback font");
  }
  for (const char* fallback : kFallbackFonts) {
    std::error_code ec;
    if (!std::filesystem::exists(fallback, ec)) continue;
    if (TTF_Font* font = openPath(fallback, pixelSize)) return font;
  }
  logOnce(LogLevel::Warn, "FONT: no fallback font found; TTF labels stay empty");
  return nullptr;
}

void closeTrueTypeFonts() { openFonts().clear(); }

}  // namespace qe
