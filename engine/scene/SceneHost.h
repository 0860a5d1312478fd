// SceneHost: what the scene graph, and the modules built on it, ask of the
// app that runs the scenes, written here so that they need not know the app:
// the running scene, the window and design sizes, the frame's hook list, and
// where a node's actions and schedules go. The Director implements SceneHost
// and installs itself when it is made; the action manager implements
// NodeActionRunner and the scheduler NodeScheduler.
// Depends on: engine/base/Types.h. Engine thread only.
//
// Lifetime: the installed host outlives every node (the Director is never
// destroyed). Using nodes before a host is installed is a programmer error
// (required() asserts); release builds then skip what needs the host.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/base/Types.h"  // Required for: Size, Vec2

namespace qe {

class Action;
class Node;
class Scene;

// What a node hands its actions to (the action manager).
class NodeActionRunner {
 public:
  // Retains action and starts it on target; paused targets wait.
  virtual void addAction(Action* action, Node* target, bool paused) = 0;
  virtual void removeAction(Action* action) = 0;
  virtual void removeActionByTag(int tag, Node* target) = 0;
  virtual void removeAllActionsByTag(int tag, Node* target) = 0;
  virtual void removeAllActionsFromTarget(Node* target) = 0;
  virtual Action* getActionByTag(int tag, const Node* target) const = 0;
  virtual std::size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
  virtual void pauseTarget(Node* target) = 0;
  virtual void resumeTarget(Node* target) = 0;

 protected:
  ~NodeActionRunner() = default;
};

// What a node hands its per-frame update and keyed callbacks to (the scheduler).
class NodeScheduler {
 public:
  using Callback = std::function<void(float)>;
  virtual void schedule(const Callback& callback, void* target, float interval, unsigned repeat,
                        float delay, bool paused, const std::string& key) = 0;
  virtual void schedule(const Callback& callback, void* target, float interval, bool paused,
                        const std::string& key) = 0;
  virtual void unschedule(const std::string& key, void* target) = 0;
  virtual bool isScheduled(const std::string& key, const void* target) const = 0;
  virtual void scheduleUpdate(Node* target, int priority, bool paused) = 0;
  virtual void unscheduleUpdate(void* target) = 0;
  virtual void unscheduleAllForTarget(void* target) = 0;
  virtual void pauseTarget(void* target) = 0;
  virtual void resumeTarget(void* target) = 0;

 protected:
  ~NodeScheduler() = default;
};

// The phases of a frame that modules may hook (see Director::tick for the order).
enum class FramePhase { Input, Physics, Render };

class SceneHost {
 public:
  using FrameHook = std::function<void(float dt)>;

  // The installed host; nullptr before the app made one.
  static SceneHost* get();
  // The same for code that cannot work without a host: asserts when there is
  // none (release builds get nullptr and skip the work).
  static SceneHost* required();
  // Makes host the installed one and runs, in order, what whenInstalled queued.
  static void install(SceneHost* host);
  // Runs fn with the host now, or as soon as one is installed (modules use it
  // to hook the frame from a singleton that may be made before the app).
  static void whenInstalled(std::function<void(SceneHost&)> fn);

  virtual Scene* getRunningScene() const = 0;
  // The scene's size in design units; the window's size in pixels; the part
  // of the scene the window shows; image pixels per design unit.
  virtual Size getWinSize() const = 0;
  virtual Size getFrameSize() const = 0;
  virtual Size getVisibleSize() const = 0;
  virtual Vec2 getVisibleOrigin() const = 0;
  virtual float getContentScaleFactor() const = 0;

  // Hooks run in registration order within their phase; returns an id > 0.
  virtual int addFrameHook(FramePhase phase, FrameHook hook) = 0;
  virtual void removeFrameHook(int id) = 0;

  virtual NodeActionRunner& nodeActions() = 0;
  virtual NodeScheduler& nodeScheduler() = 0;

 protected:
  ~SceneHost() = default;
};

}  // namespace qe
