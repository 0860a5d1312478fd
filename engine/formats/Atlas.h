// Atlas: the frames of a sprite-sheet property list (.plist), formats 0 to 3
// as atlas packers write them. All numbers are in texture pixels; y grows
// downwards in "frame" rectangles and upwards in "offset" (packer convention).
// Depends on: engine/formats/Plist.h.
#pragma once

#include <string>
#include <vector>

namespace qe {

struct AtlasFrame {
  std::string name;
  // Where the frame's pixels are in the texture, as the unrotated frame size:
  // a rotated frame occupies h x w texture pixels at (x, y), turned 90 degrees
  // clockwise.
  float x = 0, y = 0, w = 0, h = 0;
  bool rotated = false;
  // Centre of the trimmed pixels relative to the centre of the untrimmed image (y up).
  float offsetX = 0, offsetY = 0;
  // Size of the untrimmed image.
  float sourceW = 0, sourceH = 0;
};

struct Atlas {
  int format = 0;
  std::string textureFileName;  // from the metadata; may be empty
  std::vector<AtlasFrame> frames;
};

// Parses a .plist atlas. Returns false with a description when the text is not
// a property list or has no "frames" dictionary. Frames with unreadable
// geometry are skipped and named in `error` (the parse still succeeds).
bool parseAtlas(const std::string& text, Atlas& out, std::string& error);

}  // namespace qe
