// Fuzz target: a bitmap font file, loaded the way labels load it (parser,
// page textures beside the file) and laid out with a text made of every
// glyph it defines plus a few it lacks, wrapped and aligned. Nothing may
// crash, leak or overflow; the laid-out size is finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/BitmapFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "fuzz/FuzzSupport.h"

namespace {

// A 2x2 opaque PNG the seeds name as their page ("p.png").
const std::uint8_t kPagePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0x0f, 0x06, 0x0c, 0x10, 0x0a, 0x00, 0x53, 0xba, 0x0b, 0xf5, 0x98, 0xac, 0x20, 0x67, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

void appendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    fuzz::writeScratch("p.png", kPagePng, sizeof kPagePng);
    return true;
  }();
  (void)once;
  const std::string file = fuzz::writeScratch("font.fnt", data, size);
  if (const qe::BitmapFont* font = qe::BitmapFont::load(file)) {
    std::string line = "\n ?";
    int n = 0;
    for (const auto& [code, glyph] : font->data().glyphs) {
      if (++n > 256) break;
      appendUtf8(line, code);
      if (n % 7 == 0) line += ' ';
    }
    qe::Label* label = qe::Label::createWithBMFont(file, line + "\n" + line);
    if (label) {
      label->setMaxLineWidth(40.0f);
      label->setAlignment(qe::TextHAlignment::CENTER, qe::TextVAlignment::BOTTOM);
      const qe::Size s = label->getContentSize();
      if (!std::isfinite(s.width) || !std::isfinite(s.height)) std::abort();
    }
  }
  qe::BitmapFont::purgeCache();
  qe::TextureCache::getInstance()->removeAllTextures();
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
