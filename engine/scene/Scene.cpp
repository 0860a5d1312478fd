#include "engine/scene/Scene.h"

#include "engine/scene/SceneHost.h"  // Required for: the window size

namespace qe {

Scene* Scene::create() { return initialized(new Scene(), &Scene::init); }

bool Scene::init() {
  if (!Node::init()) return false;
  if (SceneHost* host = SceneHost::required()) setContentSize(host->getWinSize());
  return true;
}

}  // namespace qe
