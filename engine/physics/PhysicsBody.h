// PhysicsBody: a rigid body that belongs to one node of a scene with a
// physics world. One shape per body: a box (size, offset) or a circle
// (radius, offset). Everything here is in design units, degrees and design
// units per second; the world converts to metres internally.
// Depends on: base/Ref, base/Types; Box2D stays inside physics/*.cpp.
//
// Ownership: the node holds the body (Node::setPhysicsBody retains it); the
// body keeps a plain pointer back to its node. The body joins the physics
// world of its scene when the node enters the running scene and leaves it
// when the node leaves. Setters may be called at any time, including inside
// a contact listener: while the world is stepping, the change is recorded at
// once (getters and later contact callbacks of the same step see it) and is
// applied to the simulation right after the step.
//
// Masks: category, collision and contact-test are 32-bit. Two bodies respond
// physically when (A.category & B.collision) and (B.category & A.collision)
// are both non-zero; they report contacts when (A.category & B.contactTest)
// and (B.category & A.contactTest) are both non-zero. Defaults: category and
// collision all bits, contact-test 0 (reports nothing).
//
// Simulated or following: a dynamic body with gravity on, or with a velocity,
// is simulated and its node follows it. Any other body (not dynamic, or
// dynamic without gravity and at rest) only follows its node. Contacts are
// found for pairs in which at least one body is simulated; two bodies that
// only follow their nodes never report a contact with each other.
#pragma once

#include <cstdint>
#include <functional>  // Required for: std::function (deferred changes)

#include "engine/base/Ref.h"    // Required for: Ref
#include "engine/base/Types.h"  // Required for: Vec2, Size

class b2Body;

namespace qe {

class Node;
class PhysicsWorld;

struct PhysicsMaterial {
  float density = 0.1f;
  float restitution = 0.5f;
  float friction = 0.5f;

  constexpr PhysicsMaterial() = default;
  constexpr PhysicsMaterial(float density_, float restitution_, float friction_)
      : density(density_), restitution(restitution_), friction(friction_) {}
};
inline constexpr PhysicsMaterial kPhysicsBodyMaterialDefault{0.1f, 0.5f, 0.5f};

class PhysicsBody : public Ref {
 public:
  enum class ShapeType { BOX, CIRCLE };

  // A box of `size` centred on the node's anchor point moved by `offset` (node units).
  static PhysicsBody* createBox(const Size& size,
                                const PhysicsMaterial& material = kPhysicsBodyMaterialDefault,
                                const Vec2& offset = Vec2::ZERO);
  static PhysicsBody* createCircle(float radius,
                                   const PhysicsMaterial& material = kPhysicsBodyMaterialDefault,
                                   const Vec2& offset = Vec2::ZERO);

  ShapeType getShapeType() const { return _shapeType; }
  Size getBoxSize() const { return _boxSize; }
  float getCircleRadius() const { return _radius; }
  const PhysicsMaterial& getMaterial() const { return _material; }

  // The shape's offset from the node's anchor point, in the node's own units.
  void setPositionOffset(const Vec2& offset);
  Vec2 getPositionOffset() const { return _offset; }

  // Dynamic bodies are simulated (gravity, velocity); the others only follow their node. Default true.
  void setDynamic(bool dynamic);
  bool isDynamic() const { return _dynamic; }
  // Default true. Without gravity a dynamic body keeps its velocity.
  void setGravityEnable(bool enable);
  bool isGravityEnabled() const { return _gravityEnabled; }
  // Default true. With rotation off the simulation never turns the body.
  void setRotationEnable(bool enable);
  bool isRotationEnabled() const { return _rotationEnabled; }
  // A disabled body takes no part in the simulation and reports no contact. Default true.
  void setEnabled(bool enable);
  bool isEnabled() const { return _enabled; }

  // Linear velocity in design units per second.
  void setVelocity(const Vec2& velocity);
  Vec2 getVelocity() const;

  void setCategoryBitmask(std::uint32_t mask);
  std::uint32_t getCategoryBitmask() const { return _category; }
  void setCollisionBitmask(std::uint32_t mask);
  std::uint32_t getCollisionBitmask() const { return _collision; }
  void setContactTestBitmask(std::uint32_t mask);
  std::uint32_t getContactTestBitmask() const { return _contactTest; }

  // The node that owns this body (nullptr once detached) and the world it is in (nullptr when not in one).
  Node* getNode() const { return _node; }
  PhysicsWorld* getWorld() const { return _world; }

  // Mask tests, as described at the top of this file.
  static bool collides(const PhysicsBody& a, const PhysicsBody& b) {
    return (a._category & b._collision) != 0 && (b._category & a._collision) != 0;
  }
  static bool reportsContact(const PhysicsBody& a, const PhysicsBody& b) {
    return (a._category & b._contactTest) != 0 && (b._category & a._contactTest) != 0;
  }

  // Called by Node::setPhysicsBody only.
  void _setNode(Node* node) { _node = node; }

 private:
  friend class PhysicsWorld;
  PhysicsBody();
  ~PhysicsBody() override;

  // Applies a change now, or right after the step when the world is stepping.
  void _apply(std::function<void()> change);

  // What the world's sync reads of every body on every step comes first and
  // together (one cache line): the node, the simulation's body and the pose
  // the two last agreed on.
  Node* _node = nullptr;
  b2Body* _b2 = nullptr;
  std::uint64_t _syncedRevision = 0;  // the transform revisions of the node and its ancestors then
  // The node pose the simulation last agreed with (design units, radians CCW); used to
  // tell whether game code moved the node since.
  Vec2 _syncedPosition;
  float _syncedAngle = 0.0f;
  bool _synced = false;
  bool _dynamic = true;
  bool _gravityEnabled = true;
  bool _rotationEnabled = true;
  Vec2 _offset;

  bool _enabled = true;
  ShapeType _shapeType = ShapeType::BOX;
  Size _boxSize;
  float _radius = 0.0f;
  PhysicsMaterial _material;
  Vec2 _velocity;  // kept while not in a world, applied when the body joins one
  std::uint32_t _category = 0xFFFFFFFFu;
  std::uint32_t _collision = 0xFFFFFFFFu;
  std::uint32_t _contactTest = 0;
  PhysicsWorld* _world = nullptr;
};

}  // namespace qe
