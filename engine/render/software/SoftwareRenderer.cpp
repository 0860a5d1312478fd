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

#include "engine/base/Cpu.h"  // Required for: QE_AVX2, hasAvx2 (the AVX2 span blends)
#include "engine/base/Log.h"
#include "engine/render/Texture.h"
#include "engine/render/software/FloatSteps.h"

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

#if defined(QE_AVX2)
// The span blends eight pixels at a time with AVX2 (the same arithmetic as
// the SSE2 and scalar forms below, in 256-bit registers); each returns how
// many pixels it did, a multiple of eight.
//
// (x + 1 + (x >> 8)) >> 8 in every 16-bit lane: x / 255 rounded down.
#define QE_DIV255_AVX2(x) \
  _mm256_srli_epi16(      \
      _mm256_add_epi16(_mm256_add_epi16((x), _mm256_set1_epi16(1)), _mm256_srli_epi16((x), 8)), 8)

__attribute__((target("avx2"))) int blendSpanAvx2(std::uint8_t* d, const std::uint32_t* src,
                                                  int n) {
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i alphaLanes =
      _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i* dp = reinterpret_cast<__m256i*>(d + i * 4);
    const __m256i dv = _mm256_loadu_si256(dp);
    __m256i half[2];
    for (int h = 0; h < 2; ++h) {
      const __m256i s16 = h ? _mm256_unpackhi_epi8(sv, zero) : _mm256_unpacklo_epi8(sv, zero);
      const __m256i d16 = h ? _mm256_unpackhi_epi8(dv, zero) : _mm256_unpacklo_epi8(dv, zero);
      // Each pixel's alpha in its four lanes; the source alpha lane itself becomes 255.
      const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
      const __m256i x = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(s16, alphaLanes), a),
                                         _mm256_mullo_epi16(d16, _mm256_sub_epi16(full, a)));
      half[h] = QE_DIV255_AVX2(x);
    }
    _mm256_storeu_si256(dp, _mm256_packus_epi16(half[0], half[1]));
  }
  return i;
}

__attribute__((target("avx2"))) int blendFlatSpanAvx2(std::uint8_t* d, std::uint32_t src, int n) {
  const unsigned a = alphaOf(src);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i ia = _mm256_set1_epi16(static_cast<short>(255 - a));
  // r a, g a, b a and 255 a, for four pixels.
  const __m256i s16 =
      _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(src | kAlphaMask)), zero);
  const __m256i sa = _mm256_mullo_epi16(s16, _mm256_set1_epi16(static_cast<short>(a)));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* dp = reinterpret_cast<__m256i*>(d + i * 4);
    const __m256i dv = _mm256_loadu_si256(dp);
    const __m256i lo = _mm256_add_epi16(sa, _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), ia));
    const __m256i hi = _mm256_add_epi16(sa, _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), ia));
    _mm256_storeu_si256(dp, _mm256_packus_epi16(QE_DIV255_AVX2(lo), QE_DIV255_AVX2(hi)));
  }
  return i;
}
#undef QE_DIV255_AVX2

// The byte offsets of the texels nearest sampling reads at (us[i], vs[i]),
// eight at a time: the same float products, truncated the same way (a value
// beyond int's range gives INT_MIN either way, which the clamp makes 0).
__attribute__((target("avx2"))) int nearestOffsetsAvx2(const float* us, const float* vs, int n,
                                                       float w, float h, int xMax, int yMax,
                                                       int pitch, int* out) {
  const __m256 sw = _mm256_set1_ps(w), sh = _mm256_set1_ps(h);
  const __m256i zero = _mm256_setzero_si256(), xm = _mm256_set1_epi32(xMax),
                ym = _mm256_set1_epi32(yMax), p = _mm256_set1_epi32(pitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i tx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_loadu_ps(us + i), sw));
    const __m256i ty = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_loadu_ps(vs + i), sh));
    const __m256i x = _mm256_min_epi32(_mm256_max_epi32(tx, zero), xm);
    const __m256i y = _mm256_min_epi32(_mm256_max_epi32(ty, zero), ym);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_add_epi32(_mm256_mullo_epi32(y, p), _mm256_slli_epi32(x, 2)));
  }
  return i;
}
#endif

// blendPixel over a span: d[i] = src[i] over d[i]. Eight or four pixels at a
// time in 16-bit lanes where AVX2 or SSE2 is there (the same arithmetic, the
// same bytes).
inline void blendSpan(std::uint8_t* d, const std::uint32_t* src, int n) {
  int i = 0;
#if defined(QE_AVX2)
  if (hasAvx2()) i = blendSpanAvx2(d, src, n);
#endif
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

// n pixels of one colour (four at a time with SSE2).
inline void fillSpan(std::uint8_t* d, std::uint32_t colour, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), four);
#endif
  for (; i < n; ++i) storePixel(d + i * 4, colour);
}

// blendPixel of one colour over a span: the colour's side of the sum is the
// same for every pixel, so it is worked out once (the same bytes as blendSpan).
inline void blendFlatSpan(std::uint8_t* d, std::uint32_t src, int n) {
  int i = 0;
#if defined(QE_AVX2)
  if (hasAvx2()) i = blendFlatSpanAvx2(d, src, n);
#endif
#if defined(__SSE2__)
  if constexpr (kAlphaShift == 24) {
    const unsigned a = alphaOf(src);
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i ia = _mm_set1_epi16(static_cast<short>(255 - a));
    // r a, g a, b a and 255 a, for two pixels.
    const __m128i s16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src | kAlphaMask)), zero);
    const __m128i sa = _mm_mullo_epi16(s16, _mm_set1_epi16(static_cast<short>(a)));
    auto blend2 = [&](__m128i d16) {
      const __m128i x = _mm_add_epi16(sa, _mm_mullo_epi16(d16, ia));
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    for (; i + 4 <= n; i += 4) {
      __m128i* dp = reinterpret_cast<__m128i*>(d + i * 4);
      const __m128i dv = _mm_loadu_si128(dp);
      _mm_storeu_si128(dp, _mm_packus_epi16(blend2(_mm_unpacklo_epi8(dv, zero)),
                                            blend2(_mm_unpackhi_epi8(dv, zero))));
    }
  }
#endif
  for (; i < n; ++i) storePixel(d + i * 4, blendPixel(loadPixel(d + i * 4), src));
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
  void sample(float u, float v, unsigned out[4]) const { fetch<false>(u, v, out); }
  // sample(), except that when every texel it reads is fully transparent it
  // fills nothing and returns false: the sample's alpha would be 0, so
  // whatever modulates it, it blends as nothing.
  bool sampleShown(float u, float v, unsigned out[4]) const { return fetch<true>(u, v, out); }

  template <bool kSkipClear>
  bool fetch(float u, float v, unsigned out[4]) const {
    if (!linear) {
      // Truncation is floor for u, v >= 0; below 0 the clamp gives 0 anyway.
      int x = std::clamp(static_cast<int>(u * static_cast<float>(w)), 0, w - 1);
      int y = std::clamp(static_cast<int>(v * static_cast<float>(h)), 0, h - 1);
      const std::uint8_t* p = at(x, y);
      if (kSkipClear && p[3] == 0) return false;
      for (int k = 0; k < 4; ++k) out[k] = p[k];
      return true;
    }
    float fx = u * static_cast<float>(w) - 0.5f, fy = v * static_cast<float>(h) - 0.5f;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
    int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
    const std::uint8_t *p00 = at(xa, ya), *p10 = at(xb, ya), *p01 = at(xa, yb), *p11 = at(xb, yb);
    // Four alphas of 0 mix to exactly 0 for finite weights (a weight that is
    // not a number, from a coordinate that is not, would make it anything).
    if (kSkipClear && (p00[3] | p10[3] | p01[3] | p11[3]) == 0 && std::isfinite(tx + ty))
      return false;
    for (int k = 0; k < 4; ++k) {
      float top = p00[k] + (p10[k] - p00[k]) * tx, bottom = p01[k] + (p11[k] - p01[k]) * tx;
      // Channels are never negative, so adding a half rounds.
      // NOLINTNEXTLINE(bugprone-incorrect-roundings)
      out[k] = static_cast<unsigned>(top + (bottom - top) * ty + 0.5f);
    }
    return true;
  }
};

// Integer division rounding up / down, for a >= 0 and b > 0 (ceil) or any a (floor).
inline std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
inline std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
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
  _covered = PixelRect{};
  _clearPending = true;
  _clearColour = clear;
}

void SoftwareRenderer::_finishClear(const PixelRect* painted) {
  if (!_clearPending) return;
  _clearPending = false;
  const std::uint32_t colour =
      packPixel(_clearColour.r, _clearColour.g, _clearColour.b, _clearColour.a);
  auto* target = static_cast<std::uint8_t*>(_target->pixels);
  for (int y = 0; y < _height; ++y) {
    // The row's pixels left out: up to two ranges, in order.
    int skip[2][2];
    int count = 0;
    auto leaveOut = [&](const PixelRect& r) {
      if (r.w > 0 && y >= r.y && y < r.y + r.h) {
        skip[count][0] = r.x;
        skip[count][1] = r.x + r.w;
        ++count;
      }
    };
    if (painted) leaveOut(*painted);
    leaveOut(_covered);
    if (count == 2 && skip[1][0] < skip[0][0]) std::swap(skip[0], skip[1]);
    std::uint8_t* row = target + static_cast<std::ptrdiff_t>(y) * _target->pitch;
    int x = 0;
    for (int k = 0; k < count; ++k) {
      if (skip[k][0] > x) fillSpan(row + x * 4, colour, skip[k][0] - x);
      x = std::max(x, skip[k][1]);
    }
    if (x < _width) fillSpan(row + x * 4, colour, _width - x);
  }
}

void SoftwareRenderer::present() {
  _finishClear(nullptr);
  Renderer::present();
}

SDL_Surface* SoftwareRenderer::frame() {
  _finishClear(nullptr);
  return _target.get();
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

void SoftwareRenderer::setCoveredLater(const PixelRect* area) {
  _covered = PixelRect{};
  if (!area) return;
  const int x0 = std::max(area->x, 0), y0 = std::max(area->y, 0);
  const int x1 = std::min(area->x + area->w, _width), y1 = std::min(area->y + area->h, _height);
  if (x0 < x1 && y0 < y1) _covered = PixelRect{x0, y0, x1 - x0, y1 - y0};
}

void SoftwareRenderer::_coveredIn(int y, int xs, int n, int& begin, int& end) const {
  begin = end = 0;
  if (y < _covered.y || y >= _covered.y + _covered.h) return;
  begin = std::max(_covered.x - xs, 0);
  end = std::min(_covered.x + _covered.w - xs, n);
  if (begin >= end) begin = end = 0;
}

template <typename Draw>
void SoftwareRenderer::_drawUncovered(int y, int xs, int n, Draw draw) const {
  int coveredBegin, coveredEnd;
  _coveredIn(y, xs, n, coveredBegin, coveredEnd);
  if (coveredBegin >= coveredEnd) {
    draw(0, n);
    return;
  }
  if (coveredBegin > 0) draw(0, coveredBegin);
  if (coveredEnd < n) draw(coveredEnd, n);
}

void SoftwareRenderer::drawGeometry(const Texture* texture, const RenderVertex* vertices,
                                    int vertexCount, const int* indices, int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  Renderer::drawGeometry(texture, vertices, vertexCount, indices, indexCount);
  if (_clearPending) {
    // The first quad of the frame, when it paints its pixels opaquely, needs nothing under it.
    PixelRect painted;
    const int b = indices[0];
    const bool opaque = indexCount >= 6 && indices[1] == b + 1 && indices[2] == b + 2 &&
                        indices[3] == b + 1 && indices[4] == b + 3 && indices[5] == b + 2 &&
                        b >= 0 && b + 3 < vertexCount &&
                        _paintsOpaque(texture, vertices + b, painted);
    _finishClear(opaque ? &painted : nullptr);
  }
  if (_clip.w <= 0 || _clip.h <= 0) return;
  for (int i = 0; i + 2 < indexCount;) {
    // RenderContext's quads: base, base+1, base+2, base+1, base+3, base+2.
    if (i + 5 < indexCount) {
      const int b = indices[i];
      if (indices[i + 1] == b + 1 && indices[i + 2] == b + 2 && indices[i + 3] == b + 1 &&
          indices[i + 4] == b + 3 && indices[i + 5] == b + 2 && b >= 0 && b + 3 < vertexCount &&
          (_drawAxisQuad(texture, vertices + b, false) ||
           _drawAxisQuad(texture, vertices + b, true))) {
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

bool SoftwareRenderer::_paintsOpaque(const Texture* texture, const RenderVertex* q,
                                     PixelRect& area) const {
  // The same shape _drawAxisQuad draws upright: bl, br, tl, tr, u with x, v with y.
  const RenderVertex &bl = q[0], &br = q[1], &tl = q[2], &tr = q[3];
  if (bl.y != br.y || tl.y != tr.y || bl.x != tl.x || br.x != tr.x) return false;
  if (bl.v != br.v || tl.v != tr.v || bl.u != tl.u || br.u != tr.u) return false;
  if (bl.color != br.color || bl.color != tl.color || bl.color != tr.color) return false;
  if (bl.color.a != 255) return false;
  int xs, xe, ys, ye;
  pixelSpan(std::min(bl.x, br.x), std::max(bl.x, br.x), _clip.x, _clip.x + _clip.w, xs, xe);
  pixelSpan(std::min(bl.y, tl.y), std::max(bl.y, tl.y), _clip.y, _clip.y + _clip.h, ys, ye);
  if (xs >= xe || ys >= ye) return false;
  if (texture) {
    // One opaque colour (filled whatever the sampling), or nearest texels that
    // are all opaque (copied): every texel of the texture, or the one texel a
    // quad with fixed texture coordinates reads everywhere. A modulating
    // colour of full opacity keeps them opaque.
    const Texture::TexelRows& rows = texture->texelRows();
    const Modulation mod(bl.color);
    auto texel = [](float t, int size) {
      return std::clamp(static_cast<int>(std::floor(t * static_cast<float>(size))), 0, size - 1);
    };
    bool opaque = false;
    if (rows.oneColour) {
      opaque = alphaOf(mod.apply(rows.colour)) == 255;
    } else if (texture->getFilter() == TextureFilter::Nearest && !rows.rows.empty()) {
      const Sampler s(texture);
      opaque = rows.allOpaque(0, s.h) ||
               (bl.u == br.u && bl.v == tl.v &&
                alphaOf(mod.apply(loadPixel(s.at(texel(bl.u, s.w), texel(bl.v, s.h))))) == 255);
    }
    if (!opaque) return false;
  }
  area = PixelRect{xs, ys, xe - xs, ye - ys};
  return true;
}

bool SoftwareRenderer::_drawAxisQuad(const Texture* texture, const RenderVertex* q, bool turned) {
  // q: bl, br, tl, tr. Upright, the image's x runs along the frame's x (u with
  // x, v with y); turned by a quarter, it runs down or up the frame (v with x,
  // u with y). Either way the quad is a rectangle on the frame: `along` is
  // the texture coordinate that changes with the frame's x, `across` the one
  // that changes with its y, each in either direction (flips).
  const RenderVertex &bl = q[0], &tr = q[3];
  const RenderVertex& xEnd = turned ? q[2] : q[1];  // bl to xEnd: along the frame's x
  const RenderVertex& yEnd = turned ? q[1] : q[2];  // bl to yEnd: along the frame's y
  if (turned && (!texture || texture->getFilter() != TextureFilter::Nearest)) return false;
  auto along = [turned](const RenderVertex& v) { return turned ? v.v : v.u; };
  auto across = [turned](const RenderVertex& v) { return turned ? v.u : v.v; };
  if (bl.y != xEnd.y || yEnd.y != tr.y || bl.x != yEnd.x || xEnd.x != tr.x) return false;
  if (across(bl) != across(xEnd) || across(yEnd) != across(tr) || along(bl) != along(yEnd) ||
      along(xEnd) != along(tr))
    return false;
  if (bl.color != xEnd.color || bl.color != yEnd.color || bl.color != tr.color) return false;
  const Color4B col = bl.color;
  if (col.a == 0) return true;

  float x0 = bl.x, x1 = xEnd.x, a0 = along(bl), a1 = along(xEnd);
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(a0, a1);
  }
  float y0 = bl.y, y1 = yEnd.y, c0 = across(bl), c1 = across(yEnd);
  if (y1 < y0) {
    std::swap(y0, y1);
    std::swap(c0, c1);
  }
  int xs, xe, ys, ye;
  pixelSpan(x0, x1, _clip.x, _clip.x + _clip.w, xs, xe);
  pixelSpan(y0, y1, _clip.y, _clip.y + _clip.h, ys, ye);
  if (xs >= xe || ys >= ye) return true;
  const int n = xe - xs;

  auto* target = static_cast<std::uint8_t*>(_target->pixels);
  const int pitch = _target->pitch;
  const Texture::TexelRows* shapes = texture ? &texture->texelRows() : nullptr;
  if (!texture || shapes->oneColour) {
    // One colour (no texture, or a texture of one colour, whatever the
    // sampling), copied (opaque) or blended onto each pixel row.
    const std::uint32_t flat =
        texture ? Modulation(col).apply(shapes->colour) : packPixel(col.r, col.g, col.b, col.a);
    if (alphaOf(flat) == 0) return true;
    for (int y = ys; y < ye; ++y) {
      std::uint8_t* d = target + y * pitch + xs * 4;
      _drawUncovered(y, xs, n, [&](int b, int e) {
        if (alphaOf(flat) == 255)
          fillSpan(d + b * 4, flat, e - b);
        else
          blendFlatSpan(d + b * 4, flat, e - b);
      });
    }
    return true;
  }
  const Sampler s(texture);
  const float da = (a1 - a0) / (x1 - x0), dc = (c1 - c0) / (y1 - y0);
  if (s.linear) {
    // Upright only (turned quads with linear sampling go to the triangles).
    unsigned px[4];
    for (int y = ys; y < ye; ++y) {
      const float v = c0 + (static_cast<float>(y) + 0.5f - y0) * dc;
      std::uint8_t* row = target + y * pitch;
      _drawUncovered(y, xs, n, [&](int b, int e) {
        std::uint8_t* d = row + (xs + b) * 4;
        for (int x = xs + b; x < xs + e; ++x, d += 4) {
          s.sample(a0 + (static_cast<float>(x) + 0.5f - x0) * da, v, px);
          blendOnto(d, packPixel(div255(px[0] * col.r), div255(px[1] * col.g),
                                 div255(px[2] * col.b), div255(px[3] * col.a)));
        }
      });
    }
    return true;
  }
  // Nearest sampling. The texel (upright: column; turned: row) each pixel
  // column reads, as a byte offset, computed once; each pixel row reads one
  // texel line (upright: a texel row; turned: a texel column).
  const int alongSize = turned ? s.h : s.w, acrossSize = turned ? s.w : s.h;
  const int alongStride = turned ? s.pitch : 4, acrossStride = turned ? 4 : s.pitch;
  thread_local std::vector<int> offsets;
  offsets.resize(static_cast<std::size_t>(n));
  int* offset = offsets.data();
  for (int x = xs; x < xe; ++x) {
    const float a = a0 + (static_cast<float>(x) + 0.5f - x0) * da;
    offset[x - xs] = std::clamp(static_cast<int>(std::floor(a * static_cast<float>(alongSize))), 0,
                                alongSize - 1) *
                     alongStride;
  }
  auto lineOf = [&](int y) {
    const float c = c0 + (static_cast<float>(y) + 0.5f - y0) * dc;
    return std::clamp(static_cast<int>(std::floor(c * static_cast<float>(acrossSize))), 0,
                      acrossSize - 1);
  };
  const Texture::TexelRows& rows = *shapes;
  if (turned) {
    // Every pixel row reads the same texel rows: all opaque or all empty holds for the whole quad.
    const int rowA = offset[0] / s.pitch, rowB = offset[n - 1] / s.pitch;
    const int rowLo = std::min(rowA, rowB), rowHi = std::max(rowA, rowB) + 1;
    if (rows.allEmpty(rowLo, rowHi)) return true;
    const bool opaque = rows.allOpaque(rowLo, rowHi);
    _drawTexelRows(col, xs, n, ys, ye, lineOf, [&](int tx, std::uint32_t* buffer, TexelLine& line) {
      const std::uint8_t* column = s.pixels + tx * acrossStride;
      for (int i = 0; i < n; ++i) buffer[i] = loadPixel(column + offset[i]);
      line = TexelLine{buffer, 0, n, opaque};
    });
    return true;
  }
  // A texel row is read in place when the columns step one texel at a time
  // to the right and nothing modulates it.
  bool inPlace = col == Color4B::WHITE;
  for (int i = 1; i < n && inPlace; ++i) inPlace = offset[i] == offset[i - 1] + 4;
  _drawTexelRows(col, xs, n, ys, ye, lineOf, [&](int ty, std::uint32_t* buffer, TexelLine& line) {
    const Texture::TexelRows::Row& shape = rows.rows[static_cast<std::size_t>(ty)];
    // Pixels whose columns fall in the row's visible texels (the columns are
    // monotonic, so they are one range).
    const int lo = shape.first * 4, hi = shape.end * 4;
    int begin = 0, end = n;
    while (begin < end && (offset[begin] < lo || offset[begin] >= hi)) ++begin;
    while (end > begin && (offset[end - 1] < lo || offset[end - 1] >= hi)) --end;
    line.begin = begin;
    line.end = end;
    line.opaque = shape.opaque;
    if (begin == end) return;
    const std::uint8_t* srow = s.pixels + ty * acrossStride;
    if (inPlace) {
      line.texels = reinterpret_cast<const std::uint32_t*>(srow + offset[0]);
      return;
    }
    for (int i = begin; i < end; ++i) buffer[i] = loadPixel(srow + offset[i]);
    line.texels = buffer;
  });
  return true;
}

template <typename LineOf, typename Load>
void SoftwareRenderer::_drawTexelRows(const Color4B& color, int xs, int n, int ys, int ye,
                                      LineOf lineOf, Load load) {
  struct Run {
    int begin, end;
    bool opaque;
    bool flat;  // blended, and every texel the same (a veil, a dimmed plain image)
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
    int coveredBegin, coveredEnd;
    _coveredIn(y, xs, n, coveredBegin, coveredEnd);
    if (coveredBegin == 0 && coveredEnd == n) continue;  // painted over later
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
        runs.push_back(Run{0, n, true, false});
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
          bool flat = a != 255;
          for (int k = i + 1; k < j && flat; ++k) flat = row[k] == row[i];
          runs.push_back(Run{i, j, a == 255, flat});
          i = j;
        }
      }
    }
    std::uint8_t* d = target + y * pitch + xs * 4;
    for (const Run& r : runs) {
      auto draw = [&](int b, int e) {
        if (r.opaque) {
          std::memcpy(d + b * 4, row + b, static_cast<std::size_t>(e - b) * 4);
        } else if (r.flat) {
          blendFlatSpan(d + b * 4, row[r.begin], e - b);
        } else {
          blendSpan(d + b * 4, row + b, e - b);
        }
      };
      if (coveredBegin >= coveredEnd) {
        draw(r.begin, r.end);
      } else {
        if (r.begin < std::min(r.end, coveredBegin)) draw(r.begin, std::min(r.end, coveredBegin));
        if (std::max(r.begin, coveredEnd) < r.end) draw(std::max(r.begin, coveredEnd), r.end);
      }
    }
  }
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
  pixelSpan(minX, maxX + 1.0f, _clip.x, _clip.x + _clip.w, xs, xe);
  pixelSpan(minY, maxY + 1.0f, _clip.y, _clip.y + _clip.h, ys, ye);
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
  const Texture::TexelRows* shapes = uniform && texture ? &texture->texelRows() : nullptr;
  // One colour over the whole triangle: no texture, or a texture of one colour.
  const bool oneColour = uniform && (!texture || shapes->oneColour);
  const bool flatNearest = uniform && (!texture || !s.linear || oneColour);
  thread_local std::vector<std::uint32_t> texels;
  thread_local std::vector<float> coords;   // a row's texture coordinates: u, then v
  thread_local std::vector<int> offsetsOf;  // and the byte offsets of its texels
  const Modulation mod(a.color);
  const std::uint32_t flat = !texture    ? packPixel(a.color.r, a.color.g, a.color.b, a.color.a)
                             : oneColour ? mod.apply(shapes->colour)
                                         : 0;
  if (oneColour && alphaOf(flat) == 0) return;
  const float texW = static_cast<float>(s.w), texH = static_cast<float>(s.h);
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
      if (oneColour) {
        const int n = static_cast<int>(hi - lo);
        if (alphaOf(flat) == 255)
          fillSpan(d, flat, n);
        else
          blendFlatSpan(d, flat, n);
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
      coords.resize(static_cast<std::size_t>(n) * 2);
      offsetsOf.resize(static_cast<std::size_t>(n));
      std::uint32_t* row = texels.data();
      // The row's texture coordinates (the very values stepping them pixel
      // by pixel gives), then where each pixel's texel is.
      float *us = coords.data(), *vs = us + n;
      int* offsets = offsetsOf.data();
      floatSteps(u, dudx, n, us);
      floatSteps(v, dvdx, n, vs);
      int i = 0;
#if defined(QE_AVX2)
      if (hasAvx2())
        i = nearestOffsetsAvx2(us, vs, n, texW, texH, s.w - 1, s.h - 1, s.pitch, offsets);
#endif
      for (; i < n; ++i) {
        const int tx = std::clamp(static_cast<int>(us[i] * texW), 0, s.w - 1);
        const int ty = std::clamp(static_cast<int>(vs[i] * texH), 0, s.h - 1);
        offsets[i] = ty * s.pitch + tx * 4;
      }
      auto fetch = [&](auto modulate) {
        for (int k = 0; k < n; ++k) row[k] = modulate(loadPixel(s.pixels + offsets[k]));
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
      // A sample of alpha 0 leaves the pixel as it is, whatever the colour.
      if (texture && !s.sampleShown(u, v, px)) continue;
      const float l1 = static_cast<float>(f1), l2 = static_cast<float>(f2);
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
  _finishClear(nullptr);
  return SurfaceOwner(SDL_ConvertSurfaceFormat(_target.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

std::uint32_t SoftwareRenderer::pixelDigest() {
  _finishClear(nullptr);
  std::uint32_t h = 2166136261u;
  const auto* base = static_cast<const std::uint8_t*>(_target->pixels);
  for (int y = 0; y < _height; ++y) {
    const std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * _target->pitch;
    for (int i = 0; i < _width * 4; ++i) h = (h ^ row[i]) * 16777619u;
  }
  return h;
}

}  // namespace qe
