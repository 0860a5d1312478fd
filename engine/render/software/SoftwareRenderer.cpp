#include "engine/render/software/SoftwareRenderer.h"

#include <SDL.h>  // Required for: SDL_CreateRGBSurfaceWithFormat, SDL_ConvertSurfaceFormat

#include <algorithm>  // Required for: std::min, std::max, std::swap, std::clamp
#include <bit>        // Required for: std::endian
#include <cmath>      // Required for: std::floor, std::ceil, std::lround
#include <cstdint>
#include <cstring>  // Required for: memcpy
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the SSE2 span blend
#endif

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

namespace qe {
namespace {

// x / 255 rounded down, exact for x <= 65534 (every product sum below stays within 255 * 255).
inline unsigned div255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// Pixels handled whole: the four RGBA32 bytes loaded into one word (memory
// order kept, so the alpha byte's place in the word depends on endianness).
constexpr unsigned kAlphaShift = std::endian::native == std::endian::little ? 24 : 0;
constexpr std::uint32_t kAlphaMask = 0xFFu << kAlphaShift;

inline std::uint32_t loadPixel(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void storePixel(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline unsigned alphaOf(std::uint32_t px) { return (px >> kAlphaShift) & 0xFFu; }
inline std::uint32_t packPixel(unsigned r, unsigned g, unsigned b, unsigned a) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)};
  std::uint32_t v;
  std::memcpy(&v, bytes, 4);
  return v;
}

// Straight-alpha "over" of src (already modulated) onto dst, two channels per
// multiply in 16-bit lanes (each lane's sum stays <= 255 * 255, so no carry
// crosses a lane). The alpha lane is a source channel of 255:
// (255 a + d ia) / 255 = a + d ia / 255 exactly when rounding down. Right for
// every alpha, 0 and 255 included.
inline std::uint32_t blendPixel(std::uint32_t dst, std::uint32_t src) {
  const std::uint32_t a = alphaOf(src), ia = 255 - a;
  src |= kAlphaMask;
  auto div255Lanes = [](std::uint32_t x) {
    return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  };
  const std::uint32_t even = div255Lanes((src & 0x00FF00FFu) * a + (dst & 0x00FF00FFu) * ia);
  const std::uint32_t odd =
      div255Lanes(((src >> 8) & 0x00FF00FFu) * a + ((dst >> 8) & 0x00FF00FFu) * ia);
  return even | (odd << 8);
}

// blendPixel over a span: d[i] = src[i] over d[i]. Four pixels at a time in
// 16-bit lanes where SSE2 is there (the same arithmetic, the same bytes).
inline void blendSpan(std::uint8_t* d, const std::uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  if constexpr (kAlphaShift == 24) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    auto blend2 = [&](__m128i s16, __m128i d16) {
      // Each pixel's alpha in its four lanes; the source alpha lane itself becomes 255.
      const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
      const __m128i ia = _mm_sub_epi16(full, a);
      const __m128i x = _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s16, alphaLanes), a),
                                      _mm_mullo_epi16(d16, ia));
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      __m128i* dp = reinterpret_cast<__m128i*>(d + i * 4);
      const __m128i dv = _mm_loadu_si128(dp);
      const __m128i lo = blend2(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
      const __m128i hi = blend2(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
      _mm_storeu_si128(dp, _mm_packus_epi16(lo, hi));
    }
  }
#endif
  for (; i < n; ++i) storePixel(d + i * 4, blendPixel(loadPixel(d + i * 4), src[i]));
}

// Over-blends src onto the pixel at d, skipping the arithmetic for the common
// fully transparent and fully opaque source pixels.
inline void blendOnto(std::uint8_t* d, std::uint32_t src) {
  const unsigned a = alphaOf(src);
  if (a == 255) {
    storePixel(d, src);
  } else if (a != 0) {
    storePixel(d, blendPixel(loadPixel(d), src));
  }
}

// Colour modulation of texels (channel * colour / 255, rounded down): nothing
// for white, the alpha byte only for white with opacity.
struct Modulation {
  Color4B c;
  bool none, alphaOnly;
  explicit Modulation(const Color4B& col)
      : c(col),
        none(col == Color4B::WHITE),
        alphaOnly(col.r == 255 && col.g == 255 && col.b == 255) {}
  std::uint32_t apply(std::uint32_t px) const {
    if (none) return px;
    if (alphaOnly) {
      const std::uint32_t a = div255(alphaOf(px) * c.a);
      return (px & ~kAlphaMask) | (a << kAlphaShift);
    }
    std::uint8_t b[4];
    std::memcpy(b, &px, 4);
    return packPixel(div255(b[0] * c.r), div255(b[1] * c.g), div255(b[2] * c.b),
                     div255(b[3] * c.a));
  }
};

struct Sampler {
  const std::uint8_t* pixels = nullptr;
  int pitch = 0, w = 0, h = 0;
  bool linear = false;

  explicit Sampler(const Texture* t) {
    if (!t) return;
    SDL_Surface* s = t->surface();
    pixels = static_cast<const std::uint8_t*>(s->pixels);
    pitch = s->pitch;
    w = s->w;
    h = s->h;
    linear = t->getFilter() == TextureFilter::Linear;
  }
  const std::uint8_t* at(int x, int y) const { return pixels + y * pitch + x * 4; }
  // u, v normalised; clamp to the edge.
  void sample(float u, float v, unsigned out[4]) const {
    if (!linear) {
      // Truncation is floor for u, v >= 0; below 0 the clamp gives 0 anyway.
      int x = std::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
      int y = std::clamp(static_cast<int>(v * static_cast<float>(h)), 0, h - 1);
      const std::uint8_t* p = at(x, y);
      for (int k = 0; k < 4; ++k) out[k] = p[k];
      return;
    }
    float fx = u * static_cast<float>(w) - 0.5f, fy = v * static_cast<float>(h) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    const std::uint8_t *p00 = at(xa, ya), *p10 = at(xb, ya), *p01 = at(xa, yb), *p11 = at(xb, yb);
    for (int k = 0; k < 4; ++k) {
      float top = p00[k] + (p10[k] - p00[k]) * tx, bottom = p01[k] + (p11[k] - p01[k]) * tx;
      // Channels are never negative, so adding a half rounds.
      // NOLINTNEXTLINE(bugprone-incorrect-roundings)
      out[k] = static_cast<unsigned>(top + (bottom - top) * ty + 0.5f);
    }
  }
};

// Integer division rounding up / down, for a >= 0 and b > 0 (ceil) or any a (floor).
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Pixels whose centres lie in [a, b).
inline void span(float a, float b, int limit0, int limit1, int& first, int& end) {
  first = std::max(limit0, static_cast<int>(std::ceil(a - 0.5f)));
  end = std::min(limit1, static_cast<int>(std::ceil(b - 0.5f)));
}

}  // namespace

std::unique_ptr<SoftwareRenderer> SoftwareRenderer::create(int width, int height) {
  std::unique_ptr<SoftwareRenderer> r(new SoftwareRenderer());
  r->_target.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!r->_target) {
    QE_LOGE("RENDER: cannot create a %dx%d offscreen surface: %s", width, height, SDL_GetError());
    return nullptr;
  }
  r->_width = width;
  r->_height = height;
  r->_clip = PixelRect{0, 0, width, height};
  return r;
}

void SoftwareRenderer::beginFrame(const Color4B& clear) {
  Renderer::beginFrame(clear);
  _clip = PixelRect{0, 0, _width, _height};
  const std::uint8_t c[4] = {clear.r, clear.g, clear.b, clear.a};
  auto* row0 = static_cast<std::uint8_t*>(_target->pixels);
  for (int x = 0; x < _width; ++x) std::memcpy(row0 + x * 4, c, 4);
  for (int y = 1; y < _height; ++y)
    std::memcpy(row0 + y * _target->pitch, row0, static_cast<std::size_t>(_width) * 4);
}

void SoftwareRenderer::setClip(const PixelRect* clip) {
  if (!clip) {
    _clip = PixelRect{0, 0, _width, _height};
    return;
  }
  int x0 = std::max(clip->x, 0), y0 = std::max(clip->y, 0);
  int x1 = std::min(clip->x + clip->w, _width), y1 = std::min(clip->y + clip->h, _height);
  _clip = PixelRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SoftwareRenderer::drawGeometry(const Texture* texture, const RenderVertex* vertices,
                                    int vertexCount, const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  Renderer::drawGeometry(texture, vertices, vertexCount, indices, indexCount);
  if (_clip.w <= 0 || _clip.h <= 0) return;
  for (int i = 0; i + 2 < indexCount;) {
    // RenderContext's quads: base, base+1, base+2, base+1, base+3, base+2.
    if (i + 5 < indexCount) {
      const int b = indices[i];
      if (indices[i + 1] == b + 1 && indices[i + 2] == b + 2 && indices[i + 3] == b + 1 &&
          indices[i + 4] == b + 3 && indices[i + 5] == b + 2 && b >= 0 && b + 3 < vertexCount &&
          (_drawUprightQuad(texture, vertices + b) ||
           _drawQuarterTurnedQuad(texture, vertices + b))) {
        i += 6;
        continue;
      }
    }
    const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount) {
      _drawTriangle(texture, vertices[a], vertices[b], vertices[c]);
    }
    i += 3;
  }
}

bool SoftwareRenderer::_drawUprightQuad(const Texture* texture, const RenderVertex* q) {
  // q: bl, br, tl, tr of the quad (any orientation of flips, but upright).
  const RenderVertex &bl = q[0], &br = q[1], &tl = q[2], &tr = q[3];
  if (bl.y != br.y || tl.y != tr.y || bl.x != tl.x || br.x != tr.x) return false;
  if (bl.v != br.v || tl.v != tr.v || bl.u != tl.u || br.u != tr.u) return false;
  if (bl.color != br.color || bl.color != tl.color || bl.color != tr.color) return false;
  const Color4B col = bl.color;
  if (col.a == 0) return true;

  float x0 = bl.x, x1 = br.x, u0 = bl.u, u1 = br.u;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(u0, u1);
  }
  float y0 = tl.y, y1 = bl.y, v0 = tl.v, v1 = bl.v;
  if (y1 < y0) {
    std::swap(y0, y1);
    std::swap(v0, v1);
  }
  int xs, xe, ys, ye;
  span(x0, x1, _clip.x, _clip.x + _clip.w, xs, xe);
  span(y0, y1, _clip.y, _clip.y + _clip.h, ys, ye);
  if (xs >= xe || ys >= ye) return true;

  auto* target = static_cast<std::uint8_t*>(_target->pixels);
  const int pitch = _target->pitch;
  if (!texture) {
    // One row of the colour, copied (opaque) or blended onto each pixel row.
    thread_local std::vector<std::uint32_t> flatRow;
    const int n = xe - xs;
    flatRow.assign(static_cast<std::size_t>(n), packPixel(col.r, col.g, col.b, col.a));
    for (int y = ys; y < ye; ++y) {
      std::uint8_t* d = target + y * pitch + xs * 4;
      if (col.a == 255)
        std::memcpy(d, flatRow.data(), static_cast<std::size_t>(n) * 4);
      else
        blendSpan(d, flatRow.data(), n);
    }
    return true;
  }
  const Sampler s(texture);
  const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
  if (!s.linear) {
    // Texel columns per pixel column, computed once. Each texel row the quad
    // uses is fetched and modulated once into a row of pixels, cut into runs
    // of opaque pixels (copied) and partly transparent ones (blended); fully
    // transparent pixels are skipped. A magnified sprite reuses the row for
    // every pixel row that samples the same texel row.
    thread_local std::vector<int> columns;
    const int n = xe - xs;
    columns.resize(static_cast<std::size_t>(n));
    for (int x = xs; x < xe; ++x) {
      float u = u0 + (static_cast<float>(x) + 0.5f - x0) * du;
      columns[static_cast<std::size_t>(x - xs)] =
          std::clamp(static_cast<int>(std::floor(u * static_cast<float>(s.w))), 0, s.w - 1) * 4;
    }
    const int* col4 = columns.data();
    // The texel row is read in place when the columns step one texel at a
    // time to the right and nothing modulates it.
    bool inPlace = col == Color4B::WHITE;
    for (int i = 1; i < n && inPlace; ++i) inPlace = col4[i] == col4[i - 1] + 4;
    const Texture::TexelRows& shapes = texture->texelRows();
    _drawTexelRows(
        col, xs, n, ys, ye,
        [&](int y) {
          float v = v0 + (static_cast<float>(y) + 0.5f - y0) * dv;
          return std::clamp(static_cast<int>(std::floor(v * static_cast<float>(s.h))), 0, s.h - 1);
        },
        [&](int ty, std::uint32_t* buffer, TexelLine& line) {
          const Texture::TexelRows::Row& shape = shapes.rows[static_cast<std::size_t>(ty)];
          // Pixels whose columns fall in the row's visible texels (the
          // columns are monotonic, so they are one range).
          const int lo = shape.first * 4, hi = shape.end * 4;
          int begin = 0, end = n;
          while (begin < end && (col4[begin] < lo || col4[begin] >= hi)) ++begin;
          while (end > begin && (col4[end - 1] < lo || col4[end - 1] >= hi)) --end;
          line.begin = begin;
          line.end = end;
          line.opaque = shape.opaque;
          if (begin == end) return;
          const std::uint8_t* srow = s.pixels + ty * s.pitch;
          if (inPlace) {
            line.texels = reinterpret_cast<const std::uint32_t*>(srow + col4[0]);
            return;
          }
          for (int i = begin; i < end; ++i) buffer[i] = loadPixel(srow + col4[i]);
          line.texels = buffer;
        });
    return true;
  }
  unsigned px[4];
  for (int y = ys; y < ye; ++y) {
    float v = v0 + (static_cast<float>(y) + 0.5f - y0) * dv;
    std::uint8_t* d = target + y * pitch + xs * 4;
    for (int x = xs; x < xe; ++x, d += 4) {
      s.sample(u0 + (static_cast<float>(x) + 0.5f - x0) * du, v, px);
      blendOnto(d, packPixel(div255(px[0] * col.r), div255(px[1] * col.g), div255(px[2] * col.b),
                             div255(px[3] * col.a)));
    }
  }
  return true;
}

template <typename LineOf, typename Load>
void SoftwareRenderer::_drawTexelRows(const Color4B& color, int xs, int n, int ys, int ye,
                                      LineOf lineOf, Load load) {
  struct Run {
    int begin, end;
    bool opaque;
  };
  thread_local std::vector<std::uint32_t> buffer;
  thread_local std::vector<Run> runs;
  buffer.resize(static_cast<std::size_t>(n));
  runs.clear();
  const Modulation mod(color);
  auto* target = static_cast<std::uint8_t*>(_target->pixels);
  const int pitch = _target->pitch;
  const std::uint32_t* row = nullptr;
  int loaded = -1;
  for (int y = ys; y < ye; ++y) {
    const int id = lineOf(y);
    if (id != loaded) {
      loaded = id;
      TexelLine line;
      load(id, buffer.data(), line);
      runs.clear();
      if (line.begin >= line.end) continue;
      row = line.texels;
      if (!mod.none) {
        std::uint32_t* out = buffer.data();
        for (int i = line.begin; i < line.end; ++i) out[i] = mod.apply(row[i]);
        row = out;
      }
      // Modulation keeps full opacity only with a fully opaque colour.
      if (line.opaque && color.a == 255) {
        runs.push_back(Run{0, n, true});
      } else {
        for (int i = line.begin; i < line.end;) {
          const unsigned a = alphaOf(row[i]);
          if (a == 0) {
            ++i;
            continue;
          }
          int j = i + 1;
          if (a == 255) {
            while (j < line.end && alphaOf(row[j]) == 255) ++j;
          } else {
            while (j < line.end && alphaOf(row[j]) != 255 && alphaOf(row[j]) != 0) ++j;
          }
          runs.push_back(Run{i, j, a == 255});
          i = j;
        }
      }
    }
    std::uint8_t* d = target + y * pitch + xs * 4;
    for (const Run& r : runs) {
      if (r.opaque) {
        std::memcpy(d + r.begin * 4, row + r.begin, static_cast<std::size_t>(r.end - r.begin) * 4);
      } else {
        blendSpan(d + r.begin * 4, row + r.begin, r.end - r.begin);
      }
    }
  }
}

bool SoftwareRenderer::_drawQuarterTurnedQuad(const Texture* texture, const RenderVertex* q) {
  // q: bl, br, tl, tr of a quad turned by a quarter: the image's x runs down
  // or up the frame, its y across; u follows the frame's y, v its x.
  const RenderVertex &bl = q[0], &br = q[1], &tl = q[2], &tr = q[3];
  if (!texture || texture->getFilter() != TextureFilter::Nearest) return false;
  if (bl.x != br.x || tl.x != tr.x || bl.y != tl.y || br.y != tr.y) return false;
  if (bl.u != tl.u || br.u != tr.u || bl.v != br.v || tl.v != tr.v) return false;
  if (bl.color != br.color || bl.color != tl.color || bl.color != tr.color) return false;
  const Color4B col = bl.color;
  if (col.a == 0) return true;
  float x0 = bl.x, x1 = tl.x, v0 = bl.v, v1 = tl.v;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(v0, v1);
  }
  float y0 = bl.y, y1 = br.y, u0 = bl.u, u1 = br.u;
  if (y1 < y0) {
    std::swap(y0, y1);
    std::swap(u0, u1);
  }
  int xs, xe, ys, ye;
  span(x0, x1, _clip.x, _clip.x + _clip.w, xs, xe);
  span(y0, y1, _clip.y, _clip.y + _clip.h, ys, ye);
  if (xs >= xe || ys >= ye) return true;
  const Sampler s(texture);
  const float dv = (v1 - v0) / (x1 - x0), du = (u1 - u0) / (y1 - y0);
  // Texel rows per pixel column, computed once; each pixel row reads one texel column.
  thread_local std::vector<int> rowOffsets;
  const int n = xe - xs;
  rowOffsets.resize(static_cast<std::size_t>(n));
  for (int x = xs; x < xe; ++x) {
    const float v = v0 + (static_cast<float>(x) + 0.5f - x0) * dv;
    rowOffsets[static_cast<std::size_t>(x - xs)] =
        std::clamp(static_cast<int>(std::floor(v * static_cast<float>(s.h))), 0, s.h - 1) * s.pitch;
  }
  const int* offsets = rowOffsets.data();
  // Every pixel row reads the same texel rows: all opaque or all empty holds for the whole quad.
  const int rowA = offsets[0] / s.pitch, rowB = offsets[n - 1] / s.pitch;
  const Texture::TexelRows& shapes = texture->texelRows();
  const int rowLo = std::min(rowA, rowB), rowHi = std::max(rowA, rowB) + 1;
  if (shapes.allEmpty(rowLo, rowHi)) return true;
  const bool opaque = shapes.allOpaque(rowLo, rowHi);
  _drawTexelRows(
      col, xs, n, ys, ye,
      [&](int y) {
        const float u = u0 + (static_cast<float>(y) + 0.5f - y0) * du;
        return std::clamp(static_cast<int>(std::floor(u * static_cast<float>(s.w))), 0, s.w - 1);
      },
      [&](int tx, std::uint32_t* buffer, TexelLine& line) {
        const std::uint8_t* column = s.pixels + tx * 4;
        for (int i = 0; i < n; ++i) buffer[i] = loadPixel(column + offsets[i]);
        line = TexelLine{buffer, 0, n, opaque};
      });
  return true;
}

void SoftwareRenderer::_drawTriangle(const Texture* texture, const RenderVertex& a,
                                     const RenderVertex& bIn, const RenderVertex& cIn) {
  // Fixed point, 8 bits of sub-pixel: shared edges give exactly opposite edge values.
  auto fx = [](float v) { return static_cast<std::int64_t>(std::lround(v * 256.0f)); };
  const RenderVertex* b = &bIn;
  const RenderVertex* c = &cIn;
  std::int64_t ax = fx(a.x), ay = fx(a.y), bx = fx(b->x), by = fx(b->y), cx = fx(c->x),
               cy = fx(c->y);
  std::int64_t area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  if (area == 0) return;
  if (area < 0) {
    std::swap(b, c);
    std::swap(bx, cx);
    std::swap(by, cy);
    area = -area;
  }
  // Edge k is opposite vertex k; inside means every edge function >= 0. With
  // this winding (clockwise on screen, y down) an edge is "top" when it is
  // horizontal going right and "left" when it goes up; pixel centres exactly
  // on an edge belong to the triangle only for top and left edges.
  struct Edge {
    std::int64_t x0, y0, dx, dy;
    std::int64_t bias;
    std::int64_t at(std::int64_t px, std::int64_t py) const {
      return dx * (py - y0) - dy * (px - x0);
    }
  };
  auto edge = [](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    Edge e{x0, y0, x1 - x0, y1 - y0, 0};
    const bool top = e.dy == 0 && e.dx > 0;
    const bool left = e.dy < 0;
    e.bias = (top || left) ? 0 : -1;
    return e;
  };
  const Edge e0 = edge(bx, by, cx, cy), e1 = edge(cx, cy, ax, ay), e2 = edge(ax, ay, bx, by);
  const float minX = std::min({a.x, b->x, c->x}), maxX = std::max({a.x, b->x, c->x});
  const float minY = std::min({a.y, b->y, c->y}), maxY = std::max({a.y, b->y, c->y});
  int xs, xe, ys, ye;
  span(minX, maxX + 1.0f, _clip.x, _clip.x + _clip.w, xs, xe);
  span(minY, maxY + 1.0f, _clip.y, _clip.y + _clip.h, ys, ye);
  if (xs >= xe || ys >= ye) return;

  const Sampler s(texture);
  const float inv = 1.0f / static_cast<float>(area);
  // Attributes as a + (b - a) * l1 + (c - a) * l2, l1 = f1 / area, l2 = f2 / area.
  const float ub = (b->u - a.u) * inv, uc = (c->u - a.u) * inv, vb = (b->v - a.v) * inv,
              vc = (c->v - a.v) * inv;
  const bool uniform = a.color == b->color && a.color == c->color;
  auto* target = static_cast<std::uint8_t*>(_target->pixels);
  unsigned px[4] = {255, 255, 255, 255};
  const std::int64_t step0 = -e0.dy * 256, step1 = -e1.dy * 256, step2 = -e2.dy * 256;
  const float dudx = ub * static_cast<float>(step1) + uc * static_cast<float>(step2);
  const float dvdx = vb * static_cast<float>(step1) + vc * static_cast<float>(step2);
  const bool flatNearest = uniform && (!texture || !s.linear);
  thread_local std::vector<std::uint32_t> texels;
  const Modulation mod(a.color);
  const std::uint32_t flat = packPixel(a.color.r, a.color.g, a.color.b, a.color.a);
  const float texW = static_cast<float>(s.w), texH = static_cast<float>(s.h);
  const Texture::TexelRows* shapes = flatNearest && texture ? &texture->texelRows() : nullptr;
  for (int y = ys; y < ye; ++y) {
    const std::int64_t py = static_cast<std::int64_t>(y) * 256 + 128;
    const std::int64_t px0 = static_cast<std::int64_t>(xs) * 256 + 128;
    std::int64_t f0 = e0.at(px0, py), f1 = e1.at(px0, py), f2 = e2.at(px0, py);
    // The row's inside span [lo, hi): where every f + bias >= 0.
    std::int64_t lo = 0, hi = xe - xs;
    auto limit = [&](std::int64_t f, std::int64_t bias, std::int64_t step) {
      const std::int64_t v = f + bias;  // value at the span's first pixel
      if (step == 0) {
        if (v < 0) hi = 0;
      } else if (step > 0) {
        lo = std::max(lo, v >= 0 ? 0 : ceilDiv(-v, step));
      } else {
        hi = std::min(hi, v < 0 ? 0 : floorDiv(v, -step) + 1);
      }
    };
    limit(f0, e0.bias, step0);
    limit(f1, e1.bias, step1);
    limit(f2, e2.bias, step2);
    if (lo >= hi) continue;
    f1 += step1 * lo;
    f2 += step2 * lo;
    float u = a.u + ub * static_cast<float>(f1) + uc * static_cast<float>(f2);
    float v = a.v + vb * static_cast<float>(f1) + vc * static_cast<float>(f2);
    std::uint8_t* d = target + y * _target->pitch + (xs + static_cast<int>(lo)) * 4;
    if (flatNearest) {
      // One colour and nearest (or no) texture: whole-pixel fetch, modulate and blend.
      if (!texture) {
        for (std::int64_t x = lo; x < hi; ++x, d += 4) blendOnto(d, flat);
        continue;
      }
      // The row's texels are fetched first, then blended as one span; a span
      // whose texel rows (one either side for rounding) are all empty is
      // skipped, one whose rows are all opaque copied.
      const int n = static_cast<int>(hi - lo);
      const int tyA = static_cast<int>(v * texH),
                tyB = static_cast<int>((v + dvdx * static_cast<float>(n - 1)) * texH);
      const int rowLo = std::clamp(std::min(tyA, tyB) - 1, 0, s.h - 1),
                rowHi = std::clamp(std::max(tyA, tyB) + 1, 0, s.h - 1) + 1;
      if (shapes->allEmpty(rowLo, rowHi)) continue;
      texels.resize(static_cast<std::size_t>(n));
      std::uint32_t* row = texels.data();
      auto fetch = [&](auto modulate) {
        for (int i = 0; i < n; ++i, u += dudx, v += dvdx) {
          const int tx = std::clamp(static_cast<int>(u * texW), 0, s.w - 1);
          const int ty = std::clamp(static_cast<int>(v * texH), 0, s.h - 1);
          row[i] = modulate(loadPixel(s.at(tx, ty)));
        }
      };
      if (mod.none) {
        fetch([](std::uint32_t p) { return p; });
      } else {
        fetch([&](std::uint32_t p) { return mod.apply(p); });
      }
      if (a.color.a == 255 && shapes->allOpaque(rowLo, rowHi))
        std::memcpy(d, row, static_cast<std::size_t>(n) * 4);
      else
        blendSpan(d, row, n);
      continue;
    }
    for (std::int64_t x = lo; x < hi; ++x, d += 4, f1 += step1, f2 += step2, u += dudx, v += dvdx) {
      const float l1 = static_cast<float>(f1), l2 = static_cast<float>(f2);
      if (texture) s.sample(u, v, px);
      unsigned cr = a.color.r, cg = a.color.g, cb = a.color.b, ca = a.color.a;
      if (!uniform) {
        const float w1 = l1 * inv, w2 = l2 * inv, w0 = 1.0f - w1 - w2;
        auto lerp = [&](std::uint8_t ka, std::uint8_t kb, std::uint8_t kc) {
          return static_cast<unsigned>(
              std::clamp(ka * w0 + kb * w1 + kc * w2 + 0.5f, 0.0f, 255.0f));
        };
        cr = lerp(a.color.r, b->color.r, c->color.r);
        cg = lerp(a.color.g, b->color.g, c->color.g);
        cb = lerp(a.color.b, b->color.b, c->color.b);
        ca = lerp(a.color.a, b->color.a, c->color.a);
      }
      blendOnto(d, packPixel(div255(px[0] * cr), div255(px[1] * cg), div255(px[2] * cb),
                             div255(px[3] * ca)));
    }
  }
}

SurfaceOwner SoftwareRenderer::readPixels() {
  return SurfaceOwner(SDL_ConvertSurfaceFormat(_target.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

std::uint32_t SoftwareRenderer::pixelDigest() const {
  std::uint32_t h = 2166136261u;
  const auto* base = static_cast<const std::uint8_t*>(_target->pixels);
  for (int y = 0; y < _height; ++y) {
    const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * _target->pitch;
    for (int i = 0; i < _width * 4; ++i) h = (h ^ row[i]) * 16777619u;
  }
  return h;
}

}  // namespace qe
