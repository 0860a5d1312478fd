// Fuzz target: an image file as the texture loader reads it from the asset
// directory (decoded, converted to RGBA32). Any file must give a texture with
// sane geometry or no texture, without a crash, a leak or undefined behaviour.
#include <SDL.h>  // Required for: SDL_Surface

#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: abort

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool once = (qe::setLogLevel(qe::LogLevel::Silent), true);
  (void)once;
  const std::string path = fuzz::writeScratch("image.png", data, size);
  if (qe::Texture* t = qe::loadTextureFromPath(path, "image.png")) {
    const SDL_Surface* s = t->surface();
    if (!s || t->getPixelsWide() <= 0 || t->getPixelsHigh() <= 0) std::abort();
    // Touch the last pixel: the buffer must hold every row.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) +
                      static_cast<std::size_t>(s->pitch) * (t->getPixelsHigh() - 1);
    volatile std::uint8_t last = row[4 * (t->getPixelsWide() - 1) + 3];
    (void)last;
  }
  qe::AutoreleasePool::getInstance().clear();
  return 0;
}
