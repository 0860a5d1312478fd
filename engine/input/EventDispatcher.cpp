#include "engine/input/EventDispatcher.h"

#include <algorithm>  // Required for: std::stable_sort, std::find
#include <cassert>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"  // Required for: the input phase of the frame

namespace qe {

namespace {

struct TouchClips {
  std::unordered_map<const Node*, EventDispatcher::TouchClipTest> tests;
  NodeSlotFilter filter;  // the nodes in tests
};

TouchClips& touchClips() {
  static TouchClips clips;
  return clips;
}

bool byPriority(const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
  if (a->getFixedPriority() != b->getFixedPriority())
    return a->getFixedPriority() < b->getFixedPriority();
  return false;  // stable sort keeps registration order
}

}  // namespace

EventDispatcher* EventDispatcher::getInstance() {
  static EventDispatcher* instance = [] {
    auto* dispatcher = new EventDispatcher();  // never destroyed, like the director
    SceneHost::whenInstalled([dispatcher](SceneHost& host) {
      host.addFrameHook(FramePhase::Input, [dispatcher, &host](float) {
        Scene* scene = host.getRunningScene();
        RefPtr<Scene> keep(scene);
        dispatcher->deliverQueued(scene);
      });
    });
    return dispatcher;
  }();
  return instance;
}

EventDispatcher::EventDispatcher() = default;

void EventDispatcher::reset() {
  removeAllEventListeners();
  _queue.clear();
  _touches.clear();
  _claimers.clear();
}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::setTouchClip(const Node* node, TouchClipTest contains) {
  TouchClips& clips = touchClips();
  if (clips.tests.insert_or_assign(node, contains).second) clips.filter.add(node);
}

void EventDispatcher::clearTouchClip(const Node* node) {
  TouchClips& clips = touchClips();
  if (clips.tests.erase(node) != 0) clips.filter.remove(node);
}

bool EventDispatcher::isNodeReachable(const Node* node) {
  if (!node || !node->isRunning()) return false;
  for (const Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  assert(listener && node && "addEventListenerWithSceneGraphPriority needs a listener and a node");
  assert(!listener->_registered &&
         "this listener is already registered: create a new one or remove it first");
  if (!listener || !node || listener->_registered) return;
  listener->_registered = true;
  listener->_node = node;
  listener->_fixedPriority = 0;
  listener->_order = _nextOrder++;
  node->retain();
  _listeners.emplace_back(listener);
  auto& list = _byNode[node];
  if (list.empty()) _byNodeFilter.add(node);
  list.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  assert(listener && "addEventListenerWithFixedPriority needs a listener");
  assert(
      priority != 0 &&
      "fixed priority 0 is reserved for scene-graph listeners: use a negative or positive value");
  assert(!listener->_registered &&
         "this listener is already registered: create a new one or remove it first");
  if (!listener || listener->_registered) return;
  if (priority == 0) priority = 1;
  listener->_registered = true;
  listener->_node = nullptr;
  listener->_fixedPriority = priority;
  listener->_order = _nextOrder++;
  _listeners.emplace_back(listener);
}

void EventDispatcher::_forget(EventListener* listener) {
  listener->_registered = false;
  if (Node* node = listener->_node) {
    auto it = _byNode.find(node);
    if (it != _byNode.end()) {
      auto& list = it->second;
      list.erase(std::remove(list.begin(), list.end(), listener), list.end());
      if (list.empty()) {
        _byNode.erase(it);
        _byNodeFilter.remove(node);
      }
    }
    listener->_node = nullptr;
    node->release();
  }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (!listener || !listener->_registered) return;
  auto it =
      std::find_if(_listeners.begin(), _listeners.end(),
                   [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
  if (it == _listeners.end()) return;
  RefPtr<EventListener> keep = *it;  // the node release below may destroy an owner of the listener
  _listeners.erase(it);
  _forget(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  RefPtr<Node> keep(node);
  auto it = _byNode.find(node);
  if (it != _byNode.end()) {
    std::vector<EventListener*> copy = it->second;
    for (EventListener* listener : copy) removeEventListener(listener);
  }
  if (recursive) {
    std::vector<Node*> children(node->getChildren().begin(), node->getChildren().end());
    for (Node* child : children) removeEventListenersForTarget(child, true);
  }
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<RefPtr<EventListener>> all;
  all.swap(_listeners);
  for (auto& listener : all) _forget(listener.get());
  _claimers.clear();
}

bool EventDispatcher::hasListener(const EventListener* listener) const {
  return std::any_of(_listeners.begin(), _listeners.end(),
                     [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
}

void EventDispatcher::_sweepAbandoned() {
  // Only this dispatcher still holds such a node: nothing can put it back in a scene.
  std::vector<EventListener*> abandoned;
  for (auto& listener : _listeners) {
    Node* node = listener->_node;
    if (node && !node->isRunning() && node->getReferenceCount() == 1)
      abandoned.push_back(listener.get());
  }
  for (EventListener* listener : abandoned) removeEventListener(listener);
}

namespace {
unsigned bitOf(EventListener::Type type) { return 1u << static_cast<unsigned>(type); }
}  // namespace

void EventDispatcher::_collect(Node* node, unsigned typeMask, const Vec2* touchPoint,
                               std::vector<EventListener*>& drawOrder) const {
  if (!node->isVisible()) return;
  const auto& children = node->getChildren();
  std::size_t i = 0;
  bool childrenReachable = true;
  const TouchClips& clips = touchClips();
  if (touchPoint && clips.filter.mayHold(node)) {
    auto clip = clips.tests.find(node);
    if (clip != clips.tests.end()) childrenReachable = clip->second(node, *touchPoint);
  }
  if (childrenReachable) {
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
      _collect(children[i], typeMask, touchPoint, drawOrder);
  }
  auto own = _byNodeFilter.mayHold(node) ? _byNode.find(node) : _byNode.end();
  if (own != _byNode.end()) {
    // drawOrder is read backwards: a node's own listeners go in backwards so they come out in registration order.
    const auto& list = own->second;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (typeMask & bitOf((*it)->getType())) drawOrder.push_back(*it);
    }
  }
  if (childrenReachable) {
    for (; i < children.size(); ++i) _collect(children[i], typeMask, touchPoint, drawOrder);
  }
}

std::vector<RefPtr<EventListener>> EventDispatcher::listenersInOrder(EventListener::Type type,
                                                                     Node* root,
                                                                     const Vec2* touchPoint) {
  return _inOrder(bitOf(type), root, touchPoint);
}

std::vector<RefPtr<EventListener>> EventDispatcher::listenersInOrder(EventListener::Type type,
                                                                     EventListener::Type otherType,
                                                                     Node* root,
                                                                     const Vec2* touchPoint) {
  return _inOrder(bitOf(type) | bitOf(otherType), root, touchPoint);
}

std::vector<RefPtr<EventListener>> EventDispatcher::_inOrder(unsigned typeMask, Node* root,
                                                             const Vec2* touchPoint) {
  std::vector<RefPtr<EventListener>> before, after;
  for (auto& listener : _listeners) {
    if (!(typeMask & bitOf(listener->getType())) || !listener->isEnabled() || listener->_node)
      continue;
    (listener->getFixedPriority() < 0 ? before : after).push_back(listener);
  }
  std::stable_sort(before.begin(), before.end(), byPriority);
  std::stable_sort(after.begin(), after.end(), byPriority);

  std::vector<EventListener*> drawOrder;
  if (root && root->isRunning() && !_byNode.empty())
    _collect(root, typeMask, touchPoint, drawOrder);

  std::vector<RefPtr<EventListener>> ordered;
  ordered.reserve(before.size() + drawOrder.size() + after.size());
  for (auto& l : before) ordered.push_back(l);
  for (auto it = drawOrder.rbegin(); it != drawOrder.rend(); ++it) {
    if ((*it)->isEnabled()) ordered.emplace_back(*it);
  }
  for (auto& l : after) ordered.push_back(l);
  return ordered;
}

// ----- input --------------------------------------------------------------------

void EventDispatcher::injectTouchBegan(int id, const Vec2& location) {
  _queue.push_back({Queued::Kind::TOUCH, EventTouch::EventCode::BEGAN, id, location,
                    EventKeyboard::KeyCode::KEY_NONE, false, 0.0f});
}
void EventDispatcher::injectTouchMoved(int id, const Vec2& location) {
  _queue.push_back({Queued::Kind::TOUCH, EventTouch::EventCode::MOVED, id, location,
                    EventKeyboard::KeyCode::KEY_NONE, false, 0.0f});
}
void EventDispatcher::injectTouchEnded(int id, const Vec2& location) {
  _queue.push_back({Queued::Kind::TOUCH, EventTouch::EventCode::ENDED, id, location,
                    EventKeyboard::KeyCode::KEY_NONE, false, 0.0f});
}
void EventDispatcher::injectTouchCancelled(int id, const Vec2& location) {
  _queue.push_back({Queued::Kind::TOUCH, EventTouch::EventCode::CANCELLED, id, location,
                    EventKeyboard::KeyCode::KEY_NONE, false, 0.0f});
}
void EventDispatcher::injectKeyPressed(EventKeyboard::KeyCode key) {
  _queue.push_back({Queued::Kind::KEY, EventTouch::EventCode::BEGAN, 0, Vec2(), key, true, 0.0f});
}
void EventDispatcher::injectKeyReleased(EventKeyboard::KeyCode key) {
  _queue.push_back({Queued::Kind::KEY, EventTouch::EventCode::BEGAN, 0, Vec2(), key, false, 0.0f});
}

void EventDispatcher::injectMouseScroll(const Vec2& location, float scrollY) {
  _queue.push_back({Queued::Kind::MOUSE_SCROLL, EventTouch::EventCode::BEGAN, 0, location,
                    EventKeyboard::KeyCode::KEY_NONE, false, scrollY});
}

void EventDispatcher::deliverQueued(Node* root) {
  _sweepAbandoned();
  // Listeners may inject more input; it waits for the next frame.
  std::vector<Queued> queue;
  queue.swap(_queue);
  for (const Queued& q : queue) {
    switch (q.kind) {
      case Queued::Kind::TOUCH: dispatchTouch(q.code, q.id, q.location, root); break;
      case Queued::Kind::KEY: dispatchKey(q.key, q.pressed, root); break;
      case Queued::Kind::MOUSE_SCROLL: dispatchMouseScroll(q.location, q.scrollY, root); break;
    }
  }
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location,
                                    Node* root) {
  using Code = EventTouch::EventCode;
  if (code == Code::BEGAN) {
    if (_touches.count(id)) dispatchTouch(Code::CANCELLED, id, _touches[id]->getLocation(), root);
    RefPtr<Touch> touch(new Touch(id, location));
    touch->release();  // RefPtr holds the only reference
    _touches[id] = touch;

    EventTouch event(Code::BEGAN);
    std::vector<RefPtr<EventListener>> claimers;
    for (auto& l : listenersInOrder(EventListener::Type::TOUCH_ONE_BY_ONE, root, &location)) {
      auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
      if (!listener->_registered || !listener->isEnabled() || !listener->onTouchBegan) continue;
      if (listener->_node && !isNodeReachable(listener->_node)) continue;
      event._setCurrentTarget(listener->_node);
      bool claimed = listener->onTouchBegan(touch.get(), &event);
      if (claimed) {
        listener->_claim(id);
        claimers.push_back(l);
        if (listener->isSwallowTouches()) break;
      }
      if (event.isStopped()) break;
    }
    _claimers[id] = std::move(claimers);
    return;
  }

  auto touchIt = _touches.find(id);
  if (touchIt == _touches.end()) return;  // never began (or already ended): nothing claimed it
  RefPtr<Touch> touch = touchIt->second;
  touch->_moveTo(location);
  std::vector<RefPtr<EventListener>> claimers = _claimers[id];
  if (code != Code::MOVED) {
    _touches.erase(id);
    _claimers.erase(id);
  }
  EventTouch event(code);
  for (auto& l : claimers) {
    auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
    if (code != Code::MOVED) listener->_unclaim(id);
    if (!listener->_registered || !listener->isEnabled()) continue;
    if (listener->_node && !isNodeReachable(listener->_node)) continue;
    event._setCurrentTarget(listener->_node);
    const auto& callback = code == Code::MOVED   ? listener->onTouchMoved
                           : code == Code::ENDED ? listener->onTouchEnded
                                                 : listener->onTouchCancelled;
    if (callback) callback(touch.get(), &event);
    if (listener->isSwallowTouches() || event.isStopped()) break;
  }
}

void EventDispatcher::dispatchKey(EventKeyboard::KeyCode key, bool pressed, Node* root) {
  EventKeyboard event(key, pressed);
  for (auto& l : listenersInOrder(EventListener::Type::KEYBOARD, root)) {
    auto* listener = static_cast<EventListenerKeyboard*>(l.get());
    if (!listener->_registered || !listener->isEnabled()) continue;
    if (listener->_node && !isNodeReachable(listener->_node)) continue;
    event._setCurrentTarget(listener->_node);
    const auto& callback = pressed ? listener->onKeyPressed : listener->onKeyReleased;
    if (callback) callback(key, &event);
    if (event.isStopped()) break;
  }
}

namespace {
bool isInside(const Node* node, const Node* ancestor) {
  for (; node; node = node->getParent())
    if (node == ancestor) return true;
  return false;
}
}  // namespace

void EventDispatcher::dispatchMouseScroll(const Vec2& location, float scrollY, Node* root) {
  EventMouse event(location, scrollY);
  // Swallowing touch listeners in front that cover the pointer, met so far.
  std::vector<const Node*> covers;
  bool coveredByFixed = false;
  for (auto& l : listenersInOrder(EventListener::Type::MOUSE, EventListener::Type::TOUCH_ONE_BY_ONE,
                                  root, &location)) {
    if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
      auto* touch = static_cast<EventListenerTouchOneByOne*>(l.get());
      if (!touch->isSwallowTouches() || !touch->coversPoint) continue;
      if (touch->_node && !isNodeReachable(touch->_node)) continue;
      if (!touch->coversPoint(location)) continue;
      if (touch->_node)
        covers.push_back(touch->_node);
      else
        coveredByFixed = true;
      continue;
    }
    auto* listener = static_cast<EventListenerMouse*>(l.get());
    if (coveredByFixed) break;
    if (listener->_node && std::any_of(covers.begin(), covers.end(), [&](const Node* cover) {
          return !isInside(cover, listener->_node);
        }))
      break;
    if (!listener->_registered || !listener->isEnabled() || !listener->onMouseScroll) continue;
    if (listener->_node && !isNodeReachable(listener->_node)) continue;
    event._setCurrentTarget(listener->_node);
    listener->onMouseScroll(&event);
    if (event.isStopped()) break;
  }
}

}  // namespace qe
