// Event: what the dispatcher hands to listeners besides the touch or key
// itself (a wheel turn travels in the event): the kind of event, the node of
// the listener being called, and a way to stop the event from reaching the
// listeners after this one.
// Depends on: base/Ref, base/Types.
#pragma once

#include "engine/base/Ref.h"    // Required for: Ref
#include "engine/base/Types.h"  // Required for: Vec2 (EventMouse location)

namespace qe {

class Node;

class Event : public Ref {
 public:
  enum class Type { TOUCH, KEYBOARD, PHYSICS_CONTACT, MOUSE };

  explicit Event(Type type) : _type(type) {}
  Type getType() const { return _type; }

  // The node the listener being called is attached to (nullptr for fixed-priority listeners).
  Node* getCurrentTarget() const { return _currentTarget; }
  // Listeners after the current one do not receive this event.
  void stopPropagation() { _stopped = true; }
  bool isStopped() const { return _stopped; }

  void _setCurrentTarget(Node* node) { _currentTarget = node; }
  void _resetStopped() { _stopped = false; }

 private:
  Type _type;
  Node* _currentTarget = nullptr;
  bool _stopped = false;
};

// One phase of one touch.
class EventTouch : public Event {
 public:
  enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };

  explicit EventTouch(EventCode code) : Event(Type::TOUCH), _code(code) {}
  EventCode getEventCode() const { return _code; }

 private:
  EventCode _code;
};

// A key press or release. The only key the engine promises on every platform is KEY_BACK.
class EventKeyboard : public Event {
 public:
  enum class KeyCode : int {
    KEY_NONE = 0,
    KEY_BACK = 6,  // the hardware back key (Escape/Backspace/controller B on the desktop)
  };

  EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), _key(key), _pressed(pressed) {}
  KeyCode getKeyCode() const { return _key; }
  bool isPressed() const { return _pressed; }

 private:
  KeyCode _key;
  bool _pressed;
};

// A turn of the mouse wheel with the pointer at a point. The amount is in
// notches (fractional for smooth wheels and touchpads); positive when the
// wheel turns away from the player, which scrolls content towards its top.
class EventMouse : public Event {
 public:
  EventMouse(const Vec2& location, float scrollY)
      : Event(Type::MOUSE), _location(location), _scrollY(scrollY) {}
  // Where the pointer is, in design units.
  Vec2 getLocation() const { return _location; }
  float getScrollY() const { return _scrollY; }

 private:
  Vec2 _location;
  float _scrollY;
};

}  // namespace qe
