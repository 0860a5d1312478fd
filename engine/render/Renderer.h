// Renderer: the drawing back-end interface. Takes batches of textured,
// coloured triangles already in output pixels (origin top-left, y down) and
// puts them on a frame. Back ends, all fed the same batches by RenderContext:
// SdlRenderer (the window, accelerated), SoftwareRenderer (an offscreen
// surface: screenshots without a display) and NullRenderer (headless: counts,
// draws nothing). Engine thread only.
// Depends on: engine/base/Types.h, engine/sdl/SdlHandles.h (no SDL headers).
#pragma once

#include <algorithm>  // Required for: std::min, std::max
#include <cmath>      // Required for: std::ceil
#include <cstdint>

#include "engine/base/Types.h"  // Required for: Color4B
#include "engine/sdl/SdlHandles.h"

namespace qe {

class Texture;

// One vertex as the back ends consume it: output pixels, normalised texture
// coordinates, straight (non-premultiplied) colour.
struct RenderVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  Color4B color;
};

// A rectangle of output pixels (origin top-left).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The pixels whose centres lie in [a, b) along one axis, within [limit0,
// limit1): [first, end), empty when first >= end. Upright rectangles cover
// these pixels in every back end that rasterises them itself.
inline void pixelSpan(float a, float b, int limit0, int limit1, int& first, int& end) {
  first = std::max(limit0, static_cast<int>(std::ceil(a - 0.5f)));
  end = std::min(limit1, static_cast<int>(std::ceil(b - 0.5f)));
}

// Counters since the last beginFrame(); tests and benchmarks read them.
struct RenderStats {
  int batches = 0;  // drawGeometry calls
  int triangles = 0;
  int frames = 0;  // present() calls since creation
};

class Renderer {
 public:
  Renderer();
  virtual ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  virtual const char* name() const = 0;
  // Size of the frame being drawn, in pixels.
  virtual int outputWidth() const = 0;
  virtual int outputHeight() const = 0;

  // Starts a frame cleared to the colour; resets the per-frame stats.
  virtual void beginFrame(const Color4B& clear);
  // Restricts drawing to the rectangle (output pixels); nullptr removes the clip.
  virtual void setClip(const PixelRect* clip) = 0;
  // Draws indexed triangles. texture may be nullptr (untextured, colour only);
  // the texture must stay alive during the call. Alpha blending is always on.
  virtual void drawGeometry(const Texture* texture, const RenderVertex* vertices, int vertexCount,
                            const int* indices, int indexCount);
  // Pixels a later draw of this frame paints over with opaque colour,
  // whatever lies under them: a back end may leave them out of what it draws
  // until the next call (nullptr: none). A hint; drawing them is also right.
  virtual void setCoveredLater(const PixelRect* /*area*/) {}
  // Shows the frame (window back end) or finishes it (software, null).
  virtual void present();
  // A copy of the finished frame as RGBA32, or nullptr when the back end keeps no pixels.
  virtual SurfaceOwner readPixels() = 0;

  // Frees the back end's copy of a texture (called by Texture's destructor).
  virtual void forgetTexture(std::uint64_t textureId) {}
  // Calls forgetTexture on every live renderer.
  static void forgetTextureEverywhere(std::uint64_t textureId);

  const RenderStats& stats() const { return _stats; }

 protected:
  RenderStats _stats;
};

// Headless back end: keeps the stats and a fixed output size, draws nothing.
class NullRenderer final : public Renderer {
 public:
  NullRenderer(int width, int height) : _width(width), _height(height) {}
  const char* name() const override { return "null"; }
  int outputWidth() const override { return _width; }
  int outputHeight() const override { return _height; }
  void setClip(const PixelRect*) override {}
  SurfaceOwner readPixels() override { return nullptr; }

 private:
  int _width, _height;
};

}  // namespace qe
