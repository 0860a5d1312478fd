// SdlRenderer: the window's back end on SDL2 for machines with a GPU: an
// accelerated SDL renderer with vsync and a letterboxed logical frame size.
// Triangles go through SDL_RenderGeometryRaw, one call per batch. Device
// copies of textures are created on first use and freed when the texture
// dies or the renderer goes. (Without a GPU the window draws with
// WindowSurfaceRenderer; offscreen frames: SoftwareRenderer.)
// Depends on: SDL2, engine/render/Renderer.h, engine/render/Texture.h.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace qe {

class SdlRenderer final : public Renderer {
 public:
  // Renderer for a window whose frame is logicalWidth x logicalHeight pixels,
  // scaled and letterboxed into the window's real drawable size: an
  // accelerated SDL renderer, or with software = true SDL's own software one
  // (tests of this class only: the window never draws with it). nullptr
  // (with SDL's reason in why) when there is none.
  static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, int logicalWidth,
                                                      int logicalHeight, bool vsync,
                                                      bool software = false,
                                                      std::string* why = nullptr);
  // The GL driver's renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)"...)
  // when SDL draws through OpenGL or OpenGL ES, else "".
  std::string glRendererString() const;
  // SDL's name of the driver in use ("opengl", "opengles2", "software"...).
  const char* driverName() const;

  const char* name() const override { return _name; }
  int outputWidth() const override { return _width; }
  int outputHeight() const override { return _height; }
  // Changes the logical frame size.
  void setLogicalSize(int width, int height);

  void beginFrame(const Color4B& clear) override;
  void setClip(const PixelRect* clip) override;
  void drawGeometry(const Texture* texture, const RenderVertex* vertices, int vertexCount,
                    const int* indices, int indexCount) override;
  void present() override;
  SurfaceOwner readPixels() override;
  void forgetTexture(std::uint64_t textureId) override { _textures.erase(textureId); }

  SDL_Renderer* sdlRenderer() const { return _renderer.get(); }

 private:
  SdlRenderer() = default;
  SDL_Texture* _deviceTexture(const Texture& texture);

  struct DeviceCopy {
    SdlTextureOwner texture;
    std::uint32_t version = 0;
    TextureFilter filter = TextureFilter::Linear;
  };
  // Declaration order is destruction order reversed: device copies go first,
  // then the renderer.
  RendererOwner _renderer;
  std::unordered_map<std::uint64_t, DeviceCopy> _textures;
  const char* _name = "sdl";
  int _width = 0, _height = 0;
};

}  // namespace qe
