// EventListenerPhysicsContact: called when two bodies whose masks ask for it
// begin to touch (see PhysicsBody.h for the mask rule). Registered with the
// event dispatcher like any listener (scene-graph or fixed priority), which
// fixes the order in which several contact listeners are called.
// Depends on: input/EventListener, physics/PhysicsContact.
//
// onContactBegin runs inside the physics step. Answering false (from any
// listener) removes the physical response for as long as the pair touches;
// true from every listener keeps it. Body changes made here are applied
// right after the step (PhysicsBody.h).
#pragma once

#include <functional>

#include "engine/input/EventListener.h"     // Required for: EventListener
#include "engine/physics/PhysicsContact.h"  // Required for: PhysicsContact

namespace qe {

class EventListenerPhysicsContact : public EventListener {
 public:
  static EventListenerPhysicsContact* create();

  std::function<bool(PhysicsContact&)> onContactBegin;

 private:
  EventListenerPhysicsContact() : EventListener(Type::PHYSICS_CONTACT) {}
};

}  // namespace qe
