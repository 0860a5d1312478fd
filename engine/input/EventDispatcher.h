// EventDispatcher: delivers touches, keys, mouse-wheel turns and physics
// contacts to listeners,
// in priority order: fixed priorities below zero first (lowest first), then
// scene-graph listeners from the front-most node to the back-most (the
// reverse of draw order; several listeners on one node in order of
// registration), then fixed priorities above zero. A scene-graph listener
// receives nothing while its node is outside the running scene, invisible, or
// under an invisible ancestor; a touch outside a touch-clipping node's region
// (ClippingRectangleNode) begins for none of that node's descendants, and a
// wheel turn with the pointer outside it reaches none of them either. A wheel
// turn stops at a swallowing touch listener in front that covers the pointer
// (EventListenerTouchOneByOne::coversPoint), unless that listener's node sits
// inside the scroller's own node.
// Depends on: base/Ref, base/Types, input/Event, input/EventListener,
// input/Touch, scene/Node (watches on the nodes with listeners),
// scene/SceneHost (the input phase of the frame).
//
// Input arrives through the inject* calls (desktop window, test harness) and
// is queued; deliverQueued() hands it out in the frame's input phase, so
// listeners always run at the same point of the frame.
//
// The call order is kept between changes of the scene graph that touch a
// node with listeners (Node watches, see Node::getWatchedGraphRevision) and
// changes of the listeners or the touch-clipping nodes, so a touch, a key or
// a contact costs the listeners it reaches, not a walk of the scene.
//
// Ownership: the dispatcher retains registered listeners, and the node of a
// scene-graph listener while it stays registered (once for each listener). A
// listener whose node is held by nothing else and is not running is dropped
// at the next delivery (so a node removed from the scene and forgotten is
// still destroyed); a delivery looks only at the nodes found not running
// since one with listeners last left the running scene.
// Engine thread only; listeners may add or remove listeners while called.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"             // Required for: RefPtr
#include "engine/base/Types.h"           // Required for: Vec2
#include "engine/input/Event.h"          // Required for: EventTouch, EventKeyboard, EventMouse
#include "engine/input/EventListener.h"  // Required for: EventListener
#include "engine/input/Touch.h"          // Required for: Touch

namespace qe {

class Node;

// A count of registered nodes per slot of their address, kept beside a map
// keyed by node: a walk over a scene asks the map about a node only when its
// slot is not empty (most nodes carry nothing, and the small table stays in
// cache where the map's buckets do not).
class NodeSlotFilter {
 public:
  void add(const Node* node) { ++_counts[slot(node)]; }
  void remove(const Node* node) { --_counts[slot(node)]; }
  bool mayHold(const Node* node) const { return _counts[slot(node)] != 0; }
  void clear() { _counts.fill(0); }

 private:
  static std::size_t slot(const Node* node) {
    const auto address = reinterpret_cast<std::uintptr_t>(node);
    return ((address >> 4) ^ (address >> 14)) % kSlots;
  }
  static constexpr std::size_t kSlots = 1024;
  std::array<std::uint32_t, kSlots> _counts{};
};

class EventDispatcher {
 public:
  // The process-wide dispatcher. Its first use registers the director's input
  // phase hook, which delivers the queue to the running scene every frame.
  static EventDispatcher* getInstance();

  EventDispatcher();
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // A listener can be registered once (assert); node must not be null.
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // priority must not be 0 (0 is the scene graph's place).
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  void removeEventListener(EventListener* listener);
  // Removes the listeners of node (and, when recursive, of its descendants).
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeAllEventListeners();
  bool hasListener(const EventListener* listener) const;
  std::size_t listenerCount() const { return _listeners.size(); }

  // The registered, enabled listeners of `type` that may receive an event now,
  // in call order, walking the scene graph from root. With a touch point,
  // touch-clipping regions that do not contain it hide their descendants.
  std::vector<RefPtr<EventListener>> listenersInOrder(EventListener::Type type, Node* root,
                                                      const Vec2* touchPoint = nullptr);
  // The same for listeners of either type, merged in one call order.
  std::vector<RefPtr<EventListener>> listenersInOrder(EventListener::Type type,
                                                      EventListener::Type otherType, Node* root,
                                                      const Vec2* touchPoint = nullptr);

  // ----- input ------------------------------------------------------------------
  // Queue input (design units). A touch that begins with an id that is still
  // down first cancels the old one.
  void injectTouchBegan(int id, const Vec2& location);
  void injectTouchMoved(int id, const Vec2& location);
  void injectTouchEnded(int id, const Vec2& location);
  void injectTouchCancelled(int id, const Vec2& location);
  void injectKeyPressed(EventKeyboard::KeyCode key);
  void injectKeyReleased(EventKeyboard::KeyCode key);
  // A mouse-wheel turn of scrollY notches (see EventMouse) with the pointer at location.
  void injectMouseScroll(const Vec2& location, float scrollY);
  std::size_t queuedCount() const { return _queue.size(); }
  // Delivers everything queued so far, in order, to the listeners under root.
  void deliverQueued(Node* root);
  // Drops queued input without delivering it.
  void clearQueue() { _queue.clear(); }
  // Back to a fresh state: no listeners, no queue, no touch down (tests, Director::purge).
  void reset();

  // Immediate delivery, used by deliverQueued.
  void dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location, Node* root);
  void dispatchKey(EventKeyboard::KeyCode key, bool pressed, Node* root);
  void dispatchMouseScroll(const Vec2& location, float scrollY, Node* root);

  // Touches currently down, by id.
  bool isTouchDown(int id) const;

  // ----- touch clipping -----------------------------------------------------------
  // contains(node, worldPoint) says whether a touch at worldPoint may reach the
  // node's descendants. Process-wide; the node unregisters before it dies.
  using TouchClipTest = bool (*)(const Node* node, const Vec2& worldPoint);
  static void setTouchClip(const Node* node, TouchClipTest contains);
  static void clearTouchClip(const Node* node);

  // True when node is running and neither it nor an ancestor is invisible.
  static bool isNodeReachable(const Node* node);

 private:
  struct Queued {
    enum class Kind { TOUCH, KEY, MOUSE_SCROLL } kind;
    EventTouch::EventCode code;
    int id;
    Vec2 location;
    EventKeyboard::KeyCode key;
    bool pressed;
    float scrollY;
  };

  // A scene-graph listener reachable from the root, with the touch-clipping
  // nodes above its node ([clipBegin, clipEnd) in GraphOrder::clips).
  struct Reachable {
    EventListener* listener;
    EventListener::Type type;
    std::uint32_t clipBegin, clipEnd;
  };
  // The scene-graph listeners reachable from root, in call order, as they
  // stood at the revisions recorded; enabled state and touch clipping are
  // applied on each use.
  struct GraphOrder {
    const Node* root = nullptr;
    std::uint64_t rootSerial = 0;
    std::uint64_t graphRevision = 0;
    std::uint64_t listenerRevision = 0;
    std::uint64_t clipRevision = 0;
    std::vector<Reachable> listeners;
    std::vector<const Node*> clips;
  };

  // A touch that is down and the listeners that claimed it, in call order.
  struct TouchDown {
    int id;
    RefPtr<Touch> touch;
    std::vector<RefPtr<EventListener>> claimers;
  };

  void _collect(Node* node, std::vector<const Node*>& clipPath, std::vector<Reachable>& drawOrder);
  const GraphOrder& _graphOrderFor(Node* root);
  void _refreshFixedOrder();
  // Appends to ordered. typeMask: bit (1 << type) set for each type wanted.
  void _inOrder(unsigned typeMask, Node* root, const Vec2* touchPoint,
                std::vector<RefPtr<EventListener>>& ordered);
  void _sweepAbandoned();
  void _forget(EventListener* listener);
  std::vector<TouchDown>::iterator _findDown(int id);

  // What every delivery reads comes first, together (a frame without input
  // touches one line of the dispatcher).
  // Nodes in _byNode that were not running when last looked at: the only ones
  // that can be abandoned until a watched node leaves the running scene again.
  alignas(64) std::vector<const Node*> _notRunning;
  std::vector<Queued> _queue;
  std::uint64_t _exitsSeen = 0;  // Node::getWatchedExitCount() when _notRunning was made

  // What a touch reads next: the kept call orders and the touches down.
  std::uint64_t _listenerRevision = 1;  // bumped by every registration and removal
  std::uint64_t _fixedRevision = 0;
  // Fixed-priority listeners by priority (registration order among equals),
  // below and above the scene graph, as of _fixedRevision.
  std::vector<EventListener*> _fixedBefore, _fixedAfter;
  GraphOrder _graphOrder;
  std::vector<TouchDown> _down;
  std::vector<RefPtr<EventListener>> _spareOrder;  // capacity kept for the next touch

  std::vector<RefPtr<EventListener>> _listeners;  // every registered listener
  std::unordered_map<const Node*, std::vector<EventListener*>> _byNode;  // scene-graph listeners
  unsigned long _nextOrder = 1;
  NodeSlotFilter _byNodeFilter;  // the nodes in _byNode
};

}  // namespace qe
