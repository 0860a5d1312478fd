#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>  // Required for: b2World and the contact callbacks

#include <algorithm>  // Required for: std::find, std::max
#include <cmath>      // Required for: std::atan2, std::fabs
#include <unordered_set>

#include "engine/input/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsHooks.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace qe {

namespace {

constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kPositionTolerance = 1e-3f;  // design units
constexpr float kAngleTolerance = 1e-5f;     // radians

PhysicsBody* bodyOf(b2Fixture* fixture) {
  return reinterpret_cast<PhysicsBody*>(fixture->GetBody()->GetUserData().pointer);
}

// Where the body's shape centre is in the world and which way the node's x axis points.
struct Pose {
  Vec2 position;
  float angle = 0.0f;  // radians, counter-clockwise
};

Pose nodePose(const Node& node, const Vec2& offset) {
  AffineTransform t = node.getNodeToWorldTransform();
  Pose pose;
  pose.position = t.apply(node.getAnchorPointInPoints() + offset);
  // An unturned node (the common case: every scrolling column piece) needs no
  // atan2: atan2(+-0, x > 0) is +-0, which is t.b itself.
  pose.angle = t.b == 0.0f && t.a > 0.0f ? t.b : std::atan2(t.b, t.a);
  return pose;
}

// Changes whenever the node or one of its ancestors changes its local transform
// (revisions only grow, so the sum does too).
std::uint64_t chainRevision(const Node& node) {
  std::uint64_t sum = 0;
  for (const Node* n = &node; n; n = n->getParent()) sum += n->getTransformRevision();
  return sum;
}

bool samePose(const Vec2& p, float angle, const Vec2& q, float angle2) {
  return p.fuzzyEquals(q, kPositionTolerance) && std::fabs(angle - angle2) <= kAngleTolerance;
}

}  // namespace

// Box2D callbacks. The filter admits a pair when it may either collide or
// report; PreSolve then switches the physical response off for pairs whose
// collision masks do not match and for pairs a listener rejected.
struct PhysicsWorld::Impl : public b2ContactFilter, public b2ContactListener {
  explicit Impl(PhysicsWorld* owner) : world(b2Vec2(0.0f, 0.0f)), owner(owner) {
    world.SetContactFilter(this);
    world.SetContactListener(this);
    world.SetAllowSleeping(false);
  }
  ~Impl() override {
    // Bodies are destroyed with the b2World; tell nobody, the owner already detached them.
    world.SetContactListener(nullptr);
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    PhysicsBody* a = bodyOf(fa);
    PhysicsBody* b = bodyOf(fb);
    if (!a || !b) return false;
    return PhysicsBody::collides(*a, *b) || PhysicsBody::reportsContact(*a, *b);
  }

  void BeginContact(b2Contact* contact) override {
    PhysicsBody* a = bodyOf(contact->GetFixtureA());
    PhysicsBody* b = bodyOf(contact->GetFixtureB());
    if (!a || !b || !a->isEnabled() || !b->isEnabled()) {
      rejected.insert(contact);
      return;
    }
    if (!PhysicsBody::reportsContact(*a, *b)) return;
    if (!owner->_beginContact(a, b)) rejected.insert(contact);
  }

  void EndContact(b2Contact* contact) override { rejected.erase(contact); }

  void PreSolve(b2Contact* contact, const b2Manifold*) override {
    PhysicsBody* a = bodyOf(contact->GetFixtureA());
    PhysicsBody* b = bodyOf(contact->GetFixtureB());
    if (!a || !b || !a->isEnabled() || !b->isEnabled() || !PhysicsBody::collides(*a, *b) ||
        rejected.count(contact) != 0) {
      contact->SetEnabled(false);
    }
  }

  b2World world;
  PhysicsWorld* owner;
  std::unordered_set<b2Contact*> rejected;
  // Contact listeners in call order, gathered once per step on the first contact.
  std::vector<RefPtr<EventListener>> listeners;
  bool listenersGathered = false;
};

PhysicsWorld* PhysicsWorld::create(Scene* scene, EventDispatcher* dispatcher) {
  auto* world = new PhysicsWorld(scene, dispatcher ? dispatcher : EventDispatcher::getInstance());
  world->autorelease();
  return world;
}

PhysicsWorld::PhysicsWorld(Scene* scene, EventDispatcher* dispatcher)
    : _impl(std::make_unique<Impl>(this)), _scene(scene), _dispatcher(dispatcher) {
  _installPhysicsFrameHook();
  setGravity(_gravity);
}

PhysicsWorld::~PhysicsWorld() {
  for (PhysicsBody* body : _bodies) {
    body->_world = nullptr;
    body->_b2 = nullptr;
  }
  _bodies.clear();
  _pending.clear();
}

void PhysicsWorld::setGravity(const Vec2& gravity) {
  _gravity = gravity;
  // b2World::SetGravity is allowed while locked, but keep one rule for every change.
  _defer(
      [this] { _impl->world.SetGravity(b2Vec2(_gravity.x / kPtmRatio, _gravity.y / kPtmRatio)); });
}

void PhysicsWorld::_defer(std::function<void()> change) {
  if (_locked) {
    _pending.push_back(std::move(change));
  } else {
    change();
  }
}

void PhysicsWorld::addBody(PhysicsBody* body) {
  if (!body || body->_world == this) return;
  if (body->_world) body->_world->removeBody(body);
  body->_world = this;
  body->_synced = false;
  _bodies.push_back(body);
  RefPtr<PhysicsBody> keep(body);
  _defer([this, keep] {
    if (keep->_world == this && !keep->_b2) _createB2Body(keep.get());
  });
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
  if (!body || body->_world != this) return;
  auto it = std::find(_bodies.begin(), _bodies.end(), body);
  if (it != _bodies.end()) _bodies.erase(it);
  body->_world = nullptr;
  b2Body* b2 = body->_b2;
  body->_b2 = nullptr;
  if (!b2) return;
  // From now on the callbacks see no PhysicsBody behind this b2Body.
  b2->GetUserData().pointer = 0;
  _defer([this, b2] { _impl->world.DestroyBody(b2); });
}

void PhysicsWorld::_createB2Body(PhysicsBody* body) {
  b2BodyDef def;
  def.type = body->_dynamic ? b2_dynamicBody : b2_staticBody;
  if (Node* node = body->_node) {
    Pose pose = nodePose(*node, body->_offset);
    def.position.Set(pose.position.x / kPtmRatio, pose.position.y / kPtmRatio);
    def.angle = pose.angle;
    body->_syncedPosition = pose.position;
    body->_syncedAngle = pose.angle;
    body->_syncedRevision = chainRevision(*node);
    body->_synced = true;
  }
  def.linearVelocity.Set(body->_velocity.x / kPtmRatio, body->_velocity.y / kPtmRatio);
  def.fixedRotation = !body->_rotationEnabled;
  def.gravityScale = body->_gravityEnabled ? 1.0f : 0.0f;
  def.enabled = body->_enabled;
  def.allowSleep = false;
  def.userData.pointer = reinterpret_cast<uintptr_t>(body);
  b2Body* b2 = _impl->world.CreateBody(&def);

  b2FixtureDef fixture;
  fixture.density = body->_material.density;
  fixture.friction = body->_material.friction;
  fixture.restitution = body->_material.restitution;
  b2PolygonShape box;
  b2CircleShape circle;
  if (body->_shapeType == PhysicsBody::ShapeType::CIRCLE) {
    circle.m_radius = std::max(body->_radius / kPtmRatio, b2_linearSlop);
    fixture.shape = &circle;
  } else {
    // Box2D rejects degenerate polygons: a zero-sized box becomes the smallest it accepts.
    float hx = std::max(body->_boxSize.width * 0.5f / kPtmRatio, b2_linearSlop);
    float hy = std::max(body->_boxSize.height * 0.5f / kPtmRatio, b2_linearSlop);
    box.SetAsBox(hx, hy);
    fixture.shape = &box;
  }
  b2->CreateFixture(&fixture);
  body->_b2 = b2;
}

void PhysicsWorld::_syncFromNodes() {
  for (PhysicsBody* body : _bodies) {
    Node* node = body->_node;
    b2Body* b2 = body->_b2;
    if (!b2) continue;
    if (b2->GetType() == b2_dynamicBody && b2->IsEnabled()) {
      // A dynamic body without gravity and at rest only follows its node: it
      // sleeps, so it costs the solver nothing and meets only simulated bodies.
      // (The body's own flag is what its simulation body's gravity scale was
      // set from, and both agree between steps: read the one in cache.)
      bool resting = !body->_gravityEnabled &&
                     b2->GetLinearVelocity().LengthSquared() == 0.0f &&
                     b2->GetAngularVelocity() == 0.0f;
      if (resting == b2->IsAwake()) b2->SetAwake(!resting);
    }
    if (!node) continue;
    std::uint64_t revision = chainRevision(*node);
    if (body->_synced && revision == body->_syncedRevision) continue;
    Pose pose = nodePose(*node, body->_offset);
    body->_syncedRevision = revision;
    if (body->_synced &&
        samePose(pose.position, pose.angle, body->_syncedPosition, body->_syncedAngle))
      continue;
    body->_b2->SetTransform(b2Vec2(pose.position.x / kPtmRatio, pose.position.y / kPtmRatio),
                            pose.angle);
    body->_syncedPosition = pose.position;
    body->_syncedAngle = pose.angle;
    body->_synced = true;
  }
}

void PhysicsWorld::_writeBack() {
  for (PhysicsBody* body : _bodies) {
    Node* node = body->_node;
    b2Body* b2 = body->_b2;
    if (!b2 || !node || !body->_dynamic || !b2->IsEnabled()) continue;
    const b2Vec2& p = b2->GetPosition();
    Vec2 position(p.x * kPtmRatio, p.y * kPtmRatio);
    float angle = b2->GetAngle();
    if (samePose(position, angle, body->_syncedPosition, body->_syncedAngle)) continue;

    AffineTransform toWorld = node->getNodeToWorldTransform();
    if (body->_rotationEnabled && std::fabs(angle - body->_syncedAngle) > kAngleTolerance) {
      // Node rotation is clockwise in its parent; a mirrored parent turns the sense around.
      float parentSense = 1.0f;
      if (Node* parent = node->getParent())
        parentSense = parent->getNodeToWorldTransform().determinant() < 0 ? -1.0f : 1.0f;
      node->setRotation(node->getRotation() -
                        parentSense * (angle - body->_syncedAngle) * kRadToDeg);
      toWorld = node->getNodeToWorldTransform();
    } else {
      angle = body->_syncedAngle;
    }
    // The anchor sits at the shape centre minus the offset, measured with the node's own axes.
    Vec2 anchorWorld = position - toWorld.applyVector(body->_offset);
    Node* parent = node->getParent();
    node->setPosition(parent ? parent->convertToNodeSpace(anchorWorld) : anchorWorld);

    body->_syncedPosition = position;
    body->_syncedAngle = angle;
    body->_syncedRevision = chainRevision(*node);
  }
}

bool PhysicsWorld::_beginContact(PhysicsBody* a, PhysicsBody* b) {
  if (!_dispatcher) return true;
  if (!_impl->listenersGathered) {
    _impl->listeners = _dispatcher->listenersInOrder(EventListener::Type::PHYSICS_CONTACT, _scene);
    _impl->listenersGathered = true;
  }
  PhysicsContact contact(a, b);
  bool keep = true;
  for (const RefPtr<EventListener>& listener : _impl->listeners) {
    auto* contactListener = static_cast<EventListenerPhysicsContact*>(listener.get());
    if (!contactListener->isRegistered() || !contactListener->isEnabled() ||
        !contactListener->onContactBegin)
      continue;
    contact._setCurrentTarget(contactListener->getAssociatedNode());
    if (!contactListener->onContactBegin(contact)) keep = false;
    if (contact.isStopped()) break;
    // A listener may have disabled one of the pair: the others hear nothing more of it.
    if (!a->isEnabled() || !b->isEnabled()) break;
  }
  return keep;
}

void PhysicsWorld::step(float dt) {
  if (dt <= 0.0f) return;
  _syncFromNodes();
  _impl->listenersGathered = false;
  _impl->listeners.clear();
  _locked = true;
  _impl->world.Step(dt, 8, 3);
  _locked = false;
  _impl->listeners.clear();
  // Changes queued during the step may queue more (a removed node's body): drain until empty.
  while (!_pending.empty()) {
    std::vector<std::function<void()>> pending;
    pending.swap(_pending);
    for (auto& change : pending) change();
  }
  _writeBack();
}

}  // namespace qe
