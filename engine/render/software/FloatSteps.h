// FloatSteps: the values of a float stepped by repeated addition
// (x, x + step, (x + step) + step, ...), to the bit, made without waiting on
// one addition after another: the rasteriser steps texture coordinates
// along a pixel row this way and must give the very values the additions
// give. Header only (inline); the standard library, and SSE2 where present.
// No state: any thread.
#pragma once

#include <algorithm>  // Required for: std::min
#include <cstdint>
#include <cstring>  // Required for: memcpy

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: four bit patterns at a time
#endif

namespace qe {

// out[0..n): start, start + step, (start + step) + step, ... each value the
// float sum of the one before and step, to the bit, without waiting on n
// additions one after another. Floats of one sign from one power of two to
// the next are evenly spaced and their bit patterns count the spacings; while
// the exact sums stay within one such interval, every addition rounds (to
// nearest, the default rounding) to the same count of spacings, so the bit
// patterns go up or down by that count.
// Where that cannot be shown (a power of two or zero crossed, a step halfway
// between two counts, a value or step that is not a normal float) the
// addition itself is done.
inline void floatSteps(float start, float step, int n, float* out) {
  if (n <= 0) return;
  std::uint32_t stepBits;
  std::memcpy(&stepBits, &step, 4);
  const int stepExponent = static_cast<int>((stepBits >> 23) & 0xFFu);
  // The step's significand (24 bits); 0: every value is added.
  const std::int64_t significand =
      stepExponent >= 1 && stepExponent <= 254 ? (stepBits & 0x7FFFFFu) | 0x800000u : 0;
  const bool stepUp = (stepBits >> 31) == 0;
  float x = start;
  int k = 0;
  for (;;) {
    out[k] = x;
    const int left = n - 1 - k;  // values still to make
    if (left == 0) return;
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
    const int exponent = static_cast<int>(magnitude >> 23);
    std::int64_t run = 0, delta = 0;  // values made by counting, spacings per addition
    if (significand != 0 && exponent >= 1 && exponent <= 253) {
      // x is m spacings of its interval; the step is q = significand / 2^shift
      // of them; room: spacings from x to the interval's end it moves towards.
      const int shift = exponent - stepExponent;
      const bool up = stepUp == ((bits >> 31) == 0);
      const std::int64_t m = (magnitude & 0x7FFFFFu) | 0x800000u;
      const std::int64_t room = up ? 0x1000000 - m : m - 0x800000;
      if (shift >= 25) {
        // q < 1/2: each sum rounds back to x while it stays inside (room >= 1 > q).
        if (room >= 1) run = left;
      } else if (shift >= 1) {
        const std::int64_t half = std::int64_t{1} << (shift - 1);
        if ((significand & ((half << 1) - 1)) != half) {
          const std::int64_t count = (significand + half) >> shift;  // q, rounded
          // The addition after j counted ones is exact to count while
          // room - j count >= q, i.e. while j count 2^shift <= slack.
          const std::int64_t slack = (room << shift) - significand;
          if (slack >= 0) {
            run = std::min<std::int64_t>(slack / (count << shift) + 1, left);
            delta = up ? count : -count;
          }
        }
      }
    }
    if (run == 0) {
      x += step;
      ++k;
      continue;
    }
    // The magnitude stays within [0, 2^31): no carry reaches the sign bit.
    const auto d = static_cast<std::uint32_t>(delta);
    std::uint32_t b = bits;
    float* o = out + k + 1;
    int j = 0;
#if defined(__SSE2__)
    // Four values at a time: b + d, b + 2d, b + 3d, b + 4d, then four more.
    __m128i four = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(b)),
                                 _mm_setr_epi32(static_cast<int>(d), static_cast<int>(2 * d),
                                                static_cast<int>(3 * d), static_cast<int>(4 * d)));
    const __m128i by4 = _mm_set1_epi32(static_cast<int>(4 * d));
    for (; j + 4 <= run; j += 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + j), four);
      four = _mm_add_epi32(four, by4);
    }
    b += static_cast<std::uint32_t>(j) * d;
#endif
    for (; j < run; ++j) {
      b += d;
      std::memcpy(o + j, &b, 4);
    }
    k += static_cast<int>(run);
    x = out[k];
  }
}

}  // namespace qe
