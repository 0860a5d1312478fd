#include "engine/render/sdl/WindowBackEnd.h"

#include <algorithm>   // Required for: std::transform
#include <cctype>      // Required for: std::tolower
#include <filesystem>  // Required for: the GPU device nodes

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

namespace {

// False when the machine plainly has no GPU device: on Linux every GPU
// driver, the open ones (a DRM render node) and NVIDIA's, shows one in /dev.
// Then no GL driver is even loaded to ask (a CPU one costs tens of MB).
bool mayHaveGpu() {
#if defined(__linux__)
  std::error_code ec;
  if (std::filesystem::exists("/dev/nvidia0", ec)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

WindowRenderer createWindowRenderer(SDL_Window* window, int logicalWidth, int logicalHeight,
                                    bool vsync, WindowBackEnd backEnd, const GpuProbe& probe) {
  WindowRenderer out;
  std::string why;
  const std::string probed = backEnd == WindowBackEnd::Auto && probe && mayHaveGpu() ? probe() : "";
  if (backEnd == WindowBackEnd::Auto && !mayHaveGpu()) {
    why = "no GPU device in /dev";
  } else if (isCpuGlRenderer(probed)) {
    why = probed + " draws on the CPU (asked in another process)";
  } else if (backEnd != WindowBackEnd::Software) {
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
