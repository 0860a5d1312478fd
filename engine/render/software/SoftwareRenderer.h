// SoftwareRenderer: the offscreen back end (screenshots, benchmarks, no
// display). It takes the same batches as the window's SDL renderer and
// rasterises them itself into an RGBA surface: upright quads (the common
// case: sprites, glyphs, colour layers) as rectangle spans, everything else
// (turned sprites) as triangles with the top-left fill rule, so the two halves
// of a quad never blend a pixel twice. Nearest or linear sampling per
// texture, colour modulation, straight-alpha blending, clip rectangles.
// Pixels that a later quad paints over (setCoveredLater) are left out by
// upright and quarter-turned quads. The clear of beginFrame waits for the
// frame's first draw, which then leaves out what that draw's first quad
// paints with opaque colour (a full-frame backdrop: nothing left to clear)
// and what is painted over later. Nearest-sampled upright quads, and those
// turned by a quarter, fetch each
// texel line once and copy opaque runs; what each texture row can show
// (Texture::texelRows) lets rows that are all opaque be copied without
// classifying texels, and fully transparent texels never be blended.
// Triangles step texture coordinates along each pixel row (the float sums of
// adding the step pixel by pixel, made without waiting on each: FloatSteps.h)
// and leave out samples whose texels are all fully transparent.
// Blending works on whole pixels (eight at a time with AVX2 where the
// processor has it, else four with SSE2; a run of one colour, such as a veil,
// with its side of the sum worked out once), with the same
// bytes as the per-channel formula.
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
  // Upright and quarter-turned quads leave out the pixels of the area.
  void setCoveredLater(const PixelRect* area) override;
  void drawGeometry(const Texture* texture, const RenderVertex* vertices, int vertexCount,
                    const int* indices, int indexCount) override;
  void present() override;
  SurfaceOwner readPixels() override;
  // The frame itself (RGBA32, outputWidth x outputHeight), valid until the
  // renderer goes: a presenter copies it out after present().
  SDL_Surface* frame();
  // FNV-1a (32 bits) of the frame's pixels as drawn so far: a cheap way for
  // benchmarks and tests to see that two frames are the same.
  std::uint32_t pixelDigest();

 private:
  SoftwareRenderer() = default;
  // Four vertices from RenderContext::drawQuad drawn as one rectangle; false
  // when they are not a rectangle along the frame's axes whose texture axes
  // run along its edges: upright (u with x) or, with `turned`, turned by a
  // quarter (v with x; nearest sampling only).
  bool _drawAxisQuad(const Texture* texture, const RenderVertex* q, bool turned);
  // The pixels the upright quad q paints with opaque colour whatever lies
  // under them, every one of them; false when it may blend or skip some.
  bool _paintsOpaque(const Texture* texture, const RenderVertex* q, PixelRect& area) const;
  // Does the clear beginFrame asked for, if it is still to do, leaving out
  // painted (nullptr: nothing) and what is painted over later.
  void _finishClear(const PixelRect* painted);
  // The pixels [begin, end) of the n from xs on row y that are painted over
  // later (begin == end: none).
  void _coveredIn(int y, int xs, int n, int& begin, int& end) const;
  // draw(begin, end) for the one or two ranges of the n pixels from xs on row
  // y that are not painted over later.
  template <typename Draw>
  void _drawUncovered(int y, int xs, int n, Draw draw) const;
  // What one texel line gives a pixel row: its n texels (the line itself
  // when they can be read in place, else the buffer filled), the pixels
  // [begin, end) outside which every texel is fully transparent, and whether
  // all n are fully opaque.
  struct TexelLine {
    const std::uint32_t* texels = nullptr;
    int begin = 0, end = 0;
    bool opaque = false;
  };
  // Pixel rows ys..ye-1 of n pixels from xs: lineOf(y) says which texel line
  // row y shows; load(line, buffer, out) fills out for it (buffer: room for
  // n texels). A line is loaded, modulated and cut into opaque and blended
  // runs once for consecutive rows that share it; a line known to be all
  // opaque is copied without looking at its texels, an empty one skipped.
  template <typename LineOf, typename Load>
  void _drawTexelRows(const Color4B& color, int xs, int n, int ys, int ye, LineOf lineOf,
                      Load load);
  void _drawTriangle(const Texture* texture, const RenderVertex& a, const RenderVertex& b,
                     const RenderVertex& c);

  SurfaceOwner _target;  // RGBA32
  int _width = 0, _height = 0;
  PixelRect _clip;     // always within the frame
  PixelRect _covered;  // within the frame; empty when nothing is painted over later
  bool _clearPending = false;
  Color4B _clearColour;
};

}  // namespace qe
