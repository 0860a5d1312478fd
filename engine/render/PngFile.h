// PngFile: PNG image files read into and written from RGBA32 SDL surfaces.
// Any PNG colour type and depth reads as 8-bit RGBA (palettes, grey and
// transparency expanded, 16-bit channels reduced); an image wider or higher
// than kMaxPngSide pixels is refused before its pixels are allocated.
// Depends on: engine/sdl/SdlHandles.h; libpng on the desktop, SDL2_image in
// the web version (whose libraries carry no libpng). Any thread: every call
// keeps its own decoder state.
#pragma once

#include <string>

#include "engine/sdl/SdlHandles.h"

namespace qe {

inline constexpr int kMaxPngSide = 8192;

// The pixels of the file as an RGBA32 surface; nullptr with why it failed.
SurfaceOwner loadPngFile(const std::string& path, std::string& why);
// Writes the surface (any format; converted to RGBA32) as a PNG file; false with why.
bool savePngFile(SDL_Surface* pixels, const std::string& path, std::string& why);

}  // namespace qe
