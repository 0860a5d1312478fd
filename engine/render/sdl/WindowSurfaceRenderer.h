// WindowSurfaceRenderer: the engine's rasteriser (SoftwareRenderer) shown in
// an SDL window through the window's own surface (shared memory on X11, the
// canvas on the web): no GPU, no SDL renderer. Every frame is drawn into an
// RGBA frame of the logical size, then converted into the surface's pixel
// format at present(), letterboxed (scaled by whole pixels' nearest
// neighbour when the window is not the frame's size, black bars around).
// Window events arrive in window coordinates: toFrame() maps a point into
// frame pixels as SDL's renderers do for theirs.
// Depends on: SDL2 (window surface, blits), engine/render (Renderer,
// software/SoftwareRenderer).
//
// Engine thread only. The window must outlive the renderer.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace qe {

class SoftwareRenderer;

class WindowSurfaceRenderer final : public Renderer {
 public:
  // nullptr (logged) when the window has no surface or the frame cannot be made.
  static std::unique_ptr<WindowSurfaceRenderer> create(SDL_Window* window, int logicalWidth,
                                                       int logicalHeight);
  ~WindowSurfaceRenderer() override;

  const char* name() const override { return "software-surface"; }
  int outputWidth() const override;
  int outputHeight() const override;

  void beginFrame(const Color4B& clear) override;
  void setClip(const PixelRect* clip) override;
  void setCoveredLater(const PixelRect* area) override;
  void drawGeometry(const Texture* texture, const RenderVertex* vertices, int vertexCount,
                    const int* indices, int indexCount) override;
  // Copies the frame into the window's surface and updates the window.
  void present() override;
  // The frame at its logical size (what the game drew, without the bars).
  SurfaceOwner readPixels() override;

  // Where the frame sat in the window's pixels at the last present (the
  // letterboxed rectangle; the whole frame before the first one).
  const PixelRect& viewport() const { return _viewport; }
  // A point in window coordinates (as events give them) in frame pixels.
  void toFrame(float windowX, float windowY, float& frameX, float& frameY) const;

 private:
  WindowSurfaceRenderer() = default;
  void _fitViewport(int surfaceWidth, int surfaceHeight);

  SDL_Window* _window = nullptr;
  std::unique_ptr<SoftwareRenderer> _frame;
  SurfaceOwner _converted;  // the frame in the surface's format, for scaled copies
  PixelRect _viewport;
  int _surfaceWidth = 0, _surfaceHeight = 0;
  const void* _lastSurface = nullptr;  // the bars are painted when the surface changes
};

}  // namespace qe
