// ActionManager: runs every node's actions once per frame (the director's
// action phase); what nodes hand their actions to. Depends on Action, Node
// and SceneHost (NodeActionRunner). Engine thread only.
//
// Targets are stepped in the order they first received an action, each
// target's actions in the order they were run. Targets are not retained
// (a node removes its actions when destroyed) but each is kept alive while
// its actions step, so an action may remove or free its own node. Actions
// may add or remove actions of any target while stepping: removed ones are
// not stepped again, added ones are first stepped on the next frame.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/SceneHost.h"  // Required for: NodeActionRunner

namespace qe {

class Action;
class Node;

class ActionManager final : public NodeActionRunner {
 public:
  ActionManager() = default;
  ~ActionManager();
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // Retains action and starts it on target; paused targets wait.
  void addAction(Action* action, Node* target, bool paused) override;
  void removeAction(Action* action) override;
  void removeActionByTag(int tag, Node* target) override;
  void removeAllActionsByTag(int tag, Node* target) override;
  void removeAllActionsFromTarget(Node* target) override;
  void removeAllActions();

  Action* getActionByTag(int tag, const Node* target) const override;
  std::size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
  std::size_t getNumberOfTargets() const { return _index.size(); }

  void pauseTarget(Node* target) override;
  void resumeTarget(Node* target) override;
  bool isTargetPaused(const Node* target) const;

  // Steps every running action by dt seconds; finished actions are stopped and released.
  void update(float dt);

 private:
  struct Element {
    Node* target = nullptr;
    std::vector<Action*> actions;  // retained; nullptr = removed while stepping
    bool paused = false;
    bool removed = false;
  };
  Element* _find(const Node* target) const;
  void _removeAt(Element* element, std::size_t i);
  void _compact();
  void _erase(const Element* element);  // destroys it

  std::vector<std::unique_ptr<Element>> _elements;  // in order of first action
  std::unordered_map<const Node*, Element*> _index;
  bool _updating = false;
  bool _needsCompact = false;
};

}  // namespace qe
