// Node: the scene graph's element. A node has children (retained, kept in
// draw order: local z-order, then order of arrival), a local transform
// (position, anchor, content size, scale, rotation), visibility, opacity and
// colour with optional cascading, a tag and a name, and it runs actions and
// scheduled callbacks while it is part of the running scene.
// Depends on: base (Ref, Types), scene (SceneHost: where actions and schedules
// go; the app installs it). Actions, drawing (RenderContext) and physics
// (PhysicsBody) are only forward-declared: those modules hang their behaviour
// on the hooks below.
// Engine thread only.
//
// Lifetime: create() returns an autoreleased node; the parent retains its
// children. Actions and schedules run only while the node is running (between
// onEnter and onExit); scheduled before that, they wait paused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"    // Required for: Ref, Vector, RefPtr
#include "engine/base/Types.h"  // Required for: Vec2, Size, Rect, Color3B, AffineTransform

namespace qe {

class Action;
class Scene;
class RenderContext;  // engine/render/RenderContext.h
class PhysicsBody;    // engine/physics/PhysicsBody.h (a Ref)
class Node;

// How a node holds its physics body. The physics module installs these once
// (Node::setPhysicsHooks) before any body exists; the scene graph calls them
// and never looks inside a body.
struct NodePhysicsHooks {
  void (*retainBody)(PhysicsBody*) = nullptr;
  void (*releaseBody)(PhysicsBody*) = nullptr;
  // The body was just given to the node (after retainBody) / is being taken
  // from it (before releaseBody; also when the node is destroyed).
  void (*attached)(Node*, PhysicsBody*) = nullptr;
  void (*detached)(Node*, PhysicsBody*) = nullptr;
  // A node with a body entered / left the running scene.
  void (*entered)(Node*) = nullptr;
  void (*exited)(Node*) = nullptr;
};

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  static Node* create();
  virtual bool init();

  // ----- children ---------------------------------------------------------
  // A child has at most one parent (assert). Adding to a running parent calls
  // the child's onEnter.
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int localZOrder);
  virtual void addChild(Node* child, int localZOrder, int tag);
  virtual void addChild(Node* child, int localZOrder, const std::string& name);
  // cleanup stops the child's actions and schedules (recursively); without it
  // a retained child can be re-added later and carries on.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  virtual void removeAllChildren();
  virtual void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent();
  void removeFromParentAndCleanup(bool cleanup);

  // The first child with that tag / name, or nullptr.
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  template <class T>
  T getChildByTag(int tag) const {
    return static_cast<T>(getChildByTag(tag));
  }
  template <class T>
  T getChildByName(const std::string& name) const {
    return static_cast<T>(getChildByName(name));
  }
  // In draw order: local z-order, then order of arrival.
  const Vector<Node*>& getChildren() const { return _children; }
  std::size_t getChildrenCount() const { return _children.size(); }
  Node* getParent() const { return _parent; }
  // The scene this node is under, or nullptr.
  Scene* getScene() const;

  // Equal z-orders keep the order of arrival; changing the z-order counts as
  // a new arrival among the nodes of the new z-order.
  virtual void setLocalZOrder(int z);
  int getLocalZOrder() const { return _localZOrder; }

  void setTag(int tag) { _tag = tag; }
  int getTag() const { return _tag; }
  void setName(const std::string& name) { _name = name; }
  const std::string& getName() const { return _name; }

  // ----- appearance ---------------------------------------------------------
  virtual void setVisible(bool visible);
  bool isVisible() const { return _visible; }

  // The displayed opacity is this node's opacity times its parent's displayed
  // opacity when the parent cascades opacity (/255), else its own.
  virtual void setOpacity(std::uint8_t opacity);
  std::uint8_t getOpacity() const { return _opacity; }
  std::uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
  void setCascadeOpacityEnabled(bool enabled);
  bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
  virtual void updateDisplayedOpacity(std::uint8_t parentOpacity);

  // Colour works like opacity, channel by channel.
  virtual void setColor(const Color3B& color);
  const Color3B& getColor() const { return _color; }
  const Color3B& getDisplayedColor() const { return _displayedColor; }
  void setCascadeColorEnabled(bool enabled);
  bool isCascadeColorEnabled() const { return _cascadeColor; }
  virtual void updateDisplayedColor(const Color3B& parentColor);

  // ----- geometry (design units, degrees clockwise) -------------------------
  virtual void setPosition(const Vec2& position);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  const Vec2& getPosition() const { return _position; }
  void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
  void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
  float getPositionX() const { return _position.x; }
  float getPositionY() const { return _position.y; }

  // Normalised: (0,0) bottom left, (1,1) top right of the content. The
  // position places the anchor; rotation and scale pivot about it.
  virtual void setAnchorPoint(const Vec2& anchor);
  const Vec2& getAnchorPoint() const { return _anchorPoint; }
  Vec2 getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
  }
  virtual void setContentSize(const Size& size);
  const Size& getContentSize() const { return _contentSize; }

  // Negative scales flip. getScale() returns the x scale.
  virtual void setScale(float scale);
  virtual void setScale(float scaleX, float scaleY);
  virtual void setScaleX(float scaleX);
  virtual void setScaleY(float scaleY);
  float getScale() const { return _scaleX; }
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  virtual void setRotation(float degrees);
  float getRotation() const { return _rotation; }
  // When set, the position places the bottom-left corner of the content
  // instead of the anchor (rotation and scale still pivot about the anchor).
  void setIgnoreAnchorPointForPosition(bool ignore);
  bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

  // Content space -> parent's content space.
  const AffineTransform& getNodeToParentTransform() const;
  AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
  // Content space -> the root's space (the scene's, i.e. design units on screen).
  AffineTransform getNodeToWorldTransform() const;
  AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
  Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
  // The same, with node points measured from the anchor point.
  Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
  Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
  // The content rectangle in the parent's space (axis-aligned hull).
  virtual Rect getBoundingBox() const;

  // Bumped by every change of this node's local transform and by a change of
  // parent. Moves of an ancestor do not bump it: compare world transforms for those.
  std::uint32_t getTransformRevision() const { return _transformRevision; }
  // A number no other node of the process has had (told apart from a node
  // made later at the same address).
  std::uint64_t getSerial() const { return _serial; }

  // ----- drawing ----------------------------------------------------------------
  // Draws this subtree: nothing when invisible; else children with negative
  // z-order, then draw(), then the other children, each with its world
  // transform. Subclasses that clip or batch override visit.
  virtual void visit(RenderContext& context, const AffineTransform& parentToWorld);
  // Draws this node alone; worldTransform maps content space to the root's.
  virtual void draw(RenderContext& context, const AffineTransform& worldTransform) {}
  // Appends the visible nodes of this subtree in the order visit() draws them
  // (the last is the front-most): the order for hit-testing, reversed.
  void appendInDrawOrder(std::vector<Node*>& out);

  // ----- actions ----------------------------------------------------------------
  // Runs action on this node (the manager retains it); returns action.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  std::size_t getNumberOfRunningActions() const;

  // ----- scheduling -------------------------------------------------------------
  // update(dt) is called once per frame (after actions and physics) while
  // scheduled; nodes are updated in the order they were scheduled.
  void scheduleUpdate();
  void scheduleUpdateWithPriority(int priority);
  void unscheduleUpdate();
  virtual void update(float dt) {}
  // Calls callback every interval seconds (0: every frame) under key; a
  // second schedule under the same key replaces the interval. repeat counts
  // extra calls after the first (kRepeatForever for no end); delay postpones
  // the first call.
  void schedule(const std::function<void(float)>& callback, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
  void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                float delay, const std::string& key);
  void scheduleOnce(const std::function<void(float)>& callback, float delay,
                    const std::string& key);
  void unschedule(const std::string& key);
  bool isScheduled(const std::string& key) const;
  // Stops the update and every keyed callback of this node.
  void unscheduleAllCallbacks();

  // ----- life cycle ---------------------------------------------------------------
  // Called when the node joins / leaves the running scene (recursively).
  // Overrides must call the base.
  virtual void onEnter();
  virtual void onExit();
  bool isRunning() const { return _running; }
  // Stops actions and schedules of this node and its subtree.
  virtual void cleanup();
  // Suspends / resumes this node's actions and schedules (not its children's).
  virtual void pause();
  virtual void resume();

  // ----- watched nodes ------------------------------------------------------------
  // Another module may watch nodes to keep an order of them (the event
  // dispatcher watches the nodes it holds listeners for). Watches count: each
  // add is undone by one remove.
  void addWatch();
  void removeWatch();
  // Whether this node or a descendant is watched.
  bool holdsWatched() const { return _watchedInSubtree != 0; }
  // Bumped by every change that can move a watched node in draw order, show
  // or hide it, or take it into or out of the running scene: a watch added or
  // removed, and for a subtree that holds a watched node, being added,
  // removed, reordered, shown, hidden, entering or leaving the running scene.
  // Changes to subtrees without one leave it alone. Process-wide.
  static std::uint64_t getWatchedGraphRevision();
  // Bumped each time a watched node leaves the running scene.
  static std::uint64_t getWatchedExitCount();

  void setUserData(void* data) { _userData = data; }
  void* getUserData() const { return _userData; }
  // Retained.
  void setUserObject(Ref* object) { _userObject = object; }
  Ref* getUserObject() const { return _userObject.get(); }

  // ----- physics ------------------------------------------------------------------
  // Retains the body (through the physics hooks); nullptr detaches.
  void setPhysicsBody(PhysicsBody* body);
  PhysicsBody* getPhysicsBody() const { return _physicsBody; }
  static void setPhysicsHooks(const NodePhysicsHooks& hooks);

 protected:
  Node();
  ~Node() override;

  void _markTransformDirty();
  void _insertChild(Node* child, int localZOrder);

  // What a frame reads of most nodes (the transform chain, the physics sync,
  // movement, the visibility tests of the walks) comes first and together,
  // so a node costs the frame one or two cache lines rather than four.
  std::uint32_t _transformRevision = 0;
  Node* _parent = nullptr;
  Vec2 _position;
  Vec2 _anchorPoint;
  Size _contentSize;
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _rotation = 0.0f;
  mutable bool _transformDirty = true;
  bool _visible = true;
  bool _running = false;
  bool _ignoreAnchorPointForPosition = false;
  mutable AffineTransform _transform;
  PhysicsBody* _physicsBody = nullptr;
  Vector<Node*> _children;
  int _localZOrder = 0;
  int _tag = kInvalidTag;
  std::uint64_t _orderOfArrival = 0;

  std::uint8_t _opacity = 255;
  std::uint8_t _displayedOpacity = 255;
  bool _cascadeOpacity = false;
  bool _cascadeColor = false;
  Color3B _color = Color3B::WHITE;
  Color3B _displayedColor = Color3B::WHITE;

  std::string _name;
  std::uint64_t _serial = 0;
  std::uint16_t _watches = 0;
  std::uint32_t _watchedInSubtree = 0;  // watches on this node and its descendants
  void* _userData = nullptr;
  RefPtr<Ref> _userObject;

 private:
  void _detachChild(Node* child, bool cleanup);
  // Adds delta watches to this node's and its ancestors' subtree counts.
  void _addWatchedInSubtree(std::int64_t delta);
};

}  // namespace qe
