/*
 * Creates a contact listener, already autoreleased, so the caller owns no reference.
 */
#include "engine/physics/EventListenerPhysicsContact.h"

namespace qe {

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
  auto* listener = new EventListenerPhysicsContact();
  listener->autorelease();
  return listener;
}

}  // namespace qe
