// Scheduler: per-frame updates of nodes and keyed interval callbacks, run in
// the director's update phase; what nodes hand their schedules to. Depends on
// Node (for update) and SceneHost (NodeScheduler). Engine thread only.
//
// Order: per-frame updates by priority (lower first), then in the order they
// were scheduled; then keyed callbacks in the order they were scheduled.
// A callback may schedule or unschedule anything, itself included: an
// unscheduled entry is never called again, a new one first runs next frame.
// Targets are not retained; a node unschedules itself when destroyed.
#pragma once

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneHost.h"  // Required for: NodeScheduler

namespace qe {

class Node;

class Scheduler final : public NodeScheduler {
 public:
  static constexpr unsigned kRepeatForever = UINT_MAX - 1;

  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Calls callback every interval seconds (0: every frame) under (target,
  // key). The first call comes after delay (when repeat/delay form is used
  // and delay > 0) else after one interval; repeat extra calls follow
  // (kRepeatForever: no end). Scheduling an existing (target, key) changes its
  // interval and keeps its timing. The callback receives the seconds since its
  // previous call (the interval, or the frame time for per-frame callbacks).
  void schedule(const Callback& callback, void* target, float interval, unsigned repeat,
                float delay, bool paused, const std::string& key) override;
  void schedule(const Callback& callback, void* target, float interval, bool paused,
                const std::string& key) override;
  void unschedule(const std::string& key, void* target) override;
  bool isScheduled(const std::string& key, const void* target) const override;

  // target->update(dt) once per frame.
  void scheduleUpdate(Node* target, int priority, bool paused) override;
  void unscheduleUpdate(void* target) override;
  bool isUpdateScheduled(const void* target) const;

  void unscheduleAllForTarget(void* target) override;
  void unscheduleAll();

  void pauseTarget(void* target) override;
  void resumeTarget(void* target) override;
  bool isTargetPaused(const void* target) const;

  // Runs one frame of dt seconds.
  void update(float dt);

 private:
  struct UpdateEntry {
    Node* target;
    int priority;
    bool paused;
    bool dead;
  };
  struct Timer {
    Callback callback;
    void* target;
    std::string key;
    double interval;
    double delay;
    double elapsed;
    unsigned repeat;
    unsigned executed;
    bool useDelay;
    bool paused;
    bool dead;
  };
  Timer* _findTimer(const std::string& key, const void* target) const;
  void _compact();

  std::vector<UpdateEntry> _updates;
  std::vector<std::unique_ptr<Timer>> _timers;  // a timer stays put while its callback runs
  bool _updating = false;
  bool _dirty = false;
};

}  // namespace qe
