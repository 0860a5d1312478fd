// PhysicsWorld: the simulated world of one scene, on Box2D. It steps once per
// frame in the director's physics phase: bodies follow their nodes when game
// code or actions moved them, the simulation advances, contact-begin
// listeners are called for pairs whose masks ask for it, queued body changes
// are applied, and dynamic bodies that the simulation moved write their
// position (and, with rotation enabled, their rotation) back to their nodes.
// Depends on: base/Types, physics/PhysicsBody, input/EventDispatcher
// (contact listeners and their order); Box2D inside PhysicsWorld.cpp only.
//
// Units: design units outside; inside, kPtmRatio design units are one metre.
// Ownership: the scene retains its world (Scene::createWithPhysics); the world
// holds plain pointers to the bodies in it (a body leaves the world before it
// is destroyed) and to its scene. The director's physics phase steps the
// running scene's world. Engine thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"    // Required for: Ref, RefPtr
#include "engine/base/Types.h"  // Required for: Vec2

namespace qe {

class EventDispatcher;
class PhysicsBody;
class Scene;

class PhysicsWorld : public Ref {
 public:
  static constexpr float kPtmRatio = 32.0f;  // design units per metre

  // A world for scene (autoreleased; Scene::createWithPhysics keeps it in the
  // scene). Contact listeners are looked up in dispatcher, in the order of the
  // scene graph under scene (nullptr: the process-wide dispatcher).
  static PhysicsWorld* create(Scene* scene, EventDispatcher* dispatcher = nullptr);

  Scene* getScene() const { return _scene; }

  // In design units per second squared; may be changed at any time (default (0, -980)).
  void setGravity(const Vec2& gravity);
  Vec2 getGravity() const { return _gravity; }

  // Advances the world by dt seconds (the frame's fixed step).
  void step(float dt);
  // True while step() runs, contact listeners included.
  bool isLocked() const { return _locked; }

  // Used by PhysicsBody/Node: join and leave. Leaving while locked is deferred to after the step.
  void addBody(PhysicsBody* body);
  void removeBody(PhysicsBody* body);
  const std::vector<PhysicsBody*>& getBodies() const { return _bodies; }

  // Runs `change` now, or after the current step when locked.
  void _defer(std::function<void()> change);

 private:
  PhysicsWorld(Scene* scene, EventDispatcher* dispatcher);
  ~PhysicsWorld() override;

  struct Impl;
  void _syncFromNodes();
  void _writeBack();
  void _createB2Body(PhysicsBody* body);
  // Calls the contact listeners in order; false when any of them rejects the contact.
  bool _beginContact(PhysicsBody* a, PhysicsBody* b);

  std::unique_ptr<Impl> _impl;
  Scene* _scene = nullptr;
  EventDispatcher* _dispatcher = nullptr;
  Vec2 _gravity{0.0f, -980.0f};
  std::vector<PhysicsBody*> _bodies;
  std::vector<std::function<void()>> _pending;
  bool _locked = false;
};

}  // namespace qe
