// PhysicsContact: the event handed to contact listeners when two bodies
// begin to touch. Valid only during the listener call.
// Depends on: input/Event, physics/PhysicsBody.
#pragma once

#include "engine/input/Event.h"  // Required for: Event (contacts travel through the event dispatcher)

namespace qe {

class PhysicsBody;

class PhysicsContact : public Event {
 public:
  PhysicsContact(PhysicsBody* a, PhysicsBody* b) : Event(Type::PHYSICS_CONTACT), _a(a), _b(b) {}
  PhysicsBody* getBodyA() const { return _a; }
  PhysicsBody* getBodyB() const { return _b; }

 private:
  PhysicsBody* _a;
  PhysicsBody* _b;
};

}  // namespace qe
