/*
 * Counts references, deleting an object when its count reaches zero, and keeps autoreleased
 * objects in a pool that gives up one reference per entry on clear().
 */
#include "engine/base/Ref.h"

namespace qe {

Ref::~Ref() = default;

void Ref::retain() {
  assert(_referenceCount > 0 && "retain() on an object that was already freed");
  ++_referenceCount;
}

void Ref::release() {
  assert(_referenceCount > 0 && "release() called more often than retain()");
  if (--_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

AutoreleasePool& AutoreleasePool::getInstance() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::addObject(Ref* object) { _objects.push_back(object); }

void AutoreleasePool::clear() {
  std::vector<Ref*> drained;
  // Swapped out first: a destructor run by release() may autorelease more objects, which then wait
  // for the next clear() instead of growing the vector being walked.
  drained.swap(_objects);
  for (Ref* object : drained) object->release();
}

}  // namespace qe
