/*
 * Keeps an image's pixels as RGBA32 and answers questions about their alpha. A new texture gets
 * its pixels through updateSurface, which raises _version with each replacement. isOpaqueIn and
 * texelRows scan the pixels on demand and store the results with that version, so new pixels make
 * the stored answers stale without clearing them. Destruction tells the live renderers to drop
 * their copies by id.
 */
#include "engine/render/Texture.h"

#include <SDL.h>  // Required for: SDL_ConvertSurfaceFormat

#include <algorithm>  // Required for: std::min, std::max
#include <cstring>    // Required for: memcpy, memcmp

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

// Converts before allocating, so a null or unconvertible surface leaves no half-built texture. The
// second conversion in updateSurface just passes the RGBA32 surface through.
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

// On failure the old pixels, size and version all stay as they were.
void Texture::updateSurface(SurfaceOwner surface) {
  SurfaceOwner rgba = convertToRgba32(std::move(surface));
  if (!rgba) return;
  SDL_SetSurfaceBlendMode(rgba.get(), SDL_BLENDMODE_BLEND);
  _width = rgba->w;
  _height = rgba->h;
  _surface = std::move(rgba);
  // The first pixels get version 1, which is why a _rowsVersion of 0 can mean not worked out yet.
  ++_version;
}

// Clamping comes before the lookup, so requests that differ only outside the texture share an
// answer: on a 64-texel width, -5 to 100 becomes 0 to 64. An empty rectangle gives false.
bool Texture::isOpaqueIn(int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, _width);
  y1 = std::min(y1, _height);
  for (const OpaqueAnswer& last : _opaque) {
    if (last.known && last.version == _version && last.x0 == x0 && last.y0 == y0 && last.x1 == x1 &&
        last.y1 == y1)
      return last.opaque;
  }
  bool opaque = x0 < x1 && y0 < y1;
  for (int y = y0; y < y1 && opaque; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * _surface->pitch;
    for (int x = x0; x < x1; ++x) {
      if (row[x * 4 + 3] != 255) {
        opaque = false;
        break;
      }
    }
  }
  // Overwrites the oldest slot; after slot 7 comes slot 0.
  _opaque[_nextOpaque] = OpaqueAnswer{x0, y0, x1, y1, _version, opaque, true};
  _nextOpaque = (_nextOpaque + 1) % kOpaqueAnswers;
  return opaque;
}

const Texture::TexelRows& Texture::texelRows() const {
  if (_rowsVersion == _version) return _rows;
  _rows.rows.assign(static_cast<std::size_t>(_height), TexelRows::Row{});
  _rows.opaqueBefore.assign(static_cast<std::size_t>(_height) + 1, 0);
  _rows.emptyBefore.assign(static_cast<std::size_t>(_height) + 1, 0);
  _rows.oneColour = _width > 0 && _height > 0;
  if (_rows.oneColour) std::memcpy(&_rows.colour, _surface->pixels, 4);
  for (int y = 0; y < _height; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) +
                      static_cast<std::ptrdiff_t>(y) * _surface->pitch;
    TexelRows::Row& r = _rows.rows[static_cast<std::size_t>(y)];
    // Row alphas 0, 255, 128, 0 give first 1 and end 3, and the row is not opaque.
    int first = 0, end = _width;
    while (first < _width && row[first * 4 + 3] == 0) ++first;
    while (end > first && row[(end - 1) * 4 + 3] == 0) --end;
    bool opaque = first == 0 && end == _width && _width > 0;
    for (int x = first; x < end && opaque; ++x) opaque = row[x * 4 + 3] == 255;
    for (int x = 0; x < _width && _rows.oneColour; ++x)
      _rows.oneColour = std::memcmp(row + x * 4, &_rows.colour, 4) == 0;
    // In a fully transparent row first has run up to _width, so both ends are stored as 0.
    r.first = first < end ? first : 0;
    r.end = first < end ? end : 0;
    r.opaque = opaque;
    // Opaque, mixed, opaque rows give 0, 1, 1, 2; allOpaque(0, 2) then compares 1 with 2 and is
    // false.
    _rows.opaqueBefore[static_cast<std::size_t>(y) + 1] =
        _rows.opaqueBefore[static_cast<std::size_t>(y)] + (opaque ? 1 : 0);
    _rows.emptyBefore[static_cast<std::size_t>(y) + 1] =
        _rows.emptyBefore[static_cast<std::size_t>(y)] + (first < end ? 0 : 1);
  }
  _rowsVersion = _version;
  return _rows;
}

Texture::~Texture() { Renderer::forgetTextureEverywhere(_id); }

}  // namespace qe
