/*
 * Opens TrueType fonts through a table of SDL2_ttf functions and keeps each opened font by full
 * path and pixel size. openTrueTypeFont first has ttfReady fill the table and start SDL_ttf, then
 * tries the requested file and after it the system fonts, with openPath looking in the cache
 * before opening. Fonts close through the same table, so the library must be bound before a font
 * can exist.
 */
#include "engine/render/TrueTypeFont.h"

#include <filesystem>  // Required for: exists
#include <map>
#include <mutex>   // Required for: std::call_once
#include <thread>  // Required for: the loading thread of preloadTrueType
#include <utility>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace qe {

const TrueTypeApi& trueType() {
  // The static is set up once, and a thread that arrives during the load waits for it. A failed
  // load is kept as well, with its reason in error, so it isn't tried again.
  static const TrueTypeApi api = [] {
    TrueTypeApi a;
#define QE_TTF_FUNCTIONS(X)                                                         \
  X(TTF_Init)                                                                       \
  X(TTF_WasInit)                                                                    \
  X(TTF_OpenFont) X(TTF_CloseFont) X(TTF_SetFontWrappedAlign) X(TTF_SetFontOutline) \
      X(TTF_RenderUTF8_Blended_Wrapped)
#if defined(__EMSCRIPTEN__)
#define QE_TTF_BIND(name) a.name = &::name;
    QE_TTF_FUNCTIONS(QE_TTF_BIND)
#else
    SharedLibrary library;
    if (!library.open({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"}, a.error)) return a;
    std::string missing;
// For TTF_Init this becomes library.bind(a.TTF_Init, "TTF_Init", missing), so each name in the
// list must be both a field of TrueTypeApi and a symbol of the library.
#define QE_TTF_BIND(name) library.bind(a.name, #name, missing);
    QE_TTF_FUNCTIONS(QE_TTF_BIND)
    if (!missing.empty()) a.error = "SDL2_ttf has no " + missing;
#endif
#undef QE_TTF_BIND
#undef QE_TTF_FUNCTIONS
    return a;
  }();
  return api;
}

void preloadTrueType() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  static std::once_flag once;
  // The thread can be detached because its result lives in trueType's static, where a font opened
  // meanwhile waits for it. Repeated calls start no second thread.
  std::call_once(once, [] { std::thread([] { trueType(); }).detach(); });
#endif
}

// The font owner's deleter (engine/sdl/SdlHandles.h): only this module opens fonts.
void SdlDeleter::operator()(_TTF_Font* p) const { trueType().TTF_CloseFont(p); }

namespace {

const char* const kFallbackFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansMono-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};

std::map<std::pair<std::string, int>, FontOwner>& openFonts() {
  // The map is allocated and not freed at exit, so static destruction doesn't close fonts at a
  // time when SDL may already have shut down.
  static auto* fonts = new std::map<std::pair<std::string, int>, FontOwner>();
  return *fonts;
}

bool ttfReady() {
  const TrueTypeApi& ttf = trueType();
  if (!ttf.error.empty()) {
    logOnce(LogLevel::Warn,
            "FONT: cannot load SDL2_ttf (" + ttf.error + "); TTF labels stay empty");
    return false;
  }
  // SDL_ttf counts its starts, so asking first keeps the count from growing with each font opened.
  if (ttf.TTF_WasInit()) return true;
  if (ttf.TTF_Init() != 0) {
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
  FontOwner font(trueType().TTF_OpenFont(path.c_str(), pixelSize));
  // A failure isn't cached, so a later request for the same path tries the file again.
  if (!font) return nullptr;
  return fonts.emplace(key, std::move(font)).first->second.get();
}

}  // namespace

TTF_Font* openTrueTypeFont(const std::string& fontFile, int pixelSize) {
  if (!ttfReady()) return nullptr;
  // Clamped before the cache key is made: sizes 0 and -5 share the entry of size 1.
  if (pixelSize < 1) pixelSize = 1;
  std::string path = FileUtils::getInstance()->fullPathForFilename(fontFile);
  if (!path.empty()) {
    // A file that is found but doesn't open falls through to the same fallbacks as a missing one.
    if (TTF_Font* font = openPath(path, pixelSize)) return font;
    logOnce(LogLevel::Warn, "FONT: cannot open " + fontFile + ": " + TTF_GetError());
  } else {
    logOnce(LogLevel::Warn, "FONT: missing font " + fontFile + "; using a fallback font");
  }
  for (const char* fallback : kFallbackFonts) {
    std::error_code ec;
    // With an error code, exists reports false instead of throwing on an unreadable path.
    if (!std::filesystem::exists(fallback, ec)) continue;
    if (TTF_Font* font = openPath(fallback, pixelSize)) return font;
  }
  logOnce(LogLevel::Warn, "FONT: no fallback font found; TTF labels stay empty");
  return nullptr;
}

// Pointers handed out earlier dangle after this; the next request opens its font anew.
void closeTrueTypeFonts() { openFonts().clear(); }

}  // namespace qe
