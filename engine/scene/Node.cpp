/*
 * Keeps a tree of nodes sorted for drawing, where transforms are computed lazily and displayed
 * opacity and colour are pushed down from the parent as soon as they change. Attaching to a
 * running parent enters the child, and detaching exits it before the parent link is cut. Actions
 * and schedules are forwarded to the SceneHost with the node as target, paused while the node is
 * not running. Physics is reached only through a shared table of hooks. Counts of watched nodes
 * are kept along each path to the root, and global revision counters tell observers when such a
 * subtree changed.
 */
#include "engine/scene/Node.h"

#include <cassert>
#include <cmath>  // Required for: std::cos, std::sin

#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"  // Required for: where actions and schedules go

namespace qe {

namespace {
std::uint64_t g_arrivalCounter = 0;
// Moves on when a subtree holding a watch changes its visibility, order, membership or running
// state, or when a watch is added or removed. Comparing a stored value with it shows whether
// cached results are stale.
std::uint64_t g_watchedGraphRevision = 0;
std::uint64_t g_watchedExits = 0;
NodePhysicsHooks g_physicsHooks;
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Returns null without a host, which turns the action calls below into no-ops with null or zero
// results.
NodeActionRunner* actions() {
  SceneHost* host = SceneHost::required();
  return host ? &host->nodeActions() : nullptr;
}
NodeScheduler* scheduler() {
  SceneHost* host = SceneHost::required();
  return host ? &host->nodeScheduler() : nullptr;
}
}  // namespace

Node::Node() {
  static std::uint64_t lastSerial = 0;
  // Incremented before use, so the first node gets 1 and 0 stays free.
  _serial = ++lastSerial;
}

Node::~Node() {
  // Children outlive nothing of ours: detach them first so none points back here.
  if (_watchedInSubtree != 0) ++g_watchedGraphRevision;
  for (Node* child : _children) child->_parent = nullptr;
  _children.clear();
  // The runner and the scheduler know this node by its address, so their entries must go before
  // that address becomes invalid.
  if (SceneHost* h = SceneHost::get()) {
    h->nodeActions().removeAllActionsFromTarget(this);
    h->nodeScheduler().unscheduleAllForTarget(this);
  }
  // Goes through the setter so that the detach hook runs and the body's reference is given back.
  setPhysicsBody(nullptr);
}

Node* Node::create() { return initialized(new Node(), &Node::init); }

bool Node::init() { return true; }

// ----- children -------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0); }

void Node::addChild(Node* child, int localZOrder) {
  assert(child && "addChild: child is null");
  assert((!child || child->_parent == nullptr) &&
         "addChild: the child already has a parent; remove it from that one first");
  assert(child != this && "addChild: a node cannot be its own child");
  // Release builds refuse the same mistakes instead of corrupting the tree.
  if (!child || child->_parent || child == this) {
    logOnce(LogLevel::Error,
            "NODE: addChild refused a null child, a child with a parent, or the node itself");
    return;
  }
  // The order matters from here: list, parent link, watch counts, transform and appearance are
  // settled first, because onEnter at the end may run code that looks at any of them.
  _insertChild(child, localZOrder);
  child->_parent = this;
  if (child->_watchedInSubtree != 0) _addWatchedInSubtree(child->_watchedInSubtree);
  child->_markTransformDirty();
  // 255 is the neutral factor: under a parent that does not cascade, the child shows its own
  // opacity unchanged. White plays the same part for colour.
  child->updateDisplayedOpacity(_cascadeOpacity ? _displayedOpacity : 255);
  child->updateDisplayedColor(_cascadeColor ? _displayedColor : Color3B::WHITE);
  if (_running) child->onEnter();
}

void Node::addChild(Node* child, int localZOrder, int tag) {
  assert(child && "addChild: child is null");
  // Set before the child is attached, so an onEnter handler can already find it by tag.
  child->_tag = tag;
  addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
  assert(child && "addChild: child is null");
  child->_name = name;
  addChild(child, localZOrder);
}

void Node::_insertChild(Node* child, int localZOrder) {
  if (child->_watchedInSubtree != 0) ++g_watchedGraphRevision;
  child->_localZOrder = localZOrder;
  // A fresh number on each insertion, also when an existing child is moved by setLocalZOrder,
  // keeps arrival order in step with list order.
  child->_orderOfArrival = ++g_arrivalCounter;
  // Children stay sorted by (z, arrival); a new arrival goes after every child of the same z.
  std::size_t pos = _children.size();
  while (pos > 0 && _children[pos - 1]->_localZOrder > localZOrder) --pos;
  // With children at z -1, 0, 0, 5, a new child of z 0 steps back past the 5 only and is inserted
  // at index 3.
  _children.insert(pos, child);
}

void Node::setLocalZOrder(int z) {
  // Setting the current z again changes nothing; in particular it does not move the node behind
  // its siblings of that z.
  if (z == _localZOrder) return;
  if (!_parent) {
    _localZOrder = z;
    return;
  }
  Node* parent = _parent;
  // Erasing from the list can drop the last reference, so this one keeps the node alive until it
  // is inserted again. The parent link and running state stay as they are, so no exit or enter
  // happens.
  RefPtr<Node> keep(this);
  parent->_children.eraseObject(this);
  parent->_insertChild(this, z);
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->_parent != this) return;
  _detachChild(child, cleanup);
}

void Node::_detachChild(Node* child, bool cleanup) {
  // Holds the child through the handlers and the erase below, which may release the list's
  // reference to it.
  RefPtr<Node> keep(child);
  // Runs while the parent link is still set, so exit handlers can still reach the parent and the
  // scene.
  if (child->_running) child->onExit();
  if (cleanup) child->cleanup();
  if (child->_watchedInSubtree != 0) {
    // The count is widened to a signed type before the minus sign; negating the unsigned 32-bit
    // value would turn 3 into 4294967293 instead of -3.
    _addWatchedInSubtree(-static_cast<std::int64_t>(child->_watchedInSubtree));
    ++g_watchedGraphRevision;
  }
  child->_parent = nullptr;
  // The local matrix is unchanged, but the node's place in the world is not, so the revision has
  // to move.
  child->_markTransformDirty();
  _children.eraseObject(child);
}

void Node::removeChildByTag(int tag, bool cleanup) {
  // Removes the first match in child order only; further children with the same tag stay.
  if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  // Walk a copy: onExit handlers may remove siblings.
  Vector<Node*> copy(_children);
  for (Node* child : copy) {
    // A child that a handler has already removed or moved elsewhere no longer points here and is
    // skipped.
    if (child->_parent == this) _detachChild(child, cleanup);
  }
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (_parent) _parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  // Looks at direct children only, lowest z first, and among equal z the earliest arrival.
  for (Node* child : _children) {
    if (child->_tag == tag) return child;
  }
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (Node* child : _children) {
    if (child->_name == name) return child;
  }
  return nullptr;
}

Scene* Node::getScene() const {
  const Node* node = this;
  while (node->_parent) node = node->_parent;
  // The root of a detached tree need not be a Scene; the cast then gives nullptr.
  return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// ----- appearance ---------------------------------------------------------------------

void Node::setVisible(bool visible) {
  if (visible == _visible) return;
  _visible = visible;
  if (_watchedInSubtree != 0) ++g_watchedGraphRevision;
}

void Node::setOpacity(std::uint8_t opacity) {
  _opacity = opacity;
  updateDisplayedOpacity(_parent && _parent->_cascadeOpacity ? _parent->_displayedOpacity : 255);
}

void Node::updateDisplayedOpacity(std::uint8_t parentOpacity) {
  // Adding 127 rounds to nearest: 100 under a parent of 150 gives 15127 / 255 = 59, where plain
  // division would give 58. 255 under 255 stays 255.
  _displayedOpacity = static_cast<std::uint8_t>((_opacity * parentOpacity + 127) / 255);
  if (_cascadeOpacity) {
    // The walk stops at a node that does not cascade, since its children do not depend on its
    // displayed value.
    for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
  }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
  if (_cascadeOpacity == enabled) return;
  _cascadeOpacity = enabled;
  // Switching off passes 255, which gives the children back their own opacity.
  for (Node* child : _children) child->updateDisplayedOpacity(enabled ? _displayedOpacity : 255);
}

void Node::setColor(const Color3B& color) {
  _color = color;
  updateDisplayedColor(_parent && _parent->_cascadeColor ? _parent->_displayedColor
                                                         : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parent) {
  auto mul = [](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
  };
  _displayedColor =
      Color3B(mul(_color.r, parent.r), mul(_color.g, parent.g), mul(_color.b, parent.b));
  if (_cascadeColor) {
    for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
  }
}

void Node::setCascadeColorEnabled(bool enabled) {
  if (_cascadeColor == enabled) return;
  _cascadeColor = enabled;
  for (Node* child : _children)
    child->updateDisplayedColor(enabled ? _displayedColor : Color3B::WHITE);
}

// ----- geometry ---------------------------------------------------------------------------

void Node::_markTransformDirty() {
  // Descendants are not touched: their cached matrices are relative to their parents and stay
  // valid, and world transforms are composed on request.
  _transformDirty = true;
  ++_transformRevision;
}

void Node::setPosition(const Vec2& position) {
  if (position == _position) return;
  _position = position;
  _markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
  if (anchor == _anchorPoint) return;
  _anchorPoint = anchor;
  _markTransformDirty();
}

void Node::setContentSize(const Size& size) {
  if (size == _contentSize) return;
  _contentSize = size;
  _markTransformDirty();
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
  if (scaleX == _scaleX && scaleY == _scaleY) return;
  _scaleX = scaleX;
  _scaleY = scaleY;
  _markTransformDirty();
}

void Node::setScaleX(float scaleX) { setScale(scaleX, _scaleY); }
void Node::setScaleY(float scaleY) { setScale(_scaleX, scaleY); }

void Node::setRotation(float degrees) {
  if (degrees == _rotation) return;
  _rotation = degrees;
  _markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
  if (ignore == _ignoreAnchorPointForPosition) return;
  _ignoreAnchorPointForPosition = ignore;
  _markTransformDirty();
}

const AffineTransform& Node::getNodeToParentTransform() const {
  if (_transformDirty) {
    // local -> parent:  p' = position' + R(clockwise) * S * (p - pivot)
    Vec2 pivot = getAnchorPointInPoints();
    // When the anchor is ignored for positioning, adding the pivot here cancels its removal below,
    // so an unscaled, unrotated node has its local origin exactly at the position.
    Vec2 origin = _ignoreAnchorPointForPosition ? _position + pivot : _position;
    float cs = 1.0f, sn = 0.0f;
    if (_rotation != 0.0f) {
      const float turns = _rotation / 90.0f;
      // Float sine and cosine of 90 degrees leave a tiny non-zero remainder, so whole quarter
      // turns use the table instead.
      if (turns == std::floor(turns)) {
        // Quarter turns exactly: their images stay on whole pixel edges.
        static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
        // fmod keeps the sign, hence the added 4: -90 degrees gives -1 + 4 = 3, and 450 gives 1 +
        // 4 = 5, which wraps to 1.
        const int q = static_cast<int>(std::fmod(turns, 4.0f) + 4.0f) % 4;
        cs = kCos[q];
        sn = kSin[q];
      } else {
        float rad = _rotation * kDegToRad;
        cs = std::cos(rad);
        sn = std::sin(rad);
      }
    }
    // The translation is chosen so that the pivot lands on origin. With scale 2, no rotation,
    // pivot (10, 5) and origin (100, 100) it is (80, 90), and the pivot maps to 20 + 80 and 10 +
    // 90.
    float a = cs * _scaleX, b = -sn * _scaleX, c = sn * _scaleY, d = cs * _scaleY;
    _transform = AffineTransform(a, b, c, d, origin.x - (a * pivot.x + c * pivot.y),
                                 origin.y - (b * pivot.x + d * pivot.y));
    _transformDirty = false;
  }
  return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
  // Starts with the local matrix and applies each ancestor's after it, up to the root. The product
  // is not cached, so the cost grows with depth.
  AffineTransform t = getNodeToParentTransform();
  for (const Node* p = _parent; p; p = p->_parent)
    t = AffineTransform::concat(t, p->getNodeToParentTransform());
  return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
  return getWorldToNodeTransform().apply(worldPoint);
}
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
  return getNodeToWorldTransform().apply(nodePoint);
}
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
  // The AR variants measure from the anchor point instead of the content's origin.
  return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
  return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Rect Node::getBoundingBox() const {
  // The result is in the parent's space; for a node without a parent that is also world space.
  return getNodeToParentTransform().apply(
      Rect(0.0f, 0.0f, _contentSize.width, _contentSize.height));
}

// ----- drawing ----------------------------------------------------------------------------

void Node::visit(RenderContext& context, const AffineTransform& parentToWorld) {
  // Skips the whole subtree, not just this node.
  if (!_visible) return;
  AffineTransform world = AffineTransform::concat(getNodeToParentTransform(), parentToWorld);
  // Drawing code may detach this node; the reference keeps it alive until the loops are done.
  RefPtr<Node> keep(this);
  std::size_t i = 0, n = _children.size();
  // Children with negative z are drawn before the node and so lie behind it; the list is sorted,
  // so the first z of 0 or more ends this loop.
  for (; i < n && _children[i]->_localZOrder < 0; ++i) _children[i]->visit(context, world);
  draw(context, world);
  // Reads the size anew on each pass, so children that draw appended are still visited.
  for (; i < _children.size(); ++i) _children[i]->visit(context, world);
}

void Node::appendInDrawOrder(std::vector<Node*>& out) {
  if (!_visible) return;
  // Must follow the same order as visit, or the list would disagree with what is on screen.
  std::size_t i = 0, n = _children.size();
  for (; i < n && _children[i]->_localZOrder < 0; ++i) _children[i]->appendInDrawOrder(out);
  out.push_back(this);
  for (; i < n; ++i) _children[i]->appendInDrawOrder(out);
}

// ----- actions ------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  assert(action && "runAction: action is null");
  // An action given to a node that is not running is added paused, and resume in onEnter starts
  // it. The schedule calls below pass the same flag.
  if (NodeActionRunner* a = action ? actions() : nullptr) a->addAction(action, this, !_running);
  return action;
}

void Node::stopAllActions() {
  if (NodeActionRunner* a = actions()) a->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
  if (NodeActionRunner* a = actions()) a->removeAction(action);
}
void Node::stopActionByTag(int tag) {
  if (NodeActionRunner* a = actions()) a->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
  if (NodeActionRunner* a = actions()) a->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
  NodeActionRunner* a = actions();
  return a ? a->getActionByTag(tag, this) : nullptr;
}
std::size_t Node::getNumberOfRunningActions() const {
  NodeActionRunner* a = actions();
  return a ? a->getNumberOfRunningActionsInTarget(this) : 0;
}

// ----- scheduling -----------------------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }
void Node::scheduleUpdateWithPriority(int priority) {
  if (NodeScheduler* s = scheduler()) s->scheduleUpdate(this, priority, !_running);
}
void Node::unscheduleUpdate() {
  if (NodeScheduler* s = scheduler()) s->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
  if (NodeScheduler* s = scheduler()) s->schedule(callback, this, 0.0f, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    const std::string& key) {
  if (NodeScheduler* s = scheduler()) s->schedule(callback, this, interval, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
  if (NodeScheduler* s = scheduler())
    s->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
  if (NodeScheduler* s = scheduler()) s->schedule(callback, this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) {
  if (NodeScheduler* s = scheduler()) s->unschedule(key, this);
}
bool Node::isScheduled(const std::string& key) const {
  NodeScheduler* s = scheduler();
  // Without a scheduler nothing counts as scheduled.
  return s && s->isScheduled(key, this);
}

void Node::unscheduleAllCallbacks() {
  if (NodeScheduler* s = scheduler()) s->unscheduleAllForTarget(this);
}

// ----- life cycle --------------------------------------------------------------------------------

void Node::onEnter() {
  RefPtr<Node> keep(this);
  if (_watchedInSubtree != 0) ++g_watchedGraphRevision;
  // Set before the hooks and the children, so a child added by a handler during entry is entered
  // at once by addChild.
  _running = true;
  resume();
  if (_physicsBody && g_physicsHooks.entered) g_physicsHooks.entered(this);
  Vector<Node*> copy(_children);
  for (Node* child : copy) {
    // Checks both conditions because handlers may have removed a child from the copied list or
    // entered it already; this avoids a second onEnter.
    if (child->_parent == this && !child->_running) child->onEnter();
  }
}

void Node::onExit() {
  RefPtr<Node> keep(this);
  Vector<Node*> copy(_children);
  for (Node* child : copy) {
    // Children exit first, while this node still counts as running: the reverse of onEnter.
    if (child->_parent == this && child->_running) child->onExit();
  }
  pause();
  if (_physicsBody && g_physicsHooks.exited) g_physicsHooks.exited(this);
  _running = false;
  if (_watchedInSubtree != 0) ++g_watchedGraphRevision;
  // Counts only nodes that carry a watch themselves; watched descendants have counted their own
  // exits in the loop above.
  if (_watches != 0) ++g_watchedExits;
}

// ----- watched nodes ------------------------------------------------------------------

void Node::addWatch() {
  // Watches are counted, so two addWatch calls need two removeWatch calls.
  ++_watches;
  _addWatchedInSubtree(1);
  ++g_watchedGraphRevision;
}

void Node::removeWatch() {
  assert(_watches != 0 && "removeWatch without addWatch");
  // With asserts compiled out, an unmatched call stops here, before the unsigned counts could wrap
  // below zero.
  if (_watches == 0) return;
  --_watches;
  _addWatchedInSubtree(-1);
  ++g_watchedGraphRevision;
}

void Node::_addWatchedInSubtree(std::int64_t delta) {
  // Each node holds the sum of the watches in its subtree, itself included, so one watch changes
  // the count of this node and its ancestors up to the root.
  for (Node* n = this; n; n = n->_parent)
    n->_watchedInSubtree = static_cast<std::uint32_t>(n->_watchedInSubtree + delta);
}

std::uint64_t Node::getWatchedGraphRevision() { return g_watchedGraphRevision; }

std::uint64_t Node::getWatchedExitCount() { return g_watchedExits; }

void Node::cleanup() {
  // Drops actions and schedules for the whole subtree but leaves the tree, the running state and
  // the physics bodies alone.
  stopAllActions();
  unscheduleAllCallbacks();
  Vector<Node*> copy(_children);
  for (Node* child : copy) child->cleanup();
}

void Node::pause() {
  // Affects this node only; a subtree is paused because onExit calls this on each running child.
  if (SceneHost* h = SceneHost::required()) {
    h->nodeActions().pauseTarget(this);
    h->nodeScheduler().pauseTarget(this);
  }
}

void Node::resume() {
  if (SceneHost* h = SceneHost::required()) {
    h->nodeActions().resumeTarget(this);
    h->nodeScheduler().resumeTarget(this);
  }
}

// ----- physics ---------------------------------------------------------------------------------------

void Node::setPhysicsHooks(const NodePhysicsHooks& hooks) { g_physicsHooks = hooks; }

void Node::setPhysicsBody(PhysicsBody* body) {
  // Setting the same body again must not retain it twice or fire the hooks.
  if (body == _physicsBody) return;
  assert((!body || (g_physicsHooks.retainBody && g_physicsHooks.releaseBody)) &&
         "setPhysicsBody: the physics module has not installed Node::setPhysicsHooks");
  PhysicsBody* old = _physicsBody;
  // The new body is retained and stored before the old one is let go, so the detach hook already
  // sees the node with its new body, or with none.
  if (body) g_physicsHooks.retainBody(body);
  _physicsBody = body;
  if (old) {
    // Told before the release, while the node's reference still keeps the old body alive.
    if (g_physicsHooks.detached) g_physicsHooks.detached(this, old);
    if (g_physicsHooks.releaseBody) g_physicsHooks.releaseBody(old);
  }
  if (body && g_physicsHooks.attached) g_physicsHooks.attached(this, body);
}

}  // namespace qe
