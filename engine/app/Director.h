// Director: owns the frame. One fixed-step tick runs, in order: the tasks
// posted from other threads, the Input hooks, the actions, the Physics hooks,
// the scheduler (per-frame updates, keyed callbacks), the Render hooks, and
// the drain of the autorelease pool. Also holds the running scene, the
// window's frame size, the design resolution and the content scale factor.
// It is the scene graph's SceneHost and the engine's main-thread poster:
// both are installed when the director is made.
// Depends on: base (Ref, Types, MainThread), scene (Scene, SceneHost),
// actions (ActionManager), app (Scheduler). Engine thread only, except
// postToMainThread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/base/Ref.h"         // Required for: RefPtr
#include "engine/base/Types.h"       // Required for: Size, Vec2, Rect
#include "engine/scene/SceneHost.h"  // Required for: SceneHost, FramePhase

namespace qe {

class ActionManager;
class Scheduler;
class Scene;

// How the design resolution is fitted to the window.
enum class ResolutionPolicy {
  EXACT_FIT,     // both axes stretched to the design size
  NO_BORDER,     // uniform scale that fills the window; an axis may be cropped
  SHOW_ALL,      // uniform scale that shows the whole design size; bars may appear
  FIXED_HEIGHT,  // visible height is the design height; width follows the window
  FIXED_WIDTH,   // visible width is the design width; height follows the window
};

class Director final : public SceneHost {
 public:
  using Task = std::function<void()>;

  // The process-wide director (never destroyed).
  static Director* getInstance();

  // ----- scenes -----------------------------------------------------------------
  // Makes scene the running one at once (asserts there is none yet).
  void runWithScene(Scene* scene);
  // Swaps scene in at the start of the next tick (the old one exits then).
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const override;

  // ----- the frame ------------------------------------------------------------------
  // One frame of getAnimationInterval() seconds. While the animation is
  // stopped only posted tasks run and the pool drains.
  void tick();
  // Thread-safe: task runs on the engine thread at the start of a tick, in
  // the order posted; a tick runs at most limits::kMaxPostedTasksPerFrame of
  // them and the rest wait for the next one. Nothing posted is dropped.
  void postToMainThread(Task task);
  // Tasks posted and not yet run (any thread).
  std::size_t postedCount();
  // Hooks run in registration order within their phase; returns an id > 0.
  // A hook may add or remove hooks: removed ones stop at once, added ones run from the next frame.
  int addFrameHook(FramePhase phase, FrameHook hook) override;
  void removeFrameHook(int id) override;
  // The fixed step in seconds (default 1/60).
  void setAnimationInterval(float seconds);
  float getAnimationInterval() const { return _interval; }
  // Ticks that advanced the world since start or purge.
  std::uint64_t getTotalFrames() const { return _totalFrames; }
  void stopAnimation() { _animating = false; }
  void startAnimation() { _animating = true; }
  bool isAnimating() const { return _animating; }

  // ----- resolution ------------------------------------------------------------------
  // The window's drawable size in pixels.
  void setFrameSize(float width, float height);
  Size getFrameSize() const override { return _frameSize; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  Size getDesignResolutionSize() const { return _designSize; }
  ResolutionPolicy getResolutionPolicy() const { return _policy; }
  // The scene's size in design units (design size adjusted by the policy).
  Size getWinSize() const override { return _winSize; }
  Size getWinSizeInPixels() const { return _winSize * _contentScaleFactor; }
  // The part of the scene that the window shows, in design units.
  Size getVisibleSize() const override;
  Vec2 getVisibleOrigin() const override;
  // Window pixels per design unit on each axis, and where the scene lands in
  // the window (pixels, y down from the top-left corner as windows count).
  float getScaleX() const { return _scaleX; }
  float getScaleY() const { return _scaleY; }
  Rect getViewportRect() const;
  // Image pixels per design unit: 0.5 means one image pixel covers two
  // design units (sizes of images in design units = pixels / factor).
  void setContentScaleFactor(float factor);
  float getContentScaleFactor() const override { return _contentScaleFactor; }

  ActionManager* getActionManager() const { return _actionManager.get(); }
  Scheduler* getScheduler() const { return _scheduler.get(); }
  NodeActionRunner& nodeActions() override;
  NodeScheduler& nodeScheduler() override;

  // Back to the state of a fresh process: the running scene ends (onExit,
  // cleanup, released), actions, schedules and posted tasks are dropped, the
  // pool drains, counters, sizes and animation state reset. Frame hooks stay
  // (the modules that installed them own them).
  void purge();

 private:
  Director();
  ~Director();  // never runs: the director lives for the whole process
  void _applyResolution();
  void _setNextScene();
  void _drainPosted();
  void _runHooks(FramePhase phase, float dt);

  struct Hook {
    int id;
    FramePhase phase;
    FrameHook fn;
    bool dead;
  };

  std::unique_ptr<ActionManager> _actionManager;
  std::unique_ptr<Scheduler> _scheduler;
  RefPtr<Scene> _runningScene;
  RefPtr<Scene> _nextScene;

  std::mutex _postedMutex;
  std::deque<Task> _posted;

  std::vector<Hook> _hooks;
  int _nextHookId = 1;
  int _hookDepth = 0;

  float _interval = 1.0f / 60.0f;
  std::uint64_t _totalFrames = 0;
  bool _animating = true;

  Size _frameSize{320.0f, 480.0f};
  Size _designSize{320.0f, 480.0f};
  ResolutionPolicy _policy = ResolutionPolicy::FIXED_WIDTH;
  Size _winSize{320.0f, 480.0f};
  float _scaleX = 1.0f;
  float _scaleY = 1.0f;
  float _contentScaleFactor = 1.0f;
};

}  // namespace qe
