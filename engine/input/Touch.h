// Touch: one finger (or the mouse, or a synthesised tap) on the screen, with
// its identifier and its locations in design units (origin bottom left, y up).
// Depends on: base/Ref, base/Types.
#pragma once

#include "engine/base/Ref.h"    // Required for: Ref (listeners receive Touch*)
#include "engine/base/Types.h"  // Required for: Vec2

namespace qe {

class Touch : public Ref {
 public:
  Touch() = default;
  Touch(int id, const Vec2& location)
      : _id(id), _location(location), _previous(location), _start(location) {}

  // Identifier given by the input source: 0 for the mouse and the first finger, 1, 2... for later fingers.
  int getID() const { return _id; }
  // Current, previous (before the latest move) and first locations, in design units.
  Vec2 getLocation() const { return _location; }
  Vec2 getPreviousLocation() const { return _previous; }
  Vec2 getStartLocation() const { return _start; }
  // Movement since the previous location.
  Vec2 getDelta() const { return Vec2(_location.x - _previous.x, _location.y - _previous.y); }

  // Called by the dispatcher: begins a fresh gesture at `location`, or moves the current one.
  void _begin(int id, const Vec2& location) {
    _id = id;
    _location = _previous = _start = location;
  }
  void _moveTo(const Vec2& location) {
    _previous = _location;
    _location = location;
  }

 private:
  int _id = 0;
  Vec2 _location;
  Vec2 _previous;
  Vec2 _start;
};

}  // namespace qe
