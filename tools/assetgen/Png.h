// Png: writes a Raster image as an 8-bit RGBA PNG through libpng. The output depends
// only on the pixels (no time or text chunks), so runs are byte-identical.
#pragma once

#include <string>

#include "tools/assetgen/Raster.h"

namespace assetgen {

// Writes the image to path; false (with a line on stderr) when the file cannot be written.
bool writePng(const std::string& path, const Image& img);

}  // namespace assetgen
