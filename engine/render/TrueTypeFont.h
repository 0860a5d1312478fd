// TrueTypeFont: opens TTF fonts through SDL2_ttf at a pixel size, once per
// file and size. A font file that cannot be found or opened falls back to a
// system font (DejaVu Sans and a few others), logged once with "FONT: ".
// Engine thread only. Depends on: SDL2_ttf, engine/base/FileUtils.h.
#pragma once

#include <string>

#include <SDL_ttf.h>  // Required for: TTF_Font

#include "engine/sdl/SdlHandles.h"

namespace qe {

// The font (kept by the cache; do not close it), or nullptr when neither the
// file nor any fallback opens.
TTF_Font* openTrueTypeFont(const std::string& fontFile, int pixelSize);
// Closes every cached font (tests, shutdown).
void closeTrueTypeFonts();

}  // namespace qe
