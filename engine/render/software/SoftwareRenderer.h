// SoftwareRenderer: the offscreen back end (screenshots, benchmarks, no
// display). It takes the same batches as the window's SDL renderer and
// rasterises them itself into an RGBA surface: upright quads (the common
// case: sprites, glyphs, colour layers) as rectangle spans, everything else
// (turned sprites) as triangles with the top-left fill rule, so the two halves
// of a quad never blend a pixel twice. Nearest or linear sampling per
// texture, colour modulation, straight-alpha blending, clip rectangles.
// Nearest-sampled upright quads, and those turned by a quarter, fetch each
// texel line once and copy opaque runs; blending works on whole pixels (four at a time with SSE2), with the
// same bytes as the per-channel formula.
// Written because SDL's own software renderer spends 10-25 microseconds per
// small blended, scaled sprite, several times the frame budget at 300 sprites.
// Depends on: engine/render (Renderer, Texture), SDL2 surfaces.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/Renderer.h"

namespace qe {

class SoftwareRenderer final : public Renderer {
 public:
  // nullptr (logged) when the surface cannot be made.
  static std::unique_ptr<SoftwareRenderer> create(int width, int height);

  const char* name() const override { return "software"; }
  int outputWidth() const override { return _width; }
  int outputHeight() const override { return _height; }

  void beginFrame(const Color4B& clear) override;
  void setClip(const PixelRect* clip) override;
  void drawGeometry(const Texture* texture, const RenderVertex* vertices, int vertexCount,
                    const int* indices, int indexCount) override;
  SurfaceOwner readPixels() override;
  // The frame itself (RGBA32, outputWidth x outputHeight), valid until the
  // renderer goes: a presenter copies it out after present().
  SDL_Surface* frame() const { return _target.get(); }
  // FNV-1a (32 bits) of the frame's pixels as drawn so far: a cheap way for
  // benchmarks and tests to see that two frames are the same.
  std::uint32_t pixelDigest() const;

 private:
  SoftwareRenderer() = default;
  // Four vertices from RenderContext::drawQuad drawn as one rectangle; false
  // when they are not an upright rectangle with upright texture axes.
  bool _drawUprightQuad(const Texture* texture, const RenderVertex* q);
  // The same for a quad turned by a quarter (nearest sampling only).
  bool _drawQuarterTurnedQuad(const Texture* texture, const RenderVertex* q);
  // Pixel rows ys..ye-1 of n pixels from xs: fetch(y, row) fills row with the
  // texels row y shows (row nullptr: only says which texel line that is) and
  // returns the line's number; a line is fetched, modulated and cut into
  // opaque and blended runs once for consecutive rows that share it.
  template <typename FetchRow>
  void _drawTexelRows(const Color4B& color, int xs, int n, int ys, int ye, FetchRow fetch);
  void _drawTriangle(const Texture* texture, const RenderVertex& a, const RenderVertex& b,
                     const RenderVertex& c);

  SurfaceOwner _target;  // RGBA32
  int _width = 0, _height = 0;
  PixelRect _clip;  // always within the frame
};

}  // namespace qe
