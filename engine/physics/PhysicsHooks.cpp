/*
 * Connects nodes, bodies and worlds through callbacks given to Node and to the scene host. A body
 * joins its scene's world once it has a node and that node is running, whichever comes last, and
 * leaves when either ends. Each physics phase steps the running scene's world, if it has one.
 */
#include "engine/physics/PhysicsHooks.h"

#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"  // Required for: the physics phase of the frame

namespace qe {

namespace {

PhysicsWorld* worldOf(const Node* node) {
  Scene* scene = node->getScene();
  return scene ? scene->getPhysicsWorld() : nullptr;
}

void joinWorld(Node* node, PhysicsBody* body) {
  // A body given to a node that is not running joins later, through the entered hook.
  if (!node->isRunning()) return;
  if (PhysicsWorld* world = worldOf(node)) world->addBody(body);
}

void leaveWorld(PhysicsBody* body) {
  // Asks the body rather than the node's scene, so it leaves the world it is really in.
  if (PhysicsWorld* world = body->getWorld()) world->removeBody(body);
}

}  // namespace

void _installNodePhysicsHooks() {
  static const bool installed = [] {
    NodePhysicsHooks hooks;
    hooks.retainBody = [](PhysicsBody* body) { body->retain(); };
    hooks.releaseBody = [](PhysicsBody* body) { body->release(); };
    hooks.attached = [](Node* node, PhysicsBody* body) {
      // The node must be set first: addBody may build the Box2D body at once, and takes its
      // starting pose from the node.
      body->_setNode(node);
      joinWorld(node, body);
    };
    hooks.detached = [](Node*, PhysicsBody* body) {
      leaveWorld(body);
      body->_setNode(nullptr);
    };
    hooks.entered = [](Node* node) {
      if (PhysicsBody* body = node->getPhysicsBody()) joinWorld(node, body);
    };
    hooks.exited = [](Node* node) {
      if (PhysicsBody* body = node->getPhysicsBody()) leaveWorld(body);
    };
    Node::setPhysicsHooks(hooks);
    return true;
  }();
  (void)installed;
}

void _installPhysicsFrameHook() {
  static const bool installed = [] {
    SceneHost::whenInstalled([](SceneHost& host) {
      host.addFrameHook(FramePhase::Physics, [&host](float dt) {
        Scene* scene = host.getRunningScene();
        if (PhysicsWorld* world = scene ? scene->getPhysicsWorld() : nullptr) {
          // Holds the world until the step is over, even if a contact listener replaces the
          // running scene.
          RefPtr<PhysicsWorld> keep(world);
          world->step(dt);
        }
      });
    });
    return true;
  }();
  (void)installed;
}

// Scene's physics accessors live here so the scene graph builds without this module.
Scene* Scene::createWithPhysics() {
  Scene* scene = Scene::create();
  if (scene) scene->setPhysicsWorldObject(PhysicsWorld::create(scene));
  return scene;
}

PhysicsWorld* Scene::getPhysicsWorld() const {
  return static_cast<PhysicsWorld*>(getPhysicsWorldObject());
}

}  // namespace qe
