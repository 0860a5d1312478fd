/*
 * Actions whose whole effect happens in one update call, which ignores its progress argument. Each
 * create() hands back an autoreleased object, and clone() makes a fresh one from the stored
 * callback or position, if there is one.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace qe {

CallFunc* CallFunc::create(std::function<void()> callback) {
  auto* a = new CallFunc();
  a->_callback = std::move(callback);
  return autoreleased(a);
}

CallFunc* CallFunc::clone() const { return create(_callback); }

void CallFunc::update(float) {
  // Calling an empty std::function would throw, so an action without a callback does nothing.
  if (_callback) _callback();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> callback) {
  auto* a = new CallFuncN();
  a->_callback = std::move(callback);
  return autoreleased(a);
}

CallFuncN* CallFuncN::clone() const { return create(_callback); }

void CallFuncN::update(float) {
  if (_callback) _callback(_target);
}

RemoveSelf* RemoveSelf::create() { return autoreleased(new RemoveSelf()); }
RemoveSelf* RemoveSelf::clone() const { return create(); }

void RemoveSelf::update(float) {
  // Clean-up stops the node's actions, so nothing here touches _target after the removal.
  if (_target) _target->removeFromParentAndCleanup(true);
}

Show* Show::create() { return autoreleased(new Show()); }
Show* Show::clone() const { return create(); }
// Show and Hide are each other's reverse, whatever the visibility was before.
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
  if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return autoreleased(new Hide()); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
  if (_target) _target->setVisible(false);
}

Place* Place::create(const Vec2& position) {
  auto* a = new Place();
  a->_position = position;
  return autoreleased(a);
}

Place* Place::clone() const { return create(_position); }
void Place::update(float) {
  if (_target) _target->setPosition(_position);
}

}  // namespace qe
