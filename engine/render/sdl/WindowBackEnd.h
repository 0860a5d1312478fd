// WindowBackEnd: which renderer draws a window. A real GPU gets an
// accelerated SDL renderer (SdlRenderer); everything else — no accelerated
// renderer at all, or a GL driver that draws on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader) — gets the engine's rasteriser shown through the
// window's surface (WindowSurfaceRenderer). SDL's own software renderer is
// never chosen: it is many times slower than the engine's rasteriser. On
// Linux a machine with no GPU device node is known to have none without
// loading a GL driver to ask; elsewhere the host can ask in another process.
// Depends on: SDL2, engine/render/sdl (SdlRenderer, WindowSurfaceRenderer).
//
// Engine thread only; the window must outlive the renderer.
#pragma once

#include <functional>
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

// What the accelerated renderer would be, asked without loading its driver
// here (another process): "DRIVER: GL RENDERER", or empty when unknown.
using GpuProbe = std::function<std::string()>;

// The renderer for a window whose frame is logicalWidth x logicalHeight
// pixels. With Auto on a machine that may have a GPU, `probe` (when given)
// answers first: a CPU GL driver is then never loaded into this process; an
// empty answer leaves the question to the renderer made here.
WindowRenderer createWindowRenderer(SDL_Window* window, int logicalWidth, int logicalHeight,
                                    bool vsync, WindowBackEnd backEnd, const GpuProbe& probe = {});

// True for a GL renderer string of a driver that rasterises on the CPU.
bool isCpuGlRenderer(const std::string& glRenderer);

}  // namespace qe
