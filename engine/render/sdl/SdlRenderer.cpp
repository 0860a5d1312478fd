/*
 * Draws the engine's triangle batches with an SDL renderer, in logical frame coordinates that SDL
 * scales and letterboxes into the window. A frame runs from beginFrame through setClip and
 * drawGeometry calls to present. Textures reach the device lazily: drawGeometry asks
 * _deviceTexture for a copy, which is kept by texture id and refreshed when the texture's version
 * or filter has changed.
 */
#include "engine/render/sdl/SdlRenderer.h"

#include <SDL.h>  // Required for: SDL_RenderGeometryRaw and the rest of the renderer API

#include <cstddef>  // Required for: offsetof

#include "engine/base/Log.h"

namespace qe {

// Vertex colours are handed to SDL as SDL_Color.
static_assert(sizeof(Color4B) == sizeof(SDL_Color) &&
                  offsetof(Color4B, g) == offsetof(SDL_Color, g) &&
                  offsetof(Color4B, b) == offsetof(SDL_Color, b) &&
                  offsetof(Color4B, a) == offsetof(SDL_Color, a),
              "Color4B must have SDL_Color's layout");
static_assert(sizeof(PixelRect) == sizeof(SDL_Rect), "PixelRect must have SDL_Rect's layout");

namespace {
SDL_ScaleMode scaleModeFor(TextureFilter filter) {
  return filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}
}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, int logicalWidth,
                                                          int logicalHeight, bool vsync,
                                                          bool software, std::string* why) {
  std::unique_ptr<SdlRenderer> r(new SdlRenderer());
  // Index -1 below lets SDL take the first driver that supports these flags.
  const Uint32 flags = (software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) |
                       (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  r->_renderer.reset(SDL_CreateRenderer(window, -1, flags));
  if (!r->_renderer) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  r->_name = software ? "software-window" : "accelerated";
  r->setLogicalSize(logicalWidth, logicalHeight);
  return r;
}

const char* SdlRenderer::driverName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_renderer.get(), &info) != 0 || !info.name) return "";
  return info.name;
}

std::string SdlRenderer::glRendererString() const {
  const std::string driver = driverName();
  // A prefix test: "opengl" and "opengles2" pass, while "software" gives an empty string.
  if (driver.rfind("opengl", 0) != 0) return std::string();
  // The renderer's context is current on this thread once it exists.
  constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
  using GetString = const unsigned char* (*)(unsigned);
  // Looked up at run time, so the engine needs no link to a GL library; the lookup may give null.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : std::string();
}

void SdlRenderer::setLogicalSize(int width, int height) {
  _width = width;
  _height = height;
  SDL_RenderSetLogicalSize(_renderer.get(), width, height);
}

void SdlRenderer::beginFrame(const Color4B& clear) {
  Renderer::beginFrame(clear);
  SDL_Renderer* r = _renderer.get();
  // A clip left from the last frame would cut the fill below.
  SDL_RenderSetClipRect(r, nullptr);
  // Letterbox bars are black; the frame itself takes the clear colour.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  // SDL_RenderClear covers the whole target and ignores the viewport, so it paints the bars too.
  // SDL_RenderFillRect with no rectangle stays inside the viewport, which is the logical frame.
  // Blending is off so that a translucent clear colour is written as it is.
  SDL_RenderClear(r);
  SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderFillRect(r, nullptr);
  // Untextured triangles (solid rectangles) take the draw blend mode: translucent
  // colours must blend over the frame, not overwrite it.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::setClip(const PixelRect* clip) {
  if (!clip) {
    SDL_RenderSetClipRect(_renderer.get(), nullptr);
    return;
  }
  const SDL_Rect rect{clip->x, clip->y, clip->w, clip->h};
  SDL_RenderSetClipRect(_renderer.get(), &rect);
}

// Returns the up-to-date device copy, or nullptr when none can be created. The map lookup adds an
// empty entry for a new id, which counts as out of date because it has no texture.
SDL_Texture* SdlRenderer::_deviceTexture(const Texture& texture) {
  DeviceCopy& copy = _textures[texture.id()];
  SDL_Surface* pixels = texture.surface();
  if (!copy.texture || copy.version != texture.version()) {
    int w = 0, h = 0;
    if (copy.texture) SDL_QueryTexture(copy.texture.get(), nullptr, nullptr, &w, &h);
    // A device texture can't change size, so only a new size needs a new one. A 64x64 image going
    // from version 3 to 4 just uploads its pixels; if it became 128x64, its copy would be replaced
    // first.
    if (!copy.texture || w != pixels->w || h != pixels->h) {
      copy.texture.reset(SDL_CreateTexture(_renderer.get(), SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, pixels->w, pixels->h));
      if (!copy.texture) {
        logOnce(LogLevel::Warn, "RENDER: cannot create a device texture for " + texture.getName() +
                                    ": " + SDL_GetError());
        // Removes the empty entry so the next draw starts afresh. The reference copy is dead from
        // here on.
        _textures.erase(texture.id());
        return nullptr;
      }
      SDL_SetTextureBlendMode(copy.texture.get(), SDL_BLENDMODE_BLEND);
      copy.filter = texture.getFilter();
      SDL_SetTextureScaleMode(copy.texture.get(), scaleModeFor(copy.filter));
    }
    // SDL converts nothing here: the surface must already hold RGBA32 pixels, and its pitch covers
    // any row padding.
    SDL_UpdateTexture(copy.texture.get(), nullptr, pixels->pixels, pixels->pitch);
    copy.version = texture.version();
  }
  // The filter can change without a new version, and switching it needs no upload.
  if (copy.filter != texture.getFilter()) {
    copy.filter = texture.getFilter();
    SDL_SetTextureScaleMode(copy.texture.get(), scaleModeFor(copy.filter));
  }
  return copy.texture.get();
}

void SdlRenderer::drawGeometry(const Texture* texture, const RenderVertex* vertices,
                               int vertexCount, const int* indices, int indexCount) {
  // Empty batches stop before the base class sees them, and vertices[0] below needs at least one
  // vertex.
  if (vertexCount <= 0 || indexCount <= 0) return;
  Renderer::drawGeometry(texture, vertices, vertexCount, indices, indexCount);
  SDL_Texture* device = texture ? _deviceTexture(*texture) : nullptr;
  // Passing a null device on would draw the triangles as solid colour, so the batch is dropped
  // instead.
  if (texture && !device) return;
  constexpr int stride = sizeof(RenderVertex);
  // SDL reads positions, colours and texture coordinates straight from the interleaved vertices,
  // stepping one RenderVertex each time. This relies on y following x and v following u as floats.
  SDL_RenderGeometryRaw(_renderer.get(), device, &vertices[0].x, stride,
                        reinterpret_cast<const SDL_Color*>(&vertices[0].color), stride,
                        &vertices[0].u, stride, vertexCount, indices, indexCount, sizeof(int));
}

void SdlRenderer::present() {
  Renderer::present();
  SDL_RenderPresent(_renderer.get());
}

// Call it after drawing and before present, since SDL doesn't promise the back buffer's contents
// afterwards. Returns nullptr when the surface can't be created or the read fails.
SurfaceOwner SdlRenderer::readPixels() {
  SDL_RenderFlush(_renderer.get());
  // The letterboxed frame in real drawable pixels.
  SDL_Rect viewport;
  float sx = 1, sy = 1;
  SDL_RenderGetViewport(_renderer.get(), &viewport);
  SDL_RenderGetScale(_renderer.get(), &sx, &sy);
  // The viewport comes back in logical units, so the scale turns it into drawable pixels: 800x600
  // at scale 2 gives a 1600x1200 image. Fractions are cut off.
  int w = static_cast<int>(viewport.w * sx), h = static_cast<int>(viewport.h * sy);
  SurfaceOwner shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!shot) return nullptr;
  if (SDL_RenderReadPixels(_renderer.get(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                           shot->pitch) != 0) {
    QE_LOGW("RENDER: cannot read the frame: %s", SDL_GetError());
    return nullptr;
  }
  return shot;
}

}  // namespace qe
