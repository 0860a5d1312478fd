// Cpu: which of the processor's wider instructions the engine's pixel loops
// may use. QE_AVX2 is defined where AVX2 forms can be compiled (x86-64 with
// GCC or Clang, not the web build); they are compiled per function
// (__attribute__((target("avx2")))) and called only when hasAvx2() says this
// processor runs them, beside their SSE2 and scalar forms.
// Depends on: nothing (immintrin.h where QE_AVX2 is defined). Any thread.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define QE_AVX2 1
#include <immintrin.h>  // Required for: the AVX2 intrinsics of the loops that include this

namespace qe {

// Whether this processor runs AVX2 (asked once).
inline bool hasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace qe
#endif
