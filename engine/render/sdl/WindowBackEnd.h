// WindowBackEnd: which renderer draws a window. A real GPU gets an
// accelerated SDL renderer (SdlRenderer); everything else — no accelerated
// renderer at all, or a GL driver that draws on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader) — gets the engine's rasteriser shown through the
// window's surface (WindowSurfaceRenderer). SDL's own software renderer is
// never chosen: it is many times slower than the engine's rasteriser. On
// Linux a machine with no GPU device node is known to have none without
// loading a GL driver to ask.
// Depends on: SDL2, engine/render/sdl (SdlRenderer, WindowSurfaceRenderer).
//
// Engine thread only; the window must outlive the renderer.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace qe {

enum class WindowBackEnd {
  Auto,      // the GPU when there is a real one, else the engine's rasteriser
  Gpu,       // an accelerated SDL renderer, even on a CPU GL driver
  Software,  // the engine's rasteriser
};

struct WindowRenderer {
  std::unique_ptr<Renderer> renderer;  // nullptr when nothing could draw the window
  std::string description;             // for the log: what draws, and why
};

// The renderer for a window whose frame is logicalWidth x logicalHeight pixels.
WindowRenderer createWindowRenderer(SDL_Window* window, int logicalWidth, int logicalHeight,
                                    bool vsync, WindowBackEnd backEnd);

// True for a GL renderer string of a driver that rasterises on the CPU.
bool isCpuGlRenderer(const std::string& glRenderer);

}  // namespace qe
