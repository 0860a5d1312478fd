#include "engine/render/sdl/WindowSurfaceRenderer.h"

#include <SDL.h>  // Required for: SDL_GetWindowSurface, SDL_UpdateWindowSurface, blits

#include <algorithm>  // Required for: std::min
#include <cstdint>
#include <cstring>  // Required for: memcpy

#if defined(__SSE2__)
#include <emmintrin.h>  // Required for: the four-pixel channel swap
#endif

#include "engine/base/Cpu.h"  // Required for: QE_AVX2, hasAvx2 (the eight-pixel byte shuffle)
#include "engine/base/Log.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace qe {
namespace {

#if defined(QE_AVX2)
// Red and blue swapped in the first n pixels of s into d, eight at a time by
// one byte shuffle; returns how many it did (a multiple of eight).
__attribute__((target("avx2"))) int swapRedBlueAvx2(const std::uint32_t* s, std::uint32_t* d,
                                                    int n) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1,
                                         0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_shuffle_epi8(p, order));
  }
  return x;
}
#endif

// RGBA32 rows into a 32-bit surface whose colour channels sit in the other
// order (XRGB8888 / ARGB8888 on little-endian machines, the usual X11 and web
// window formats): red and blue swapped, eight pixels at a time with AVX2
// where the processor has it, else four with SSE2.
void swapRedBlueRows(const SDL_Surface* from, SDL_Surface* to, int toX, int toY) {
  const int w = std::min(from->w, to->w - toX), h = std::min(from->h, to->h - toY);
  for (int y = 0; y < h; ++y) {
    const auto* s =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(from->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * from->pitch);
    auto* d = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(to->pixels) +
                                               static_cast<std::ptrdiff_t>(y + toY) * to->pitch) +
              toX;
    int x = 0;
#if defined(QE_AVX2)
    if (hasAvx2()) x = swapRedBlueAvx2(s, d, w);
#endif
#if defined(__SSE2__)
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
    for (; x + 4 <= w; x += 4) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      const __m128i swapped = _mm_or_si128(_mm_and_si128(p, keep),
                                           _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low),
                                                        _mm_slli_epi32(_mm_and_si128(p, low), 16)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), swapped);
    }
#endif
    for (; x < w; ++x) {
      const std::uint32_t p = s[x];
      d[x] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
  }
}

// The frame's format with red and blue swapped (same alpha and green places).
bool isSwappedFormat(Uint32 format) {
  const Uint32 swapped = SDL_PIXELFORMAT_RGBA32 == SDL_PIXELFORMAT_ABGR8888
                             ? SDL_PIXELFORMAT_ARGB8888
                             : SDL_PIXELFORMAT_BGRA8888;
  const Uint32 swappedNoAlpha = SDL_PIXELFORMAT_RGBA32 == SDL_PIXELFORMAT_ABGR8888
                                    ? SDL_PIXELFORMAT_XRGB8888
                                    : SDL_PIXELFORMAT_BGRX8888;
  return format == swapped || format == swappedNoAlpha;
}

bool isFrameFormat(Uint32 format) {
  return format == SDL_PIXELFORMAT_RGBA32 ||
         format == (SDL_PIXELFORMAT_RGBA32 == SDL_PIXELFORMAT_ABGR8888 ? SDL_PIXELFORMAT_XBGR8888
                                                                       : SDL_PIXELFORMAT_RGBX8888);
}

// The frame (RGBA32) into `to` at (x, y), same size, in to's format.
void copyFrame(const SDL_Surface* from, SDL_Surface* to, int x, int y) {
  if (isSwappedFormat(to->format->format)) {
    swapRedBlueRows(from, to, x, y);
  } else if (isFrameFormat(to->format->format)) {
    const int rows = std::min(from->h, to->h - y);
    const auto bytes = static_cast<std::size_t>(std::min(from->w, to->w - x)) * 4;
    for (int r = 0; r < rows; ++r)
      std::memcpy(static_cast<std::uint8_t*>(to->pixels) +
                      static_cast<std::ptrdiff_t>(r + y) * to->pitch + x * 4,
                  static_cast<const std::uint8_t*>(from->pixels) +
                      static_cast<std::ptrdiff_t>(r) * from->pitch,
                  bytes);
  } else {
    auto* at = static_cast<std::uint8_t*>(to->pixels) + static_cast<std::ptrdiff_t>(y) * to->pitch +
               x * to->format->BytesPerPixel;
    SDL_ConvertPixels(std::min(from->w, to->w - x), std::min(from->h, to->h - y),
                      from->format->format, from->pixels, from->pitch, to->format->format, at,
                      to->pitch);
  }
}

}  // namespace

std::unique_ptr<WindowSurfaceRenderer> WindowSurfaceRenderer::create(SDL_Window* window,
                                                                     int logicalWidth,
                                                                     int logicalHeight) {
  // The window's surface must be plain memory: SDL would otherwise back it
  // with a texture of an accelerated renderer, on a CPU GL driver the slowest way.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<WindowSurfaceRenderer> r(new WindowSurfaceRenderer());
  r->_window = window;
  if (!SDL_GetWindowSurface(window)) {
    QE_LOGE("RENDER: the window has no surface: %s", SDL_GetError());
    return nullptr;
  }
  r->_frame = SoftwareRenderer::create(logicalWidth, logicalHeight);
  if (!r->_frame) return nullptr;
  r->_viewport = PixelRect{0, 0, logicalWidth, logicalHeight};
  return r;
}

WindowSurfaceRenderer::~WindowSurfaceRenderer() = default;

int WindowSurfaceRenderer::outputWidth() const { return _frame->outputWidth(); }
int WindowSurfaceRenderer::outputHeight() const { return _frame->outputHeight(); }

void WindowSurfaceRenderer::beginFrame(const Color4B& clear) {
  Renderer::beginFrame(clear);
  _frame->beginFrame(clear);
}

void WindowSurfaceRenderer::setClip(const PixelRect* clip) { _frame->setClip(clip); }

void WindowSurfaceRenderer::setCoveredLater(const PixelRect* area) {
  _frame->setCoveredLater(area);
}

void WindowSurfaceRenderer::drawGeometry(const Texture* texture, const RenderVertex* vertices,
                                         int vertexCount, const int* indices, int indexCount) {
  Renderer::drawGeometry(texture, vertices, vertexCount, indices, indexCount);
  _frame->drawGeometry(texture, vertices, vertexCount, indices, indexCount);
}

void WindowSurfaceRenderer::_fitViewport(int surfaceWidth, int surfaceHeight) {
  const int fw = outputWidth(), fh = outputHeight();
  // The largest frame of the frame's shape that fits, centred.
  int w = surfaceWidth, h = static_cast<int>(static_cast<long long>(surfaceWidth) * fh / fw);
  if (h > surfaceHeight) {
    h = surfaceHeight;
    w = static_cast<int>(static_cast<long long>(surfaceHeight) * fw / fh);
  }
  _viewport = PixelRect{(surfaceWidth - w) / 2, (surfaceHeight - h) / 2, w, h};
  _surfaceWidth = surfaceWidth;
  _surfaceHeight = surfaceHeight;
}

void WindowSurfaceRenderer::present() {
  Renderer::present();
  _frame->present();
  SDL_Surface* surface = SDL_GetWindowSurface(_window);
  if (!surface) {
    logOnce(LogLevel::Warn, std::string("RENDER: the window has no surface: ") + SDL_GetError());
    return;
  }
  if (surface != _lastSurface || surface->w != _surfaceWidth || surface->h != _surfaceHeight) {
    _fitViewport(surface->w, surface->h);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    _lastSurface = surface;
  }
  SDL_Surface* frame = _frame->frame();
  const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
  if (_viewport.w == frame->w && _viewport.h == frame->h) {
    copyFrame(frame, surface, _viewport.x, _viewport.y);
  } else {
    if (!_converted || _converted->format->format != surface->format->format) {
      _converted.reset(
          SDL_CreateRGBSurfaceWithFormat(0, frame->w, frame->h, 32, surface->format->format));
    }
    if (_converted) {
      copyFrame(frame, _converted.get(), 0, 0);
      if (locked) SDL_UnlockSurface(surface);
      SDL_Rect to{_viewport.x, _viewport.y, _viewport.w, _viewport.h};
      SDL_BlitScaled(_converted.get(), nullptr, surface, &to);
      SDL_UpdateWindowSurface(_window);
      return;
    }
  }
  if (locked) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(_window);
}

SurfaceOwner WindowSurfaceRenderer::readPixels() { return _frame->readPixels(); }

void WindowSurfaceRenderer::toFrame(float windowX, float windowY, float& frameX,
                                    float& frameY) const {
  // Window coordinates into surface pixels (more of them on a high-DPI screen).
  int ww = 0, wh = 0;
  SDL_GetWindowSize(_window, &ww, &wh);
  const float px = ww > 0 && _surfaceWidth > 0 ? windowX * _surfaceWidth / ww : windowX;
  const float py = wh > 0 && _surfaceHeight > 0 ? windowY * _surfaceHeight / wh : windowY;
  frameX = _viewport.w > 0 ? (px - _viewport.x) * outputWidth() / _viewport.w : px;
  frameY = _viewport.h > 0 ? (py - _viewport.y) * outputHeight() / _viewport.h : py;
}

}  // namespace qe
