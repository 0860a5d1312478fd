/*
 * Reads a sprite atlas from property list text into a list of frames. parseAtlas() parses the
 * text, takes the format number and texture name from the metadata, then has readFrame() decode
 * each entry of "frames" by the key names of that format. A frame that can't be read is skipped
 * and named in error, while a problem with the document as a whole fails the parse.
 */
#include "engine/formats/Atlas.h"

#include <cmath>   // Required for: std::abs, std::isfinite
#include <cstdio>  // Required for: sscanf

#include "engine/base/Value.h"
#include "engine/formats/Plist.h"

namespace qe {
namespace {

const Value* find(const ValueMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

// "{{x,y},{w,h}}"
bool readRect(const Value* v, float& x, float& y, float& w, float& h) {
  if (!v || v->getType() != Value::Type::STRING) return false;
  // sscanf returns how many numbers it stored: "{{2,4},{30,40}}" gives 4. On a shorter match the
  // outputs read so far are already written, so callers must replace or discard them.
  return std::sscanf(v->asString().c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) == 4;
}

// "{a,b}"
bool readPair(const Value* v, float& a, float& b) {
  if (!v || v->getType() != Value::Type::STRING) return false;
  return std::sscanf(v->asString().c_str(), " { %f , %f }", &a, &b) == 2;
}

// A missing or non-numeric value reads as 0, which makes optional keys harmless to leave out.
float readNumber(const Value* v) { return v && v->isNumber() ? v->asFloat() : 0.0f; }

bool readFrame(const std::string& name, const ValueMap& dict, int format, AtlasFrame& f) {
  f.name = name;
  if (format == 0) {
    // Plain numbers: x, y, width, height, offsetX, offsetY, originalWidth, originalHeight.
    const Value* w = find(dict, "width");
    const Value* h = find(dict, "height");
    // Only the size is required in this format; position and offset default to 0.
    if (!w || !h) return false;
    f.x = readNumber(find(dict, "x"));
    f.y = readNumber(find(dict, "y"));
    f.w = readNumber(w);
    f.h = readNumber(h);
    f.offsetX = readNumber(find(dict, "offsetX"));
    f.offsetY = readNumber(find(dict, "offsetY"));
    f.sourceW = std::abs(readNumber(find(dict, "originalWidth")));
    f.sourceH = std::abs(readNumber(find(dict, "originalHeight")));
  } else if (format == 3) {
    if (!readRect(find(dict, "textureRect"), f.x, f.y, f.w, f.h)) return false;
    // The offset is optional, so the result is ignored and a missing key leaves the frame's
    // initial values.
    readPair(find(dict, "spriteOffset"), f.offsetX, f.offsetY);
    if (!readPair(find(dict, "spriteSourceSize"), f.sourceW, f.sourceH)) {
      f.sourceW = f.w;
      f.sourceH = f.h;
    }
    const Value* rotated = find(dict, "textureRotated");
    f.rotated = rotated && rotated->asBool();
  } else {
    // Formats 1 and 2.
    if (!readRect(find(dict, "frame"), f.x, f.y, f.w, f.h)) return false;
    readPair(find(dict, "offset"), f.offsetX, f.offsetY);
    if (!readPair(find(dict, "sourceSize"), f.sourceW, f.sourceH)) {
      // Without a source size, the colour rectangle or the frame itself gives it.
      float cx, cy;
      // Only the rectangle's size is used; cx and cy just receive its position.
      if (!readRect(find(dict, "sourceColorRect"), cx, cy, f.sourceW, f.sourceH)) {
        f.sourceW = f.w;
        f.sourceH = f.h;
      }
    }
    const Value* rotated = find(dict, "rotated");
    // Rotation is honoured for format 2 only; a "rotated" key in a format 1 file has no effect.
    f.rotated = format == 2 && rotated && rotated->asBool();
  }
  // Numbers past the float range read as infinities: such a frame has no place.
  for (float v : {f.x, f.y, f.w, f.h, f.offsetX, f.offsetY, f.sourceW, f.sourceH})
    if (!std::isfinite(v)) return false;
  if (f.w < 0 || f.h < 0) return false;
  // One bad dimension replaces both: a 40x30 frame with source size 0x50 gets 40x30.
  if (f.sourceW <= 0 || f.sourceH <= 0) {
    f.sourceW = f.w;
    f.sourceH = f.h;
  }
  return true;
}

}  // namespace

bool parseAtlas(const std::string& text, Atlas& out, std::string& error) {
  Value root;
  if (!parsePlist(text, root, error)) return false;
  if (root.getType() != Value::Type::MAP) {
    error = "top level is not a dict";
    return false;
  }
  const ValueMap& top = root.asValueMap();
  const Value* frames = find(top, "frames");
  if (!frames || frames->getType() != Value::Type::MAP) {
    error = "no \"frames\" dict";
    return false;
  }
  // Failures above this line leave out as the caller passed it; from here on its old contents are
  // gone, even if the format is then refused.
  out = Atlas();
  if (const Value* meta = find(top, "metadata"); meta && meta->getType() == Value::Type::MAP) {
    const ValueMap& m = meta->asValueMap();
    // Range-checked before the conversion: 1e30 does not fit an int.
    const float format = readNumber(find(m, "format"));
    // Fractions are cut off, so 2.7 gives 2, while 4 or -0.5 gives -1 and is refused below.
    // Metadata without a format reads as 0.
    out.format = format >= 0.0f && format <= 3.0f ? static_cast<int>(format) : -1;
    const Value* tex = find(m, "realTextureFileName");
    // A missing or empty real name falls back to textureFileName.
    if (!tex || tex->asString().empty()) tex = find(m, "textureFileName");
    if (tex) out.textureFileName = tex->asString();
  } else if (const Value* tex = find(top, "texture"); tex && tex->getType() == Value::Type::MAP) {
    const Value* file = find(tex->asValueMap(), "textureFileName");
    if (file) out.textureFileName = file->asString();
  }
  if (out.format < 0 || out.format > 3) {
    error = "unsupported format";
    return false;
  }
  std::string skipped;
  for (const auto& [name, value] : frames->asValueMap()) {
    AtlasFrame frame;
    if (value.getType() == Value::Type::MAP &&
        readFrame(name, value.asValueMap(), out.format, frame)) {
      out.frames.push_back(std::move(frame));
    } else {
      skipped += (skipped.empty() ? "" : ", ") + name;
    }
  }
  // True can come with a non-empty error: it then lists the skipped frames, and out holds the
  // rest.
  error = skipped.empty() ? std::string() : "unreadable frames: " + skipped;
  return true;
}

}  // namespace qe
