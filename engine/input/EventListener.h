// EventListener: the callbacks a listener offers to the event dispatcher,
// for touches one by one (with swallowing), for keys and for the mouse
// wheel. A listener is registered with the dispatcher either under a node
// (scene-graph priority: the front-most node, as drawn, is called first) or
// with a fixed priority.
// Depends on: base/Ref, input/Event, input/Touch.
//
// Ownership: the dispatcher retains a registered listener until it is removed
// or its node is destroyed; the node is never retained by the listener.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Ref.h"     // Required for: Ref
#include "engine/input/Event.h"  // Required for: Event, EventKeyboard::KeyCode, EventMouse
#include "engine/input/Touch.h"  // Required for: Touch (callback argument)

namespace qe {

class Node;
class EventDispatcher;

class EventListener : public Ref {
 public:
  enum class Type { TOUCH_ONE_BY_ONE, KEYBOARD, PHYSICS_CONTACT, MOUSE };

  Type getType() const { return _type; }
  // A disabled listener stays registered and receives nothing.
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }

  // Where the dispatcher filed this listener; nullptr / 0 when not registered that way.
  Node* getAssociatedNode() const { return _node; }
  int getFixedPriority() const { return _fixedPriority; }
  bool isRegistered() const { return _registered; }

 protected:
  explicit EventListener(Type type) : _type(type) {}

 private:
  friend class EventDispatcher;
  Type _type;
  bool _enabled = true;
  bool _registered = false;
  Node* _node = nullptr;
  int _fixedPriority = 0;
  unsigned long _order = 0;  // registration order, breaks ties between equal priorities
};

// Touches delivered one at a time. A listener claims a touch by answering true
// from onTouchBegan; only claimed touches reach its Moved/Ended/Cancelled. When
// it swallows, a touch it claims reaches no listener after it.
class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create();

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

  void setSwallowTouches(bool swallow) { _swallow = swallow; }
  bool isSwallowTouches() const { return _swallow; }

  // Optional: says, without side effects, whether a touch beginning at the
  // world point would be claimed. A swallowing listener that covers the
  // pointer also stops a mouse-wheel turn from reaching the scrollers behind
  // it (scrollers it sits inside, such as a list's own cards, still scroll).
  std::function<bool(const Vec2& worldPoint)> coversPoint;

  // Touch identifiers this listener has claimed and not yet seen end.
  bool hasClaimed(int touchId) const;

 private:
  friend class EventDispatcher;
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
  void _claim(int touchId);
  void _unclaim(int touchId);
  bool _swallow = false;
  std::vector<int> _claimed;
};

class EventListenerKeyboard : public EventListener {
 public:
  static EventListenerKeyboard* create();

  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
  std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

 private:
  EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

// Mouse-wheel turns, front-most listener first like a touch that begins;
// a listener that acts on one stops its propagation so nothing behind it
// scrolls too.
class EventListenerMouse : public EventListener {
 public:
  static EventListenerMouse* create();

  std::function<void(EventMouse*)> onMouseScroll;

 private:
  EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace qe
