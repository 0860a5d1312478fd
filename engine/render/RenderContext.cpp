/*
 * Collects textured quads in frame pixels and hands them to the renderer in one go when the
 * context is destroyed. Quads that follow each other with the same texture and clip share a batch;
 * a texture change, a clip change or flush() starts a new one. Holding everything back lets later
 * drawing cancel earlier work: an opaque quad over the whole frame drops the batches before it,
 * and large opaque rectangles are announced to the renderer ahead of the batches they will hide.
 * Batches, vertices, indices and covers refer to each other by position, so they are only appended
 * to until _submit() empties them together.
 */
#include "engine/render/RenderContext.h"

#include <algorithm>  // Required for: std::min, std::max
#include <cassert>
#include <cmath>  // Required for: std::floor, std::ceil

#include "engine/render/Texture.h"

namespace qe {

RenderContext::RenderContext(Renderer& renderer, const AffineTransform& projection)
    : _renderer(renderer), _projection(projection) {
  // Room for 1024 quads, at 4 vertices and 6 indices each, before the arrays have to grow.
  _vertices.reserve(4096);
  _indices.reserve(6144);
}

// Drawing reaches the renderer only here, so the renderer must outlive the context.
RenderContext::~RenderContext() { _submit(); }

// Maps design units, y up, to frame pixels, y down. With an 800x600 frame showing 400x300 units
// from (0, 0), both scales are 2: (0, 0) lands on (0, 600) and (400, 300) on (800, 0). An empty
// visible side falls back to scale 1 instead of dividing by zero.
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
  // Without a clip, area keeps the whole frame it was set to above.
  const bool clipped = _currentClip(area);
  // The bounding box of all four corners is needed because the world transform may rotate or
  // mirror the quad.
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

  // Same order as corners: bl, br, tl, tr. The index pattern and _paintsOver() rely on it.
  const Vec2* t[4] = {&uv.bl, &uv.br, &uv.tl, &uv.tr};
  RenderVertex quad[4];
  for (int i = 0; i < 4; ++i)
    quad[i] = RenderVertex{corners[i].x, corners[i].y, t[i]->x, t[i]->y, color};
  PixelRect cover;
  const bool covers = _paintsOver(texture, quad, color, area, cover);
  if (covers && !clipped && cover.x == 0 && cover.y == 0 && cover.w == _renderer.outputWidth() &&
      cover.h == _renderer.outputHeight()) {
    // Nothing drawn so far can show: the frame starts again with this quad.
    flush();
    // The flush just before forces this quad into a new batch, whose index becomes _firstShown;
    // added to an open batch it would be skipped with the old ones. Those stay in the arrays, so
    // positions remain valid, and their covers are no longer needed.
    _firstShown = _batches.size();
    _covers.clear();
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
  // A large opaque rectangle: what earlier batches put under it is wasted work.
  if (covers && cover.w * cover.h * 16 >= _renderer.outputWidth() * _renderer.outputHeight())
    _covers.push_back(Cover{_batches.size() - 1, cover});
  Batch& batch = _batches.back();
  // Indices count from the batch's first vertex, since _submit() passes a pointer to that vertex.
  // The third quad of a batch has base 8 and gets 8, 9, 10, 9, 11, 10.
  const int base = static_cast<int>(_vertices.size()) - batch.vertexBegin;
  _vertices.insert(_vertices.end(), quad, quad + 4);
  // Two triangles: bl, br, tl and br, tr, tl.
  const int indices[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
  _indices.insert(_indices.end(), indices, indices + 6);
  batch.indexEnd = static_cast<int>(_indices.size());
}

// True when the quad surely replaces every pixel in cover, which is cut to area so that a clipped
// quad claims nothing outside its clip. Any doubt must give false, because what lies under a cover
// may be left undrawn.
bool RenderContext::_paintsOver(const Texture* texture, const RenderVertex* q, const Color4B& color,
                                const PixelRect& area, PixelRect& cover) const {
  if (color.a != 255) return false;
  // Upright, with upright texture axes (edges and texture axes along the frame's).
  if (q[0].y != q[1].y || q[2].y != q[3].y || q[0].x != q[2].x || q[1].x != q[3].x) return false;
  // Mirrored texture coordinates pass this test; the min and max below put them in order.
  if (q[0].v != q[1].v || q[2].v != q[3].v || q[0].u != q[2].u || q[1].u != q[3].u) return false;
  int x0, x1, y0, y1;
  pixelSpan(std::min(q[0].x, q[1].x), std::max(q[0].x, q[1].x), area.x, area.x + area.w, x0, x1);
  pixelSpan(std::min(q[0].y, q[2].y), std::max(q[0].y, q[2].y), area.y, area.y + area.h, y0, y1);
  if (x0 >= x1 || y0 >= y1) return false;
  cover = PixelRect{x0, y0, x1 - x0, y1 - y0};
  if (!texture) return true;
  // Every texel it can sample is opaque: those under its pixel centres for
  // nearest sampling, one texel around them too for linear sampling.
  const float tw = static_cast<float>(texture->getPixelsWide()),
              th = static_cast<float>(texture->getPixelsHigh());
  const float u0 = std::min(q[0].u, q[1].u), u1 = std::max(q[0].u, q[1].u),
              v0 = std::min(q[0].v, q[2].v), v1 = std::max(q[0].v, q[2].v);
  // For u from 0.25 to 0.5 on a texture 64 texels wide, nearest asks about 16 to 32 and linear
  // about 15 to 33.
  const int around = texture->getFilter() == TextureFilter::Linear ? 1 : 0;
  return texture->isOpaqueIn(static_cast<int>(std::floor(u0 * tw)) - around,
                             static_cast<int>(std::floor(v0 * th)) - around,
                             static_cast<int>(std::ceil(u1 * tw)) + around,
                             static_cast<int>(std::ceil(v1 * th)) + around);
}

// Closes the batch first, so quads already added keep the old clip. Edges are rounded outwards:
// 10.3 to 20.2 becomes 10 to 21.
void RenderContext::pushClip(const AffineTransform& world, const Rect& local) {
  flush();
  Rect r = AffineTransform::concat(world, _projection).apply(local);
  int x0 = static_cast<int>(std::floor(r.getMinX())),
      y0 = static_cast<int>(std::floor(r.getMinY()));
  int x1 = static_cast<int>(std::ceil(r.getMaxX())), y1 = static_cast<int>(std::ceil(r.getMaxY()));
  // The stored outer clip is already cut by those around it, so meeting the innermost one is
  // enough. Rectangles that don't meet give size 0, and drawQuad() then rejects everything until
  // the pop.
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

// Leaves clip untouched when none is active; drawQuad() depends on that.
bool RenderContext::_currentClip(PixelRect& clip) const {
  if (_clips.empty()) return false;
  clip = _clips.back();
  return true;
}

// Sends nothing to the renderer; it only makes the next quad open a new batch.
void RenderContext::flush() { _batchOpen = false; }

void RenderContext::_submit() {
  flush();
  bool clipped = false;
  PixelRect applied;
  auto same = [](const PixelRect& a, const PixelRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  // The largest cover among those of batch k and later ones, for every k.
  for (std::size_t k = _covers.size(); k-- > 1;) {
    const PixelRect &r = _covers[k].area, &before = _covers[k - 1].area;
    // Working backwards carries the largest area forward to earlier entries: areas 100, 400, 200
    // become 400, 400, 200.
    if (r.w * r.h > before.w * before.h) _covers[k - 1].area = r;
  }
  // Covers were recorded in batch order, so this position only moves forward. Covers of batch i
  // itself are passed over, as that batch still has to be drawn.
  std::size_t nextCover = 0;
  const PixelRect* covered = nullptr;
  for (std::size_t i = _firstShown; i < _batches.size(); ++i) {
    const Batch& b = _batches[i];
    // What the largest opaque rectangle of a later batch paints over.
    while (nextCover < _covers.size() && _covers[nextCover].batch <= i) ++nextCover;
    const PixelRect* cover = nextCover < _covers.size() ? &_covers[nextCover].area : nullptr;
    if (cover != covered) {
      _renderer.setCoveredLater(cover);
      covered = cover;
    }
    // applied means something only while clipped is true, hence the order of the tests.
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
    // Vertices of successive batches lie end to end, so a batch stops where the next one begins.
    const int vertexEnd =
        i + 1 < _batches.size() ? _batches[i + 1].vertexBegin : static_cast<int>(_vertices.size());
    if (b.indexEnd > b.indexBegin) {
      _renderer.drawGeometry(b.texture, _vertices.data() + b.vertexBegin, vertexEnd - b.vertexBegin,
                             _indices.data() + b.indexBegin, b.indexEnd - b.indexBegin);
    }
  }
  // The renderer is left without a clip or cover from this context, before the covers are cleared.
  if (clipped) _renderer.setClip(nullptr);
  if (covered) _renderer.setCoveredLater(nullptr);
  _covers.clear();
  _batches.clear();
  _vertices.clear();
  _indices.clear();
  _firstShown = 0;
}

}  // namespace qe
