/*
 * Keeps settings in the body's own fields and passes those Box2D needs to its body through _apply,
 * at once or after the step. Outside a world only the fields change, and the world builds the
 * Box2D body from them when this one joins. Masks are not copied into Box2D; their setters only
 * make it ask the contact filter again.
 */
#include "engine/physics/PhysicsBody.h"

#include <box2d/box2d.h>  // Required for: b2Body setters

#include "engine/physics/PhysicsHooks.h"
#include "engine/physics/PhysicsWorld.h"

namespace qe {

PhysicsBody::PhysicsBody() { _installNodePhysicsHooks(); }

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material,
                                    const Vec2& offset) {
  auto* body = new PhysicsBody();
  body->_shapeType = ShapeType::BOX;
  body->_boxSize = size;
  body->_material = material;
  body->_offset = offset;
  body->autorelease();
  return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& material,
                                       const Vec2& offset) {
  auto* body = new PhysicsBody();
  body->_shapeType = ShapeType::CIRCLE;
  body->_radius = radius;
  body->_material = material;
  body->_offset = offset;
  body->autorelease();
  return body;
}

PhysicsBody::~PhysicsBody() {
  // The world lists bodies by plain pointer, so a body must leave the list before it is gone.
  if (_world) _world->removeBody(this);
}

// The changes read the fields when they run, not when they are queued: setEnabled(false) then
// setEnabled(true) during one step runs two changes, and both apply true.
void PhysicsBody::_apply(std::function<void()> change) {
  if (_world && _world->isLocked()) {
    // Keep the body alive until the deferred change has run.
    RefPtr<PhysicsBody> self(this);
    _world->_defer([self, change = std::move(change)] { change(); });
  } else {
    change();
  }
}

void PhysicsBody::setPositionOffset(const Vec2& offset) {
  _offset = offset;
  _synced = false;  // the next step moves the shape to the new offset
}

void PhysicsBody::setDynamic(bool dynamic) {
  _dynamic = dynamic;
  _apply([this] {
    // Tested when the change runs, as the body may have left its world since it was queued.
    if (_b2) _b2->SetType(_dynamic ? b2_dynamicBody : b2_staticBody);
  });
}

void PhysicsBody::setGravityEnable(bool enable) {
  _gravityEnabled = enable;
  _apply([this] {
    if (_b2) _b2->SetGravityScale(_gravityEnabled ? 1.0f : 0.0f);
  });
}

void PhysicsBody::setRotationEnable(bool enable) {
  _rotationEnabled = enable;
  _apply([this] {
    if (_b2) _b2->SetFixedRotation(!_rotationEnabled);
  });
}

void PhysicsBody::setEnabled(bool enable) {
  _enabled = enable;
  _apply([this] {
    if (_b2) _b2->SetEnabled(_enabled);
  });
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
  _velocity = velocity;
  _apply([this] {
    if (_b2)
      _b2->SetLinearVelocity(
          b2Vec2(_velocity.x / PhysicsWorld::kPtmRatio, _velocity.y / PhysicsWorld::kPtmRatio));
  });
}

Vec2 PhysicsBody::getVelocity() const {
  // Outside a world, or when not dynamic, the stored value is the answer; otherwise gravity and
  // collisions may have changed the velocity.
  if (!_b2 || !_dynamic) return _velocity;
  const b2Vec2& v = _b2->GetLinearVelocity();
  return Vec2(v.x * PhysicsWorld::kPtmRatio, v.y * PhysicsWorld::kPtmRatio);
}

namespace {
// Makes Box2D ask the contact filter again, both for pairs it already holds and for pairs it had
// turned down.
void refilter(b2Body* body) {
  if (!body) return;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}
}  // namespace

void PhysicsBody::setCategoryBitmask(std::uint32_t mask) {
  _category = mask;
  _apply([this] { refilter(_b2); });
}

void PhysicsBody::setCollisionBitmask(std::uint32_t mask) {
  _collision = mask;
  _apply([this] { refilter(_b2); });
}

void PhysicsBody::setContactTestBitmask(std::uint32_t mask) {
  _contactTest = mask;
  _apply([this] { refilter(_b2); });
}

}  // namespace qe
