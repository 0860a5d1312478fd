/*
 * Creates autoreleased listeners and keeps each touch listener's list of claimed touch ids, which
 * hasClaimed searches linearly.
 */
#include "engine/input/EventListener.h"

#include <algorithm>  // Required for: std::find

namespace qe {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
  auto* listener = new EventListenerTouchOneByOne();
  listener->autorelease();
  return listener;
}

bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
  return std::find(_claimed.begin(), _claimed.end(), touchId) != _claimed.end();
}

void EventListenerTouchOneByOne::_claim(int touchId) {
  // Each id is stored at most once, so the single erase in _unclaim fully releases it.
  if (!hasClaimed(touchId)) _claimed.push_back(touchId);
}

void EventListenerTouchOneByOne::_unclaim(int touchId) {
  auto it = std::find(_claimed.begin(), _claimed.end(), touchId);
  // An id that was never claimed is ignored, since erasing end() is undefined behaviour.
  if (it != _claimed.end()) _claimed.erase(it);
}

EventListenerKeyboard* EventListenerKeyboard::create() {
  auto* listener = new EventListenerKeyboard();
  listener->autorelease();
  return listener;
}

EventListenerMouse* EventListenerMouse::create() {
  auto* listener = new EventListenerMouse();
  listener->autorelease();
  return listener;
}

}  // namespace qe
