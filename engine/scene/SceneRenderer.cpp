#include "engine/scene/SceneRenderer.h"

#include <SDL_image.h>  // Required for: IMG_SavePNG

#include <cmath>  // Required for: std::lround

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/render/RenderContext.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Scene.h"

namespace qe {

void drawSceneRoot(Renderer& renderer, Node* root) {
  Director* director = Director::getInstance();
  Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
  AffineTransform projection =
      RenderContext::projectionFor(renderer.outputWidth(), renderer.outputHeight(), visible);
  if (root) {
    RenderContext::renderFrame(renderer, *root, projection);
  } else {
    renderer.beginFrame(Color4B::BLACK);
    renderer.present();
  }
}

void drawRunningScene(Renderer& renderer) {
  drawSceneRoot(renderer, Director::getInstance()->getRunningScene());
}

bool writePng(SDL_Surface* pixels, const std::string& path) {
  if (!pixels) {
    QE_LOGW("RENDER: no pixels to write to %s", path.c_str());
    return false;
  }
  if (IMG_SavePNG(pixels, path.c_str()) != 0) {
    QE_LOGW("RENDER: cannot write %s: %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

bool saveSceneScreenshot(const std::string& path) {
  Size frame = Director::getInstance()->getFrameSize();
  auto renderer = SoftwareRenderer::create(static_cast<int>(std::lround(frame.width)),
                                           static_cast<int>(std::lround(frame.height)));
  if (!renderer) return false;
  drawRunningScene(*renderer);
  SurfaceOwner pixels = renderer->readPixels();
  return writePng(pixels.get(), path);
}

}  // namespace qe
