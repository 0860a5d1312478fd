/*
 * Implements the drawing behind Image over one row-major array of pixels, where pixel (x, y) sits
 * at y * _w + x. Most shapes end in blend(), which does the clipping and the source-over mixing,
 * while copying and flipping go through set(), which overwrites. Outlining and bevelling first
 * copy the image, so their tests read the state from before the call. Reads through get() yield
 * kClear outside the image, and the edge cases of several operations depend on that.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetgen {

namespace {
// Rounds to the nearest integer before clamping, so 138.75 becomes 139 and a channel that
// overshoots stops at 0 or 255 instead of wrapping round.
std::uint8_t clamp8(float v) {
  return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255));
}
}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
  return Rgba{clamp8(a.r + (b.r - a.r) * t), clamp8(a.g + (b.g - a.g) * t),
              clamp8(a.b + (b.b - a.b) * t), clamp8(a.a + (b.a - a.a) * t)};
}

// Above 1 the excess is the fraction of the way to white: channel 100 at 1.25 gives 100 + 155 *
// 0.25, rounded to 139. Below 1 it is a plain multiply, so 100 at 0.75 gives 75. Alpha is kept in
// both cases.
Rgba shade(Rgba c, float f) {
  if (f >= 1.0f) {
    float t = f - 1.0f;
    return Rgba{clamp8(c.r + (255 - c.r) * t), clamp8(c.g + (255 - c.g) * t),
                clamp8(c.b + (255 - c.b) * t), c.a};
  }
  return Rgba{clamp8(c.r * f), clamp8(c.g * f), clamp8(c.b * f), c.a};
}

Rgba withAlpha(Rgba c, int a) {
  c.a = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
  return c;
}

// Negative sizes become 0. The pixel count is computed from the already clamped members, which
// works because _w and _h are declared before _px.
Image::Image(int w, int h, Rgba fill)
    : _w(std::max(w, 0)), _h(std::max(h, 0)), _px(static_cast<size_t>(_w) * _h, fill) {}

void Image::set(int x, int y, Rgba c) {
  if (inside(x, y)) _px[y * _w + x] = c;
}

void Image::blend(int x, int y, Rgba c) {
  if (!inside(x, y) || c.a == 0) return;
  if (c.a == 255) {
    _px[y * _w + x] = c;
    return;
  }
  Rgba& d = _px[y * _w + x];
  // The early return for alpha 0 means sa is above 0 here, so oa is too and the division in ch()
  // is defined. Colours are stored unmultiplied, hence that division: over a fully transparent
  // pixel the result is the source colour and alpha unchanged.
  float sa = c.a / 255.0f, da = d.a / 255.0f;
  float oa = sa + da * (1 - sa);
  auto ch = [&](std::uint8_t s, std::uint8_t dd) {
    return clamp8((s * sa + dd * da * (1 - sa)) / oa);
  };
  d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), clamp8(oa * 255)};
}

void Image::fill(Rgba c) { std::fill(_px.begin(), _px.end(), c); }

void Image::fillRect(int x, int y, int w, int h, Rgba c) {
  for (int j = std::max(y, 0); j < std::min(y + h, _h); ++j)
    for (int i = std::max(x, 0); i < std::min(x + w, _w); ++i) blend(i, j, c);
}

void Image::rect(int x, int y, int w, int h, Rgba c) {
  // With w = 0 the end column x - 1 would lie left of x, and hline() would swap the two and draw
  // pixels instead of nothing.
  if (w <= 0 || h <= 0) return;
  hline(x, x + w - 1, y, c);
  hline(x, x + w - 1, y + h - 1, c);
  vline(x, y + 1, y + h - 2, c);
  vline(x + w - 1, y + 1, y + h - 2, c);
}

void Image::hline(int x0, int x1, int y, Rgba c) {
  if (x0 > x1) std::swap(x0, x1);
  for (int x = x0; x <= x1; ++x) blend(x, y, c);
}

void Image::vline(int x, int y0, int y1, Rgba c) {
  if (y0 > y1) std::swap(y0, y1);
  for (int y = y0; y <= y1; ++y) blend(x, y, c);
}

void Image::line(int x0, int y0, int x1, int y1, Rgba c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    blend(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    // Bresenham with dy held negative. e2 is taken once so that both tests see the same error, and
    // a step may move in x, y or both. From (0,0) to (2,1) the pixels are (0,0), (1,1) and (2,1).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Image::fillEllipse(int x, int y, int w, int h, Rgba c) {
  if (w <= 0 || h <= 0) return;
  float cx = x + w / 2.0f, cy = y + h / 2.0f, rx = w / 2.0f, ry = h / 2.0f;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      // Tests the pixel's centre, hence the 0.5. In a 4 x 4 box a corner gives 0.75² + 0.75² =
      // 1.125 and is left out; in a 3 x 3 box it gives about 0.89, so the whole box is filled.
      float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
      if (dx * dx + dy * dy <= 1.0f) blend(i, j, c);
    }
}

void Image::ellipse(int x, int y, int w, int h, Rgba c) {
  if (w <= 0 || h <= 0) return;
  float cx = x + w / 2.0f, cy = y + h / 2.0f, rx = w / 2.0f, ry = h / 2.0f;
  // Points outside the box count as outside the ellipse, so pixels touching the box edge are drawn
  // as border.
  auto in = [&](int i, int j) {
    if (i < x || j < y || i >= x + w || j >= y + h) return false;
    float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
  };
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (in(i, j) && (!in(i - 1, j) || !in(i + 1, j) || !in(i, j - 1) || !in(i, j + 1)))
        blend(i, j, c);
}

void Image::fillCircle(int cx, int cy, int r, Rgba c) {
  // The odd size 2r + 1 centres the circle on pixel (cx, cy); r = 0 gives one pixel.
  fillEllipse(cx - r, cy - r, 2 * r + 1, 2 * r + 1, c);
}

void Image::fillPolygon(const std::vector<int>& xy, Rgba c) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  int ymin = xy[1], ymax = xy[1];
  for (size_t i = 0; i < n; ++i) {
    ymin = std::min(ymin, xy[2 * i + 1]);
    ymax = std::max(ymax, xy[2 * i + 1]);
  }
  std::vector<float> xs;
  for (int y = ymin; y <= ymax; ++y) {
    // Vertices are integers and rows are sampled at their centres, so a scanline does not pass
    // through a vertex and horizontal edges give no crossing.
    float sy = y + 0.5f;
    xs.clear();
    for (size_t i = 0; i < n; ++i) {
      float x0 = xy[2 * i], y0 = xy[2 * i + 1];
      float x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
      if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy))
        xs.push_back(x0 + (sy - y0) / (y1 - y0) * (x1 - x0));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Takes the pixels whose centres lie from the left crossing up to, but not including, the
      // right one, so shapes sharing an edge do not both paint it. Crossings at 0 and 4 give
      // pixels 0 to 3.
      int a = static_cast<int>(std::ceil(xs[k] - 0.5f)),
          b = static_cast<int>(std::ceil(xs[k + 1] - 0.5f)) - 1;
      for (int x = a; x <= b; ++x) blend(x, y, c);
    }
  }
}

void Image::fillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c) {
  fillPolygon({x0, y0, x1, y1, x2, y2}, c);
}

void Image::fillRoundRect(int x, int y, int w, int h, int r, Rgba c) {
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // dx and dy count how far the pixel reaches into a corner zone, from 1 to r, and are 0
      // outside it. With r = 2 only the corner pixel goes (8 > 5); with r = 3 each corner loses
      // three pixels.
      int dx = i < r ? r - i : (i >= w - r ? i - (w - r - 1) : 0);
      int dy = j < r ? r - j : (j >= h - r ? j - (h - r - 1) : 0);
      if (dx * dx + dy * dy <= r * r + (r > 1 ? 1 : 0) || dx == 0 || dy == 0)
        blend(x + i, y + j, c);
    }
}

void Image::gradientV(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int j = 0; j < h; ++j) {
    // Dividing by h - 1 makes the last row exactly the bottom colour; a single row takes the top
    // colour and avoids dividing by zero.
    Rgba c = mix(top, bottom, h > 1 ? j / float(h - 1) : 0.0f);
    for (int i = 0; i < w; ++i) blend(x + i, y + j, c);
  }
}

void Image::outline(Rgba c, bool diagonal) {
  // Neighbours are read from the copy, otherwise freshly drawn outline pixels would count as
  // opaque and the outline would spread.
  Image src = *this;
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) {
      if (src.get(x, y).a != 0) continue;
      bool near = src.get(x - 1, y).a > 0 || src.get(x + 1, y).a > 0 || src.get(x, y - 1).a > 0 ||
                  src.get(x, y + 1).a > 0;
      if (diagonal)
        near = near || src.get(x - 1, y - 1).a > 0 || src.get(x + 1, y - 1).a > 0 ||
               src.get(x - 1, y + 1).a > 0 || src.get(x + 1, y + 1).a > 0;
      if (near) set(x, y, c);
    }
}

void Image::recolor(Rgba from, Rgba to) {
  for (auto& p : _px)
    if (p == from) p = to;
}

void Image::tint(Rgba t) {
  for (auto& p : _px) {
    if (p.a == 0) continue;
    p.r = static_cast<std::uint8_t>(p.r * t.r / 255);
    p.g = static_cast<std::uint8_t>(p.g * t.g / 255);
    p.b = static_cast<std::uint8_t>(p.b * t.b / 255);
  }
}

void Image::bevel(float light, float dark) {
  Image src = *this;
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) {
      Rgba p = src.get(x, y);
      if (p.a == 0) continue;
      // The image edge counts as transparent, and the top test comes first, so a run one pixel
      // high is only lightened.
      if (src.get(x, y - 1).a == 0)
        set(x, y, shade(p, light));
      else if (src.get(x, y + 1).a == 0)
        set(x, y, shade(p, dark));
    }
}

void Image::blit(const Image& src, int dx, int dy) {
  for (int y = 0; y < src._h; ++y)
    for (int x = 0; x < src._w; ++x) blend(dx + x, dy + y, src._px[y * src._w + x]);
}

// Unlike blit(), transparent source pixels are written too and erase what was there.
void Image::copy(const Image& src, int dx, int dy) {
  for (int y = 0; y < src._h; ++y)
    for (int x = 0; x < src._w; ++x) set(dx + x, dy + y, src._px[y * src._w + x]);
}

Image Image::sub(int x, int y, int w, int h) const {
  Image out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.set(i, j, get(x + i, y + j));
  return out;
}

Image Image::flippedX() const {
  Image out(_w, _h);
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) out.set(_w - 1 - x, y, get(x, y));
  return out;
}

Image Image::flippedY() const {
  Image out(_w, _h);
  for (int y = 0; y < _h; ++y)
    for (int x = 0; x < _w; ++x) out.set(x, _h - 1 - y, get(x, y));
  return out;
}

// Integer division maps each f x f block to one source pixel. A factor of 0 or less gives an empty
// image, and the loops never reach y / f.
Image Image::scaled(int f) const {
  Image out(_w * f, _h * f);
  for (int y = 0; y < out._h; ++y)
    for (int x = 0; x < out._w; ++x) out._px[y * out._w + x] = _px[(y / f) * _w + x / f];
  return out;
}

}  // namespace assetgen
