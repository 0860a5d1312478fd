#include "engine/render/Texture.h"

#include <SDL.h>  // Required for: SDL_ConvertSurfaceFormat

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace qe {
namespace {
std::uint64_t g_nextTextureId = 1;
}

SurfaceOwner convertToRgba32(SurfaceOwner surface) {
  if (!surface) return nullptr;
  if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
  SurfaceOwner converted(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!converted) QE_LOGW("TEXTURE: cannot convert pixels: %s", SDL_GetError());
  return converted;
}

Texture* Texture::createWithSurface(SurfaceOwner surface, const std::string& name) {
  SurfaceOwner rgba = convertToRgba32(std::move(surface));
  if (!rgba) return nullptr;
  auto* texture = new Texture();
  texture->_name = name;
  texture->_id = g_nextTextureId++;
  texture->updateSurface(std::move(rgba));
  texture->autorelease();
  return texture;
}

void Texture::updateSurface(SurfaceOwner surface) {
  SurfaceOwner rgba = convertToRgba32(std::move(surface));
  if (!rgba) return;
  SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_BLEND);
  _width = rgba->w;
  _height = rgba->h;
  _surface = std::move(rgba);
  ++_version;
}

Texture::~Texture() { Renderer::forgetTextureEverywhere(_id); }

}  // namespace qe
