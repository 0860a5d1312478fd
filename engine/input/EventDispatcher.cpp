/*
 * Queues injected input and delivers it in the frame's input phase, in order of arrival. Listeners
 * are called in three groups: negative fixed priorities, nodes from the front of the scene to the
 * back, then positive fixed priorities. _inOrder builds that order from cached lists, which are
 * rebuilt when a revision number shows a change. A touch is offered to listeners when it begins,
 * and its later phases go just to those that claimed it. Callbacks may remove or hide things, so
 * the dispatch loops walk counted snapshots and test a listener again before calling it.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>  // Required for: std::stable_sort, std::sort, std::find
#include <cassert>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneHost.h"  // Required for: the input phase of the frame

namespace qe {

namespace {

// The clip tests shared by all dispatchers. The filter is a quick first test that spares most
// nodes a map lookup, and revision is part of the key of the cached graph order.
struct TouchClips {
  std::unordered_map<const Node*, EventDispatcher::TouchClipTest> tests;
  NodeSlotFilter filter;       // the nodes in tests
  std::uint64_t revision = 0;  // bumped by every change of tests
};

TouchClips& touchClips() {
  static TouchClips clips;
  return clips;
}

bool byPriority(const EventListener* a, const EventListener* b) {
  return a->getFixedPriority() < b->getFixedPriority();  // stable sort keeps registration order
}

// One bit for each listener type, so that a single walk can pick several types: values 0 and 2
// together give the mask 1 | 4 = 5.
unsigned bitOf(EventListener::Type type) { return 1u << static_cast<unsigned>(type); }

}  // namespace

EventDispatcher* EventDispatcher::getInstance() {
  static EventDispatcher* instance = [] {
    auto* dispatcher = new EventDispatcher();  // never destroyed, like the director
    // The hook captures the pointer, because calling getInstance() from inside this initializer
    // would re-enter it.
    SceneHost::whenInstalled([dispatcher](SceneHost& host) {
      host.addFrameHook(FramePhase::Input, [dispatcher, &host](float) {
        Scene* scene = host.getRunningScene();
        // A listener may replace the running scene; this reference keeps the old one alive until
        // the whole queue is delivered.
        RefPtr<Scene> keep(scene);
        dispatcher->deliverQueued(scene);
      });
    });
    return dispatcher;
  }();
  return instance;
}

EventDispatcher::EventDispatcher() = default;

// _nextOrder and _listenerRevision keep counting, so a list cached before the reset cannot pass
// for a current one.
void EventDispatcher::reset() {
  removeAllEventListeners();
  _queue.clear();
  _down.clear();
  _graphOrder = GraphOrder();
}

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// The node is not retained, and its entry stays until clearTouchClip. Replacing a test does not
// add the node to the filter again, which keeps one add for one remove, but it still bumps the
// revision.
void EventDispatcher::setTouchClip(const Node* node, TouchClipTest contains) {
  TouchClips& clips = touchClips();
  if (clips.tests.insert_or_assign(node, contains).second) clips.filter.add(node);
  ++clips.revision;
}

void EventDispatcher::clearTouchClip(const Node* node) {
  TouchClips& clips = touchClips();
  if (clips.tests.erase(node) == 0) return;
  clips.filter.remove(node);
  ++clips.revision;
}

// Visibility is looked up through all ancestors: a visible, running button in a hidden panel is
// not reachable.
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
  // The asserts vanish in release builds, where a bad call is ignored here instead.
  if (!listener || !node || listener->_registered) return;
  listener->_registered = true;
  listener->_node = node;
  listener->_fixedPriority = 0;
  listener->_order = _nextOrder++;
  // One reference for each listener, not for each node: _sweepAbandoned compares the node's
  // reference count with the length of its listener list, so the two must stay in step.
  node->retain();
  _listeners.emplace_back(listener);
  ++_listenerRevision;
  auto& list = _byNode[node];
  // The filter and the watch count a node once, whatever the number of its listeners; _forget
  // undoes both with the last one.
  if (list.empty()) {
    _byNodeFilter.add(node);
    node->addWatch();
    // A node that has not entered a scene has no exit to be noticed by, so it is noted for the
    // sweep at once.
    if (!node->isRunning()) _notRunning.push_back(node);
  }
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
  // Without asserts a priority of 0 becomes 1, so the listener is called after the scene-graph
  // ones.
  if (priority == 0) priority = 1;
  listener->_registered = true;
  listener->_node = nullptr;
  listener->_fixedPriority = priority;
  listener->_order = _nextOrder++;
  _listeners.emplace_back(listener);
  ++_listenerRevision;
}

// Undoes a registration. The caller has already taken the listener out of _listeners and holds a
// reference to it, since the release at the end may destroy other owners.
void EventDispatcher::_forget(EventListener* listener) {
  listener->_registered = false;
  ++_listenerRevision;
  if (Node* node = listener->_node) {
    auto it = _byNode.find(node);
    if (it != _byNode.end()) {
      auto& list = it->second;
      list.erase(std::remove(list.begin(), list.end(), listener), list.end());
      if (list.empty()) {
        _byNode.erase(it);
        _byNodeFilter.remove(node);
        node->removeWatch();
        _notRunning.erase(std::remove(_notRunning.begin(), _notRunning.end(), node),
                          _notRunning.end());
      }
    }
    // The node is released last, as this may destroy it; by then neither the listener nor, after
    // its last listener, the maps point to it.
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
  // The listeners may hold the last references to the node, and its children are still needed
  // after they are gone.
  RefPtr<Node> keep(node);
  auto it = _byNode.find(node);
  if (it != _byNode.end()) {
    // removeEventListener edits the node's list and erases it when empty, so the loop needs a
    // copy.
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
  // _listeners is emptied before any node is released, so code run by a release finds no
  // half-removed entries; the local vector keeps the listeners alive meanwhile.
  all.swap(_listeners);
  for (auto& listener : all) _forget(listener.get());
  // The touches stay down but without claimers, so their later phases call nobody.
  for (TouchDown& down : _down) down.claimers.clear();
}

bool EventDispatcher::hasListener(const EventListener* listener) const {
  return std::any_of(_listeners.begin(), _listeners.end(),
                     [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
}

// A node is abandoned when it is not running and only this dispatcher holds
// it (once for each of its listeners): nothing can put it back in a scene.
// Such a node got there by leaving the running scene (a watched exit) or was
// never in it, and then lost its other holders; so only the nodes found not
// running since the last watched exit need a look, and with none of them a
// delivery costs nothing here.
void EventDispatcher::_sweepAbandoned() {
  // Any watched exit since the last sweep may have stopped nodes, so the list is built anew from
  // all nodes with listeners.
  if (Node::getWatchedExitCount() != _exitsSeen) {
    _exitsSeen = Node::getWatchedExitCount();
    _notRunning.clear();
    for (const auto& entry : _byNode) {
      if (!entry.first->isRunning()) _notRunning.push_back(entry.first);
    }
  }
  if (_notRunning.empty()) return;
  // Removal waits until the scan is over, because it edits _notRunning and _byNode.
  std::vector<RefPtr<EventListener>> abandoned;
  for (std::size_t i = 0; i < _notRunning.size();) {
    const Node* node = _notRunning[i];
    if (node->isRunning()) {  // back in a scene: its next exit is watched
      // The last entry fills the gap and i stays put, so that the moved entry is looked at too.
      _notRunning[i] = _notRunning.back();
      _notRunning.pop_back();
      continue;
    }
    // The lookup cannot fail: _forget takes a node out of _byNode and _notRunning together.
    const auto& list = _byNode.find(node)->second;
    // With two listeners and a count of 2, the dispatcher is the only holder; a count of 3 means
    // that someone else still has the node.
    if (node->getReferenceCount() == list.size())
      abandoned.insert(abandoned.end(), list.begin(), list.end());
    ++i;
  }
  // In order of registration, as the listeners came.
  std::sort(abandoned.begin(), abandoned.end(),
            [](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
              return a->_order < b->_order;
            });
  for (auto& listener : abandoned) removeEventListener(listener.get());
}

// Appends the scene-graph listeners of the visible subtree at node in draw
// order (read backwards, they are the call order). clipPath holds the
// touch-clipping nodes above node.
void EventDispatcher::_collect(Node* node, std::vector<const Node*>& clipPath,
                               std::vector<Reachable>& drawOrder) {
  // Only subtrees that hold a watched node (one with listeners) can add anything.
  if (!node->isVisible() || !node->holdsWatched()) return;
  const auto& children = node->getChildren();
  const TouchClips& clips = touchClips();
  // The filter may say yes for a node without a test, so the map has the last word.
  const bool clipsChildren = clips.filter.mayHold(node) && clips.tests.count(node) != 0;
  std::size_t i = 0;
  // A node clips its children but not its own listeners, so it is on the path for the children
  // behind it, off for itself, and on again for those in front. The loops rely on children being
  // sorted by local z: with A at -1 and B at 0 under P, the draw order is A, P, B and the call
  // order B, P, A.
  if (clipsChildren) clipPath.push_back(node);
  for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
    _collect(children[i], clipPath, drawOrder);
  if (clipsChildren) clipPath.pop_back();
  auto own = _byNodeFilter.mayHold(node) ? _byNode.find(node) : _byNode.end();
  if (own != _byNode.end()) {
    // Backwards, so that a node's own listeners come out in registration order.
    const auto& list = own->second;
    // The path is copied once for a node and shared by its listeners as a half-open range: two
    // clips added to five already stored give 5 to 7.
    const auto clipBegin = static_cast<std::uint32_t>(_graphOrder.clips.size());
    _graphOrder.clips.insert(_graphOrder.clips.end(), clipPath.begin(), clipPath.end());
    const auto clipEnd = static_cast<std::uint32_t>(_graphOrder.clips.size());
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      drawOrder.push_back({*it, (*it)->getType(), clipBegin, clipEnd});
  }
  if (clipsChildren) clipPath.push_back(node);
  for (; i < children.size(); ++i) _collect(children[i], clipPath, drawOrder);
  if (clipsChildren) clipPath.pop_back();
}

const EventDispatcher::GraphOrder& EventDispatcher::_graphOrderFor(Node* root) {
  GraphOrder& order = _graphOrder;
  const std::uint64_t clipRevision = touchClips().revision;
  // The serial tells a new root from an old one at the same address. The cached listener pointers
  // are not counted, so they may be used just while all these stamps match.
  if (order.root == root && order.rootSerial == root->getSerial() &&
      order.graphRevision == Node::getWatchedGraphRevision() &&
      order.listenerRevision == _listenerRevision && order.clipRevision == clipRevision)
    return order;
  order.root = root;
  order.rootSerial = root->getSerial();
  order.graphRevision = Node::getWatchedGraphRevision();
  order.listenerRevision = _listenerRevision;
  order.clipRevision = clipRevision;
  order.listeners.clear();
  order.clips.clear();
  std::vector<const Node*> clipPath;
  _collect(root, clipPath, order.listeners);
  // Reversing the entries leaves their clip ranges valid, as these index order.clips, which is not
  // reversed.
  std::reverse(order.listeners.begin(), order.listeners.end());
  return order;
}

// Splits the fixed-priority listeners by sign, and sorts them again after a listener was added or
// removed. _listeners is in registration order, which the stable sort keeps for equal priorities.
void EventDispatcher::_refreshFixedOrder() {
  if (_fixedRevision == _listenerRevision) return;
  _fixedRevision = _listenerRevision;
  _fixedBefore.clear();
  _fixedAfter.clear();
  for (auto& listener : _listeners) {
    if (listener->_node) continue;
    (listener->getFixedPriority() < 0 ? _fixedBefore : _fixedAfter).push_back(listener.get());
  }
  std::stable_sort(_fixedBefore.begin(), _fixedBefore.end(), byPriority);
  std::stable_sort(_fixedAfter.begin(), _fixedAfter.end(), byPriority);
}

std::vector<RefPtr<EventListener>> EventDispatcher::listenersInOrder(EventListener::Type type,
                                                                     Node* root,
                                                                     const Vec2* touchPoint) {
  std::vector<RefPtr<EventListener>> ordered;
  _inOrder(bitOf(type), root, touchPoint, ordered);
  return ordered;
}

// Gives both types in one common order, which two separate lists could not show;
// dispatchMouseScroll needs it to know what lies in front of what.
std::vector<RefPtr<EventListener>> EventDispatcher::listenersInOrder(EventListener::Type type,
                                                                     EventListener::Type otherType,
                                                                     Node* root,
                                                                     const Vec2* touchPoint) {
  std::vector<RefPtr<EventListener>> ordered;
  _inOrder(bitOf(type) | bitOf(otherType), root, touchPoint, ordered);
  return ordered;
}

// Appends counted references, so that a listener removed by a callback lives on until the caller
// drops the list.
void EventDispatcher::_inOrder(unsigned typeMask, Node* root, const Vec2* touchPoint,
                               std::vector<RefPtr<EventListener>>& ordered) {
  _refreshFixedOrder();
  auto addFixed = [&](const std::vector<EventListener*>& fixed) {
    for (EventListener* listener : fixed) {
      if ((typeMask & bitOf(listener->getType())) && listener->isEnabled())
        ordered.emplace_back(listener);
    }
  };
  addFixed(_fixedBefore);
  // Without a running root just the fixed-priority listeners are called.
  if (root && root->isRunning() && !_byNode.empty()) {
    const GraphOrder& order = _graphOrderFor(root);
    // Each clipping node answers once for this touch point.
    std::vector<std::pair<const Node*, bool>> answers;
    auto reaches = [&](const Reachable& entry) {
      const TouchClips& clips = touchClips();
      for (std::uint32_t c = entry.clipBegin; c < entry.clipEnd; ++c) {
        const Node* clip = order.clips[c];
        auto known = std::find_if(answers.begin(), answers.end(),
                                  [clip](const auto& answer) { return answer.first == clip; });
        if (known == answers.end()) {
          // The cached order is rebuilt whenever the tests change, so a clip in it has a test to
          // find.
          answers.emplace_back(clip, clips.tests.find(clip)->second(clip, *touchPoint));
          known = answers.end() - 1;
        }
        // The point must lie inside every clip on the path; one refusal hides the listener.
        if (!known->second) return false;
      }
      return true;
    };
    for (const Reachable& entry : order.listeners) {
      // The enabled state is not part of the cached order, so it is read at each delivery.
      if (!(typeMask & bitOf(entry.type)) || !entry.listener->isEnabled()) continue;
      // Without a touch point, as for keys, clips play no part.
      if (touchPoint && !reaches(entry)) continue;
      ordered.emplace_back(entry.listener);
    }
  }
  addFixed(_fixedAfter);
}

// ----- input --------------------------------------------------------------------

void EventDispatcher::injectTouchBegan(int id, const Vec2& location) {
  // Nothing is called here; the entry waits for deliverQueued. The fields after location belong to
  // other kinds of input and are just filled in.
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
  // The touch code, id and location are fillers, which deliverQueued does not read for a key.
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
  // The root stays the same for the whole queue. If a callback stops it, _inOrder leaves out its
  // scene-graph listeners for the remaining input.
  for (const Queued& q : queue) {
    switch (q.kind) {
      case Queued::Kind::TOUCH: dispatchTouch(q.code, q.id, q.location, root); break;
      case Queued::Kind::KEY: dispatchKey(q.key, q.pressed, root); break;
      case Queued::Kind::MOUSE_SCROLL: dispatchMouseScroll(q.location, q.scrollY, root); break;
    }
  }
}

std::vector<EventDispatcher::TouchDown>::iterator EventDispatcher::_findDown(int id) {
  return std::find_if(_down.begin(), _down.end(),
                      [id](const TouchDown& down) { return down.id == id; });
}

// Already true while the listeners hear of the beginning, and already false while they hear of the
// end, because dispatchTouch updates _down before it calls them.
bool EventDispatcher::isTouchDown(int id) const {
  return std::any_of(_down.begin(), _down.end(),
                     [id](const TouchDown& down) { return down.id == id; });
}

void EventDispatcher::dispatchTouch(EventTouch::EventCode code, int id, const Vec2& location,
                                    Node* root) {
  using Code = EventTouch::EventCode;
  if (code == Code::BEGAN) {
    auto old = _findDown(id);
    // A second beginning with an id still down first cancels the old touch, so its claimers can
    // finish. The location is copied because that call erases the entry.
    if (old != _down.end()) {
      const Vec2 at = old->touch->getLocation();
      dispatchTouch(Code::CANCELLED, id, at, root);
    }
    RefPtr<Touch> touch(new Touch(id, location));
    touch->release();  // RefPtr holds the only reference
    // Searched again, since a callback of the cancellation may have begun a touch with this id.
    auto down = _findDown(id);
    if (down != _down.end()) {
      down->touch = touch;
      down->claimers.clear();
    } else {
      _down.push_back({id, touch, {}});
    }

    EventTouch event(Code::BEGAN);
    std::vector<RefPtr<EventListener>> claimers;
    std::vector<RefPtr<EventListener>> order;
    order.swap(_spareOrder);  // a listener that dispatches a touch itself gets a fresh one
    _inOrder(bitOf(EventListener::Type::TOUCH_ONE_BY_ONE), root, &location, order);
    for (auto& l : order) {
      auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
      // The order was fixed before the first call, and an earlier callback may have removed,
      // disabled or hidden this listener since.
      if (!listener->_registered || !listener->isEnabled() || !listener->onTouchBegan) continue;
      if (listener->_node && !isNodeReachable(listener->_node)) continue;
      event._setCurrentTarget(listener->_node);
      bool claimed = listener->onTouchBegan(touch.get(), &event);
      if (claimed) {
        listener->_claim(id);
        claimers.push_back(l);
        // Swallowing takes effect with a claim. If A claims without swallowing and B claims and
        // swallows, C behind them is not asked, and the claimers are A and B.
        if (listener->isSwallowTouches()) break;
      }
      if (event.isStopped()) break;
    }
    order.clear();
    // The larger buffer is kept for the next touch; a nested dispatch may have left its own there.
    if (order.capacity() > _spareOrder.capacity()) _spareOrder.swap(order);
    // Callbacks may have changed _down, so the earlier iterator is no longer good. If the touch
    // ended meanwhile, there is no entry left to store claimers in.
    down = _findDown(id);
    if (down != _down.end()) down->claimers = std::move(claimers);
    return;
  }

  auto down = _findDown(id);
  if (down == _down.end()) return;  // never began (or already ended): nothing claimed it
  // This reference keeps the touch alive after its entry is erased below.
  RefPtr<Touch> touch = down->touch;
  touch->_moveTo(location);
  std::vector<RefPtr<EventListener>> claimers;
  if (code == Code::MOVED) {
    // A copy, because the touch stays down and a callback may change _down during the loop.
    claimers = down->claimers;
  } else {
    // The entry goes before the callbacks run, so one of them can begin a new touch with the same
    // id.
    claimers = std::move(down->claimers);
    _down.erase(down);
  }
  EventTouch event(code);
  for (auto& l : claimers) {
    auto* listener = static_cast<EventListenerTouchOneByOne*>(l.get());
    // Done before the checks, so a listener reached here gives up its claim even if it was
    // removed, disabled or hidden.
    if (code != Code::MOVED) listener->_unclaim(id);
    if (!listener->_registered || !listener->isEnabled()) continue;
    if (listener->_node && !isNodeReachable(listener->_node)) continue;
    event._setCurrentTarget(listener->_node);
    // BEGAN has returned above, so what is neither MOVED nor ENDED is CANCELLED.
    const auto& callback = code == Code::MOVED   ? listener->onTouchMoved
                           : code == Code::ENDED ? listener->onTouchEnded
                                                 : listener->onTouchCancelled;
    if (callback) callback(touch.get(), &event);
    if (listener->isSwallowTouches() || event.isStopped()) break;
  }
}

// Keys are not claimed or swallowed: they go to one listener after another until one stops the
// event.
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
// A node counts as inside itself.
bool isInside(const Node* node, const Node* ancestor) {
  for (; node; node = node->getParent())
    if (node == ancestor) return true;
  return false;
}
}  // namespace

// Offers the wheel turn from front to back, walking mouse and touch listeners together. A touch
// listener is not called with the event; it just tells whether it covers the pointer, and so hides
// what lies behind it.
void EventDispatcher::dispatchMouseScroll(const Vec2& location, float scrollY, Node* root) {
  EventMouse event(location, scrollY);
  // Swallowing touch listeners in front that cover the pointer, met so far.
  std::vector<const Node*> covers;
  bool coveredByFixed = false;
  for (auto& l : listenersInOrder(EventListener::Type::MOUSE, EventListener::Type::TOUCH_ONE_BY_ONE,
                                  root, &location)) {
    if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE) {
      auto* touch = static_cast<EventListenerTouchOneByOne*>(l.get());
      // A listener that lets touches through, or has no coversPoint, hides nothing.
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
    // A cover without a node has no place in the scene, so it hides all listeners after it.
    if (coveredByFixed) break;
    // A cover inside the listener's own subtree does not hide it: a button in a scrolling list
    // lets the list turn, while a panel outside the list ends the walk. A listener without a node
    // is not hidden by covers that have one.
    if (listener->_node && std::any_of(covers.begin(), covers.end(), [&](const Node* cover) {
          return !isInside(cover, listener->_node);
        }))
      break;
    if (!listener->_registered || !listener->isEnabled() || !listener->onMouseScroll) continue;
    if (listener->_node && !isNodeReachable(listener->_node)) continue;
    event._setCurrentTarget(listener->_node);
    listener->onMouseScroll(&event);
    // A turn that was handled goes on to the next listener unless stopped, so an inner and an
    // outer list can both receive it.
    if (event.isStopped()) break;
  }
}

}  // namespace qe
