// Fuzz target: a sprite sheet's property list, read by the atlas parser (and
// the property-list reader under it). Any text must be parsed or refused
// without a crash, a leak or undefined behaviour; a parsed atlas holds only
// named frames with finite geometry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/formats/Atlas.h"
#include "engine/formats/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (qe::setLogLevel(qe::LogLevel::Silent), true);
  (void)once;
  const std::string text(reinterpret_cast<const char*>(data), size);
  qe::Value value;
  std::string error;
  (void)qe::parsePlist(text, value, error);
  qe::Atlas atlas;
  if (!qe::parseAtlas(text, atlas, error)) return 0;
  for (const qe::AtlasFrame& f : atlas.frames) {
    for (float v : {f.x, f.y, f.w, f.h, f.offsetX, f.offsetY, f.sourceW, f.sourceH})
      if (!std::isfinite(v)) std::abort();
  }
  return 0;
}
