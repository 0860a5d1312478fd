#include "engine/render/RenderContext.h"

#include <algorithm>  // Required for: std::min, std::max
#include <cassert>
#include <cmath>  // Required for: std::floor, std::ceil

namespace qe {

RenderContext::RenderContext(Renderer& renderer, const AffineTransform& projection)
    : _renderer(renderer), _projection(projection) {
  _vertices.reserve(4096);
  _indices.reserve(6144);
}

RenderContext::~RenderContext() {
  flush();
  if (!_clips.empty()) _renderer.setClip(nullptr);
}

AffineTransform RenderContext::projectionFor(int frameWidth, int frameHeight, const Rect& visible) {
  float sx = visible.size.width > 0 ? frameWidth / visible.size.width : 1.0f;
  float sy = visible.size.height > 0 ? frameHeight / visible.size.height : 1.0f;
  // x' = (x - ox) * sx;  y' = frameHeight - (y - oy) * sy
  return AffineTransform(sx, 0, 0, -sy, -visible.origin.x * sx,
                         static_cast<float>(frameHeight) + visible.origin.y * sy);
}

void RenderContext::drawQuad(const Texture* texture, const AffineTransform& world,
                             const Rect& local, const QuadTexCoords& uv, const Color4B& color) {
  if (color.a == 0) return;
  if (texture != _batchTexture) {
    flush();
    _batchTexture = texture;
  }
  AffineTransform m = AffineTransform::concat(world, _projection);
  const Color4B c = color;
  const float x0 = local.getMinX(), x1 = local.getMaxX(), y0 = local.getMinY(),
              y1 = local.getMaxY();
  const int base = static_cast<int>(_vertices.size());
  auto put = [&](float x, float y, const Vec2& t) {
    Vec2 p = m.apply(Vec2(x, y));
    _vertices.push_back(RenderVertex{p.x, p.y, t.x, t.y, c});
  };
  put(x0, y0, uv.bl);
  put(x1, y0, uv.br);
  put(x0, y1, uv.tl);
  put(x1, y1, uv.tr);
  // Two triangles: bl, br, tl and br, tr, tl.
  const int quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
  _indices.insert(_indices.end(), quad, quad + 6);
}

void RenderContext::pushClip(const AffineTransform& world, const Rect& local) {
  flush();
  Rect r = AffineTransform::concat(world, _projection).apply(local);
  int x0 = static_cast<int>(std::floor(r.getMinX())),
      y0 = static_cast<int>(std::floor(r.getMinY()));
  int x1 = static_cast<int>(std::ceil(r.getMaxX())), y1 = static_cast<int>(std::ceil(r.getMaxY()));
  if (!_clips.empty()) {
    const PixelRect& outer = _clips.back();
    x0 = std::max(x0, outer.x);
    y0 = std::max(y0, outer.y);
    x1 = std::min(x1, outer.x + outer.w);
    y1 = std::min(y1, outer.y + outer.h);
  }
  PixelRect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  _clips.push_back(clip);
  _applyClip();
}

void RenderContext::popClip() {
  assert(!_clips.empty() && "popClip without pushClip: pair every pushClip with one popClip");
  if (_clips.empty()) return;
  flush();
  _clips.pop_back();
  _applyClip();
}

void RenderContext::_applyClip() {
  if (_clips.empty()) {
    _renderer.setClip(nullptr);
  } else if (_clips.back().w <= 0 || _clips.back().h <= 0) {
    // An empty clip: SDL treats a zero-sized rectangle as "no clip", so clip
    // to a single pixel outside the frame instead.
    PixelRect outside{-2, -2, 1, 1};
    _renderer.setClip(&outside);
  } else {
    _renderer.setClip(&_clips.back());
  }
}

void RenderContext::flush() {
  if (!_indices.empty()) {
    _renderer.drawGeometry(_batchTexture, _vertices.data(), static_cast<int>(_vertices.size()),
                           _indices.data(), static_cast<int>(_indices.size()));
  }
  _vertices.clear();
  _indices.clear();
}

}  // namespace qe
