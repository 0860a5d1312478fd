#include "engine/render/RenderContext.h"

#include <algorithm>  // Required for: std::min, std::max
#include <cassert>
#include <cmath>  // Required for: std::floor, std::ceil

#include "engine/render/Texture.h"

namespace qe {

RenderContext::RenderContext(Renderer& renderer, const AffineTransform& projection)
    : _renderer(renderer), _projection(projection) {
  _vertices.reserve(4096);
  _indices.reserve(6144);
}

RenderContext::~RenderContext() { _submit(); }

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
  const AffineTransform m = AffineTransform::concat(world, _projection);
  const float x0 = local.getMinX(), x1 = local.getMaxX(), y0 = local.getMinY(),
              y1 = local.getMaxY();
  const Vec2 corners[4] = {m.apply(Vec2(x0, y0)), m.apply(Vec2(x1, y0)), m.apply(Vec2(x0, y1)),
                           m.apply(Vec2(x1, y1))};
  // Wholly outside the area drawing can reach (the clip, or the frame): not submitted.
  PixelRect area{0, 0, _renderer.outputWidth(), _renderer.outputHeight()};
  const bool clipped = _currentClip(area);
  float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  if (maxX <= static_cast<float>(area.x) || minX >= static_cast<float>(area.x + area.w) ||
      maxY <= static_cast<float>(area.y) || minY >= static_cast<float>(area.y + area.h) ||
      area.w <= 0 || area.h <= 0)
    return;

  const Vec2* t[4] = {&uv.bl, &uv.br, &uv.tl, &uv.tr};
  RenderVertex quad[4];
  for (int i = 0; i < 4; ++i)
    quad[i] = RenderVertex{corners[i].x, corners[i].y, t[i]->x, t[i]->y, color};
  if (!clipped && _coversFrame(texture, quad, color)) {
    // Nothing drawn so far can show: the frame starts again with this quad.
    flush();
    _firstShown = _batches.size();
  }
  if (!_batchOpen || texture != _batchTexture) {
    flush();
    _batchTexture = texture;
    PixelRect clip;
    const bool hasClip = _currentClip(clip);
    _batches.push_back(Batch{texture, static_cast<int>(_vertices.size()),
                             static_cast<int>(_indices.size()), static_cast<int>(_indices.size()),
                             hasClip, clip});
    _batchOpen = true;
  }
  Batch& batch = _batches.back();
  const int base = static_cast<int>(_vertices.size()) - batch.vertexBegin;
  _vertices.insert(_vertices.end(), quad, quad + 4);
  // Two triangles: bl, br, tl and br, tr, tl.
  const int indices[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
  _indices.insert(_indices.end(), indices, indices + 6);
  batch.indexEnd = static_cast<int>(_indices.size());
}

bool RenderContext::_coversFrame(const Texture* texture, const RenderVertex* q,
                                 const Color4B& color) const {
  if (color.a != 255) return false;
  // Upright (edges along the axes) and over the whole frame.
  if (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[2].x || q[1].x != q[3].x) return false;
  const float w = static_cast<float>(_renderer.outputWidth()),
              h = static_cast<float>(_renderer.outputHeight());
  if (std::min(q[0].x, q[1].x) > 0.0f || std::max(q[0].x, q[1].x) < w ||
      std::min(q[0].y, q[2].y) > 0.0f || std::max(q[0].y, q[2].y) < h)
    return false;
  if (!texture) return true;
  // Every texel it can sample is opaque (one texel around for linear sampling).
  const float tw = static_cast<float>(texture->getPixelsWide()),
              th = static_cast<float>(texture->getPixelsHigh());
  float u0 = q[0].u, u1 = q[0].u, v0 = q[0].v, v1 = q[0].v;
  for (int i = 1; i < 4; ++i) {
    u0 = std::min(u0, q[i].u);
    u1 = std::max(u1, q[i].u);
    v0 = std::min(v0, q[i].v);
    v1 = std::max(v1, q[i].v);
  }
  return texture->isOpaqueIn(
      static_cast<int>(std::floor(u0 * tw)) - 1, static_cast<int>(std::floor(v0 * th)) - 1,
      static_cast<int>(std::ceil(u1 * tw)) + 1, static_cast<int>(std::ceil(v1 * th)) + 1);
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
  _clips.push_back(PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void RenderContext::popClip() {
  assert(!_clips.empty() && "popClip without pushClip: pair every pushClip with one popClip");
  if (_clips.empty()) return;
  flush();
  _clips.pop_back();
}

bool RenderContext::_currentClip(PixelRect& clip) const {
  if (_clips.empty()) return false;
  clip = _clips.back();
  return true;
}

void RenderContext::flush() { _batchOpen = false; }

void RenderContext::_submit() {
  flush();
  bool clipped = false;
  PixelRect applied;
  auto same = [](const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  for (std::size_t i = _firstShown; i < _batches.size(); ++i) {
    const Batch& b = _batches[i];
    if (b.clipped != clipped || (clipped && !same(b.clip, applied))) {
      if (!b.clipped) {
        _renderer.setClip(nullptr);
      } else if (b.clip.w <= 0 || b.clip.h <= 0) {
        // An empty clip: SDL treats a zero-sized rectangle as "no clip", so clip
        // to a single pixel outside the frame instead.
        const PixelRect outside{-2, -2, 1, 1};
        _renderer.setClip(&outside);
      } else {
        _renderer.setClip(&b.clip);
      }
      clipped = b.clipped;
      applied = b.clip;
    }
    const int vertexEnd =
        i + 1 < _batches.size() ? _batches[i + 1].vertexBegin : static_cast<int>(_vertices.size());
    if (b.indexEnd > b.indexBegin) {
      _renderer.drawGeometry(b.texture, _vertices.data() + b.vertexBegin, vertexEnd - b.vertexBegin,
                             _indices.data() + b.indexBegin, b.indexEnd - b.indexBegin);
    }
  }
  if (clipped) _renderer.setClip(nullptr);
  _batches.clear();
  _vertices.clear();
  _indices.clear();
  _firstShown = 0;
}

}  // namespace qe
