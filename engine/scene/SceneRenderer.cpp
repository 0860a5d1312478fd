/*
 * Draws a node tree through a Renderer and can save the running scene as a PNG. The visible
 * rectangle and the output size give the projection, then one frame is begun, visited and
 * presented. A screenshot takes the same path with a temporary software renderer, then reads its
 * pixels back.
 */
#include "engine/scene/SceneRenderer.h"

#include <cmath>  // Required for: std::lround

#include "engine/base/Log.h"
#include "engine/render/PngFile.h"
#include "engine/render/RenderContext.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"

namespace qe {

void renderFrame(Renderer& renderer, Node& root, const AffineTransform& projection,
                 const Color4B& clear) {
  renderer.beginFrame(clear);
  {
    // The inner block ends the context's life before present(), so its destructor runs while the
    // frame is still open.
    RenderContext context(renderer, projection);
    root.visit(context, AffineTransform::IDENTITY);
  }
  renderer.present();
}

void drawSceneRoot(Renderer& renderer, Node* root) {
  SceneHost* host = SceneHost::required();
  if (root && host) {
    Rect visible(host->getVisibleOrigin(), host->getVisibleSize());
    AffineTransform projection =
        RenderContext::projectionFor(renderer.outputWidth(), renderer.outputHeight(), visible);
    renderFrame(renderer, *root, projection);
  } else {
    // Without a root or host, a black frame still replaces the previous picture.
    renderer.beginFrame(Color4B::BLACK);
    renderer.present();
  }
}

void drawRunningScene(Renderer& renderer) {
  SceneHost* host = SceneHost::required();
  drawSceneRoot(renderer, host ? host->getRunningScene() : nullptr);
}

bool writePng(SDL_Surface* pixels, const std::string& path) {
  if (!pixels) {
    QE_LOGW("RENDER: no pixels to write to %s", path.c_str());
    return false;
  }
  if (std::string why; !savePngFile(pixels, path, why)) {
    QE_LOGW("RENDER: cannot write %s: %s", path.c_str(), why.c_str());
    return false;
  }
  return true;
}

bool saveSceneScreenshot(const std::string& path) {
  SceneHost* host = SceneHost::required();
  if (!host) return false;
  Size frame = host->getFrameSize();
  // Rounds to the nearest pixel where a bare cast would truncate: 719.6 gives 720, not 719.
  auto renderer = SoftwareRenderer::create(static_cast<int>(std::lround(frame.width)),
                                           static_cast<int>(std::lround(frame.height)));
  if (!renderer) return false;
  drawRunningScene(*renderer);
  SurfaceOwner pixels = renderer->readPixels();
  return writePng(pixels.get(), path);
}

}  // namespace qe
