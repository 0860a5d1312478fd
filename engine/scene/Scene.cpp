#include "engine/scene/Scene.h"

#include "engine/scene/SceneHost.h"  // Required for: the window size

namespace qe {

Scene* Scene::create() {
  auto* scene = new Scene();
  if (!scene->init()) {
    delete scene;
    return nullptr;
  }
  scene->autorelease();
  return scene;
}

bool Scene::init() {
  if (!Node::init()) return false;
  if (SceneHost* host = SceneHost::required()) setContentSize(host->getWinSize());
  return true;
}

}  // namespace qe
