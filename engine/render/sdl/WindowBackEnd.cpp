#include "engine/render/sdl/WindowBackEnd.h"

#include <algorithm>  // Required for: std::transform
#include <cctype>     // Required for: std::tolower

#include "engine/render/sdl/SdlRenderer.h"
#include "engine/render/sdl/WindowSurfaceRenderer.h"

namespace qe {

bool isCpuGlRenderer(const std::string& glRenderer) {
  std::string lower = glRenderer;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swiftshader", "software rasterizer"}) {
    if (lower.find(cpu) != std::string::npos) return true;
  }
  return false;
}

WindowRenderer createWindowRenderer(SDL_Window* window, int logicalWidth, int logicalHeight,
                                    bool vsync, WindowBackEnd backEnd) {
  WindowRenderer out;
  std::string why;
  if (backEnd != WindowBackEnd::Software) {
    std::unique_ptr<SdlRenderer> gpu =
        SdlRenderer::createForWindow(window, logicalWidth, logicalHeight, vsync, false, &why);
    if (gpu) {
      const std::string gl = gpu->glRendererString();
      const std::string what = std::string(gpu->driverName()) + (gl.empty() ? "" : ": " + gl);
      if (backEnd == WindowBackEnd::Gpu || !isCpuGlRenderer(gl)) {
        out.description = "the GPU (" + what + ")";
        if (isCpuGlRenderer(gl)) out.description += ", which draws on the CPU, as asked";
        out.renderer = std::move(gpu);
        return out;
      }
      why = what + " draws on the CPU";
      gpu.reset();  // the window's surface cannot be used while a renderer holds the window
    } else if (backEnd == WindowBackEnd::Gpu) {
      out.description = "nothing: no accelerated renderer (" + why + ")";
      return out;
    }
  }
  out.renderer = WindowSurfaceRenderer::create(window, logicalWidth, logicalHeight);
  if (!out.renderer) {
    out.description = "nothing: the window has no surface";
    return out;
  }
  out.description = "the engine's rasteriser into the window surface";
  if (backEnd == WindowBackEnd::Software)
    out.description += ", as asked";
  else
    out.description += " (no GPU: " + (why.empty() ? std::string("none found") : why) + ")";
  return out;
}

}  // namespace qe
