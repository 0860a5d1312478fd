// Atlas: packs named frames into one texture and writes it as a PNG with a
// property-list (.plist, format 2) description, the way atlas packers write sprite
// sheets. Frames are unrotated and untrimmed, 2 pixels apart. Depends on Raster, Png.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/Raster.h"

namespace assetgen {

struct Frame {
  std::string name;
  Image image;
};

struct PlacedFrame {
  std::string name;
  int x = 0, y = 0, w = 0, h = 0;
};

struct PackedAtlas {
  Image texture;
  std::vector<PlacedFrame> placed;  // in the order of the input frames
};

// Shelf packing, tallest frames first; the texture is at most 2048 pixels on a side.
PackedAtlas packAtlas(const std::vector<Frame>& frames, int padding = 2);

// Writes <dir>/<stem>.png and <dir>/<stem>.plist; false when a file cannot be written.
bool writeSheet(const std::string& dir, const std::string& stem, const std::vector<Frame>& frames);

// The plist text for a packed atlas whose texture file is textureFile.
std::string plistText(const PackedAtlas& atlas, const std::string& textureFile);

}  // namespace assetgen
