/*
 * Owns the running scene, the action manager and the scheduler, and advances the game one frame
 * per tick(). A tick runs posted tasks, swaps in a waiting scene, then goes through input hooks,
 * actions, physics hooks, scheduler and render hooks, and last empties the autorelease pool. Other
 * threads hand work over through the posted queue, which a mutex guards; scenes, hooks and sizes
 * are used without a lock. The resolution methods turn frame and design sizes into scales, window
 * size and viewport.
 */
#include "engine/app/Director.h"

#include <algorithm>  // Required for: std::remove_if
#include <cassert>

#include "engine/actions/ActionManager.h"
#include "engine/app/Scheduler.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/scene/Scene.h"

namespace qe {

Director* Director::getInstance() {
  // Never destroyed: nodes still alive at exit unregister from its managers.
  static Director* director = new Director();
  return director;
}

Director::Director()
    : _actionManager(std::make_unique<ActionManager>()), _scheduler(std::make_unique<Scheduler>()) {
  _applyResolution();
  SceneHost::install(this);
  setMainThreadPoster([this](MainThreadTask task) { postToMainThread(std::move(task)); });
}

Director::~Director() = default;

NodeActionRunner& Director::nodeActions() { return *_actionManager; }
NodeScheduler& Director::nodeScheduler() { return *_scheduler; }

// ----- scenes -----------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  assert(scene && "runWithScene: scene is null");
  assert(!_runningScene && "runWithScene: a scene already runs; use replaceScene");
  _runningScene = scene;
  scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
  assert(scene && "replaceScene: scene is null");
  if (!_runningScene) {
    runWithScene(scene);
    return;
  }
  // Held until _setNextScene runs in a tick, so a scene is not torn down in the middle of its own
  // frame. A second call before then replaces the first scene, which never enters.
  _nextScene = scene;
}

Scene* Director::getRunningScene() const { return _runningScene.get(); }

void Director::_setNextScene() {
  if (!_nextScene) return;
  RefPtr<Scene> next = _nextScene;
  // Cleared before the callbacks below, so a replaceScene made from onExit or onEnter is kept for
  // the next tick instead of being lost.
  _nextScene = nullptr;
  if (_runningScene) {
    RefPtr<Scene> old = _runningScene;
    old->onExit();
    old->cleanup();
  }
  _runningScene = next;
  next->onEnter();
}

// ----- the frame --------------------------------------------------------------------

void Director::postToMainThread(Task task) {
  std::lock_guard<std::mutex> lock(_postedMutex);
  _posted.push_back(std::move(task));
}

std::size_t Director::postedCount() {
  std::lock_guard<std::mutex> lock(_postedMutex);
  return _posted.size();
}

void Director::_drainPosted() {
  // Taken out of the queue first: a task may post more, which wait for the next tick.
  std::vector<Task> tasks;
  {
    std::lock_guard<std::mutex> lock(_postedMutex);
    const std::size_t n = std::min(_posted.size(), limits::kMaxPostedTasksPerFrame);
    tasks.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      tasks.push_back(std::move(_posted.front()));
      _posted.pop_front();
    }
  }
  // Run with the mutex released, since a task that posts another would otherwise lock it twice.
  for (Task& task : tasks) {
    if (task) task();
  }
}

int Director::addFrameHook(FramePhase phase, FrameHook hook) {
  int id = _nextHookId++;
  _hooks.push_back(Hook{id, phase, std::move(hook), false});
  return id;
}

void Director::removeFrameHook(int id) {
  for (Hook& h : _hooks) {
    // Only marked at first: erasing while hooks run would shift the entries under the loop in
    // _runHooks, which drops the dead ones when the outermost pass ends.
    if (h.id == id) h.dead = true;
  }
  if (_hookDepth == 0) {
    _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [](const Hook& h) { return h.dead; }),
                 _hooks.end());
  }
}

void Director::_runHooks(FramePhase phase, float dt) {
  ++_hookDepth;
  // Fixed up front, so a hook added during this pass waits for a later one. A render hook added by
  // an input hook still runs in the same tick.
  const std::size_t count = _hooks.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (_hooks[i].dead || _hooks[i].phase != phase) continue;
    FrameHook fn = _hooks[i].fn;  // the vector may grow while it runs
    fn(dt);
  }
  --_hookDepth;
  if (_hookDepth == 0) {
    _hooks.erase(std::remove_if(_hooks.begin(), _hooks.end(), [](const Hook& h) { return h.dead; }),
                 _hooks.end());
  }
}

void Director::tick() {
  _drainPosted();
  if (_animating) {
    // The configured interval, not measured time, so a frame advances by this step however long it
    // really took.
    const float dt = _interval;
    _setNextScene();
    _runHooks(FramePhase::Input, dt);
    _actionManager->update(dt);
    _runHooks(FramePhase::Physics, dt);
    _scheduler->update(dt);
    _runHooks(FramePhase::Render, dt);
    ++_totalFrames;
  }
  // Outside the animating test, as posted tasks run and may autorelease objects even while frames
  // are paused.
  AutoreleasePool::getInstance().clear();
}

void Director::setAnimationInterval(float seconds) {
  assert(seconds > 0.0f &&
         "setAnimationInterval: the interval must be positive (1/60 for 60 frames per second)");
  if (seconds > 0.0f) _interval = seconds;
}

// ----- resolution ----------------------------------------------------------------------

void Director::setFrameSize(float width, float height) {
  if (width <= 0.0f || height <= 0.0f) {
    QE_LOGW("DIRECTOR: ignoring frame size %gx%g", static_cast<double>(width),
            static_cast<double>(height));
    return;
  }
  _frameSize = Size(width, height);
  _applyResolution();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0.0f || height <= 0.0f) {
    QE_LOGW("DIRECTOR: ignoring design size %gx%g", static_cast<double>(width),
            static_cast<double>(height));
    return;
  }
  _designSize = Size(width, height);
  _policy = policy;
  _applyResolution();
}

void Director::_applyResolution() {
  // For a 320x480 design on a 640x1136 frame the ratios are 2 and about 2.367. FIXED_WIDTH takes 2
  // and a window height of 568, FIXED_HEIGHT takes 2.367 and a width of about 270. SHOW_ALL takes
  // 2 and NO_BORDER 2.367, both keeping the design size.
  float sx = _frameSize.width / _designSize.width;
  float sy = _frameSize.height / _designSize.height;
  _winSize = _designSize;
  switch (_policy) {
    case ResolutionPolicy::EXACT_FIT: break;
    case ResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
    case ResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
    case ResolutionPolicy::FIXED_HEIGHT:
      sx = sy;
      _winSize.width = _frameSize.width / sx;
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      sy = sx;
      _winSize.height = _frameSize.height / sy;
      break;
  }
  _scaleX = sx;
  _scaleY = sy;
}

Size Director::getVisibleSize() const {
  if (_policy == ResolutionPolicy::NO_BORDER) {
    return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
  }
  return _winSize;
}

Vec2 Director::getVisibleOrigin() const {
  if (_policy == ResolutionPolicy::NO_BORDER) {
    Size visible = getVisibleSize();
    return Vec2((_winSize.width - visible.width) / 2.0f, (_winSize.height - visible.height) / 2.0f);
  }
  return Vec2::ZERO;
}

Rect Director::getViewportRect() const {
  float w = _winSize.width * _scaleX, h = _winSize.height * _scaleY;
  // Centred in the frame. In the example at _applyResolution, SHOW_ALL leaves 88 above and below,
  // while NO_BORDER gives a negative x because the picture is wider than the frame.
  return Rect((_frameSize.width - w) / 2.0f, (_frameSize.height - h) / 2.0f, w, h);
}

void Director::setContentScaleFactor(float factor) {
  assert(factor > 0.0f && "setContentScaleFactor: the factor must be positive");
  if (factor > 0.0f) _contentScaleFactor = factor;
}

void Director::purge() {
  _nextScene = nullptr;
  if (_runningScene) {
    RefPtr<Scene> old = _runningScene;
    // Unset before the callbacks, so getRunningScene() already gives null in them; the local
    // reference keeps the scene alive until it is cleaned up.
    _runningScene = nullptr;
    if (old->isRunning()) old->onExit();
    old->cleanup();
  }
  _actionManager->removeAllActions();
  _scheduler->unscheduleAll();
  {
    std::lock_guard<std::mutex> lock(_postedMutex);
    _posted.clear();
  }
  AutoreleasePool::getInstance().clear();
  _interval = 1.0f / 60.0f;
  _totalFrames = 0;
  _animating = true;
  _frameSize = Size(320.0f, 480.0f);
  _designSize = Size(320.0f, 480.0f);
  _policy = ResolutionPolicy::FIXED_WIDTH;
  _contentScaleFactor = 1.0f;
  _applyResolution();
}

}  // namespace qe
