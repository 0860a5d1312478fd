// RenderContext: what Node::draw receives. Collects quads and triangles in
// design units, maps them to output pixels through the projection, and hands
// them to the Renderer in batches: consecutive geometry on one texture (and
// one clip) goes out in a single drawGeometry call, so a batch node's children,
// or any run of sprites from one sheet, cost one call. Draw order is the order
// of the calls. What cannot show is never submitted: a quad wholly outside the
// frame or the current clip, and everything drawn before an opaque quad that
// covers the whole frame (the batches are held until the frame ends, then
// sent from the last such quad on). Each batch is told the largest opaque
// rectangle a later batch paints (Renderer::setCoveredLater), so a back end
// can leave out what would be painted over. Engine thread only; one context
// per frame.
// Depends on: engine/base/Types.h, engine/render/Renderer.h, engine/render/Texture.h.
#pragma once

#include <vector>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

namespace qe {

// Texture coordinates (normalised, v down) of a quad's four corners.
struct QuadTexCoords {
  Vec2 bl, br, tl, tr;
  // The sub-rectangle (u0, v0)-(u1, v1) of a texture, upright.
  static QuadTexCoords upright(float u0, float v0, float u1, float v1) {
    return {{u0, v1}, {u1, v1}, {u0, v0}, {u1, v0}};
  }
};

class RenderContext {
 public:
  // projection maps design units (origin bottom left, y up) to output pixels.
  RenderContext(Renderer& renderer, const AffineTransform& projection);
  ~RenderContext();  // flushes
  RenderContext(const RenderContext&) = delete;
  RenderContext& operator=(const RenderContext&) = delete;

  // The projection of a frame of frameWidth x frameHeight pixels showing the
  // design-unit rectangle `visible` (the Director's visible area).
  static AffineTransform projectionFor(int frameWidth, int frameHeight, const Rect& visible);

  // A quad covering `local` (content space of the node whose world transform
  // is given), sampled from texture (nullptr: plain colour). The texture must
  // stay alive until the context ends. Texture axes must run along the quad's
  // (u with x, v with y, either direction): SDL's software renderer blits
  // upright quads and cannot turn an image inside one.
  void drawQuad(const Texture* texture, const AffineTransform& world, const Rect& local,
                const QuadTexCoords& uv, const Color4B& color);
  void drawSolidRect(const AffineTransform& world, const Rect& local, const Color4B& color) {
    drawQuad(nullptr, world, local, QuadTexCoords{}, color);
  }

  // Restricts drawing to a rectangle given in a node's content space (its
  // axis-aligned hull on screen), intersected with the current clip. Calls
  // must pair with popClip.
  void pushClip(const AffineTransform& world, const Rect& local);
  void popClip();

  // Closes the pending batch (the next geometry starts a new one); the
  // batches go to the renderer when the context ends.
  void flush();

  Renderer& renderer() const { return _renderer; }
  const AffineTransform& projection() const { return _projection; }

 private:
  // One drawGeometry call to come: its texture, its ranges of _vertices and
  // _indices (indices relative to its first vertex) and its clip.
  struct Batch {
    const Texture* texture;
    int vertexBegin, indexBegin, indexEnd;
    bool clipped;
    PixelRect clip;
  };
  // The clip that applies to geometry drawn now, as the renderer gets it.
  bool _currentClip(PixelRect& clip) const;
  // True when the quad (output pixels) paints every pixel it covers within
  // `area` with opaque colour whatever lies under it; `cover`: those pixels.
  bool _paintsOver(const Texture* texture, const RenderVertex* quad, const Color4B& color,
                   const PixelRect& area, PixelRect& cover) const;
  void _submit();

  Renderer& _renderer;
  AffineTransform _projection;
  const Texture* _batchTexture = nullptr;
  bool _batchOpen = false;
  std::vector<RenderVertex> _vertices;
  std::vector<int> _indices;
  std::vector<Batch> _batches;
  std::size_t _firstShown = 0;  // batches before this one are hidden by an opaque quad
  // Large opaque rectangles and the batches they are drawn in, in draw order.
  struct Cover {
    std::size_t batch;
    PixelRect area;
  };
  std::vector<Cover> _covers;
  std::vector<PixelRect> _clips;
};

}  // namespace qe
