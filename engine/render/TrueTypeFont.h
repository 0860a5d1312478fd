// TrueTypeFont: opens TTF fonts through SDL2_ttf at a pixel size, once per
// file and size. A font file that cannot be found or opened falls back to a
// system font (DejaVu Sans and a few others), logged once with "FONT: ".
// The desktop build loads SDL2_ttf (and FreeType and HarfBuzz behind it) with
// the first font opened, so a run that shows no TrueType text never maps it;
// its functions are called through trueType(). The web version links it and
// binds them directly.
// Engine thread only. Depends on: SDL2_ttf (loaded), engine/base/FileUtils.h,
// engine/base/SharedLibrary.h.
#pragma once

#include <string>

#include <SDL_ttf.h>  // Required for: TTF_Font

#include "engine/sdl/SdlHandles.h"

namespace qe {

// The SDL2_ttf functions the engine calls (loaded by the first openTrueTypeFont).
struct TrueTypeApi {
  decltype(&::TTF_Init) TTF_Init = nullptr;
  decltype(&::TTF_WasInit) TTF_WasInit = nullptr;
  decltype(&::TTF_OpenFont) TTF_OpenFont = nullptr;
  decltype(&::TTF_CloseFont) TTF_CloseFont = nullptr;
  decltype(&::TTF_SetFontWrappedAlign) TTF_SetFontWrappedAlign = nullptr;
  decltype(&::TTF_SetFontOutline) TTF_SetFontOutline = nullptr;
  decltype(&::TTF_RenderUTF8_Blended_Wrapped) TTF_RenderUTF8_Blended_Wrapped = nullptr;
  std::string error;  // why SDL2_ttf could not be loaded ("" when loaded)
};
// Loads SDL2_ttf on the first call; the functions are valid when error is "".
// Any thread (a call made while another loads it waits for that load).
const TrueTypeApi& trueType();
// Starts loading SDL2_ttf on a thread of its own and returns at once, so that
// the first TrueType text does not wait for the loader (a host calls it early
// in start-up). Nothing in a build without threads.
void preloadTrueType();

// The font (kept by the cache; do not close it), or nullptr when neither the
// file nor any fallback opens.
TTF_Font* openTrueTypeFont(const std::string& fontFile, int pixelSize);
// Closes every cached font (tests, shutdown).
void closeTrueTypeFonts();

}  // namespace qe
