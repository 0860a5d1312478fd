/*
 * Keeps one live Element per target, owned by _elements in stepping order and looked up through
 * _index, and steps its actions from update(). addAction retains and starts an action; _removeAt
 * or removeAllActionsFromTarget later stops and releases it. While _updating is set, removals only
 * blank slots or mark elements, so the loops in update() keep valid indices and pointers, and
 * _compact() clears the leftovers after the pass.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>  // Required for: std::remove_if
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"  // Required for: Node is a Ref (kept alive while stepping)

namespace qe {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::_erase(const Element* element) {
  _elements.erase(std::find_if(_elements.begin(), _elements.end(),
                               [element](const auto& owned) { return owned.get() == element; }));
}

ActionManager::Element* ActionManager::_find(const Node* target) const {
  auto it = _index.find(target);
  return it == _index.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  assert(action && target && "addAction: action and target must be non-null");
  if (!action || !target) return;
  assert(!action->getTarget() && "addAction: this action already runs on a node; run a clone()");
  if (action->getTarget()) return;
  Element* element = _find(target);
  if (!element) {
    auto owned = std::make_unique<Element>();
    element = owned.get();
    element->target = target;
    // The paused argument counts only for a new element; a target that already has one keeps its
    // current state.
    element->paused = paused;
    _elements.push_back(std::move(owned));
    _index[target] = element;
  }
  const bool running =
      std::find(element->actions.begin(), element->actions.end(), action) != element->actions.end();
  assert(!running && "addAction: this action already runs on this node; run a clone()");
  if (running) return;
  // Retained and listed before it starts, so calls made from startWithTarget already find it.
  action->retain();
  element->actions.push_back(action);
  action->startWithTarget(target);
}

void ActionManager::_removeAt(Element* element, std::size_t i) {
  Action* action = element->actions[i];
  if (!action) return;
  // During update() the slot is blanked, not erased: if A removes B from A, B, C, the list becomes
  // A, null, C and C is still reached at index 2.
  if (_updating) {
    element->actions[i] = nullptr;
    _needsCompact = true;
  } else {
    element->actions.erase(element->actions.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The action has left the list before stop() runs, so a nested removal of it finds nothing to
  // release twice.
  action->stop();
  action->release();
  if (!_updating && element->actions.empty()) {
    _index.erase(element->target);
    _erase(element);
  }
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  // stop() clears the target but keeps the original one, which serves here only as a map key.
  Element* element = _find(action->getOriginalTarget());
  if (!element) return;
  auto it = std::find(element->actions.begin(), element->actions.end(), action);
  if (it != element->actions.end())
    _removeAt(element, static_cast<std::size_t>(it - element->actions.begin()));
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* element = _find(target);
  if (!element) return;
  for (std::size_t i = 0; i < element->actions.size(); ++i) {
    if (element->actions[i] && element->actions[i]->getTag() == tag) {
      _removeAt(element, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* element = _find(target);
  if (!element) return;
  // Collected first, with a reference to each, because removeAction can shift the list or destroy
  // the element being walked.
  std::vector<RefPtr<Action>> matching;
  for (Action* action : element->actions) {
    if (action && action->getTag() == tag) matching.emplace_back(action);
  }
  for (const RefPtr<Action>& action : matching) removeAction(action.get());
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* element = _find(target);
  if (!element) return;
  // Unindexed before any action stops, so an action added from within stop() gets a fresh element,
  // not the one being emptied.
  _index.erase(target);
  std::vector<Action*> actions;
  actions.swap(element->actions);
  if (_updating) {
    // The element stays in _elements (emptied) until the frame's compaction.
    element->removed = true;
    _needsCompact = true;
  } else {
    _erase(element);
  }
  for (Action* action : actions) {
    if (!action) continue;
    action->stop();
    action->release();
  }
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  for (const auto& element : _elements) {
    if (!element->removed) targets.push_back(element->target);
  }
  for (Node* target : targets) removeAllActionsFromTarget(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  Element* element = _find(target);
  if (!element) return nullptr;
  for (Action* action : element->actions) {
    if (action && action->getTag() == tag) return action;
  }
  return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  Element* element = _find(target);
  if (!element) return 0;
  std::size_t n = 0;
  for (Action* action : element->actions) n += action ? 1 : 0;
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  // A target without actions has no element, so pausing it has no effect on actions added later.
  if (Element* element = _find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* element = _find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
  Element* element = _find(target);
  return element && element->paused;
}

void ActionManager::update(float dt) {
  assert(!_updating && "ActionManager::update is not re-entrant");
  _updating = true;
  const std::size_t count = _elements.size();  // targets added during the frame wait for the next
  for (std::size_t e = 0; e < count; ++e) {
    Element* element = _elements[e].get();
    if (element->removed || element->paused) continue;
    // If this becomes the last reference, the node is destroyed at the end of this iteration,
    // while removals are still deferred.
    RefPtr<Node> keepTarget(element->target);
    const std::size_t actionCount = element->actions.size();
    for (std::size_t i = 0; i < actionCount && !element->removed && !element->paused; ++i) {
      Action* action = element->actions[i];
      if (!action) continue;
      RefPtr<Action> keepAction(action);
      action->step(dt);
      // The step may have removed this action or the whole target. The removed flag is tested
      // first because the list is then empty and index i out of range.
      if (!element->removed && element->actions[i] == action && action->isDone())
        _removeAt(element, i);
    }
  }
  _updating = false;
  if (_needsCompact) _compact();
}

void ActionManager::_compact() {
  _needsCompact = false;
  std::vector<std::unique_ptr<Element>> kept;
  kept.reserve(_elements.size());
  for (auto& element : _elements) {
    auto& actions = element->actions;
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    if (element->removed || actions.empty()) {
      // A removed element lost its index entry earlier, and the target may have a new element
      // under that key by now, so only elements that ran empty are unindexed.
      if (!element->removed) _index.erase(element->target);
    } else {
      kept.push_back(std::move(element));
    }
  }
  _elements.swap(kept);
}

}  // namespace qe
