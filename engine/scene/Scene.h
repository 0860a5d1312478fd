// Scene: the root of a scene graph that the director runs. Its content size
// is the director's window size (design units) at creation. It can carry the
// physics module's world as an opaque retained object. Depends on Node.
#pragma once

#include "engine/base/Ref.h"    // Required for: RefPtr
#include "engine/scene/Node.h"  // Required for: Node

namespace qe {

class PhysicsWorld;  // engine/physics/PhysicsWorld.h

class Scene : public Node {
 public:
  static Scene* create();
  bool init() override;

  // A scene with a physics world (defined in engine/physics/PhysicsHooks.cpp).
  static Scene* createWithPhysics();
  // The world of a scene made by createWithPhysics, else nullptr.
  PhysicsWorld* getPhysicsWorld() const;

  // The physics module keeps its world here (retained); nullptr clears it.
  void setPhysicsWorldObject(Ref* world) { _physicsWorld = world; }
  Ref* getPhysicsWorldObject() const { return _physicsWorld.get(); }

 protected:
  Scene() = default;
  ~Scene() override = default;

 private:
  RefPtr<Ref> _physicsWorld;
};

}  // namespace qe
