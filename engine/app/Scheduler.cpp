#include "engine/app/Scheduler.h"

#include <algorithm>  // Required for: std::remove_if, std::find_if

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"  // Required for: Node::update, Node is a Ref (kept alive while it runs)

namespace qe {

namespace {
// Same rounding allowance as the actions: a timer due within this fires now.
double dueTolerance(double interval) { return 1e-6 + 1e-6 * interval; }
// More calls than this in one frame means an interval far below the frame time.
constexpr int kMaxCallsPerFrame = 64;
}  // namespace

Scheduler::~Scheduler() { unscheduleAll(); }

Scheduler::Timer* Scheduler::_findTimer(const std::string& key, const void* target) const {
  for (const auto& t : _timers) {
    if (!t->dead && t->target == target && t->key == key) return t.get();
  }
  return nullptr;
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
  if (Timer* existing = _findTimer(key, target)) {
    existing->interval = interval < 0.0f ? 0.0 : interval;
    return;
  }
  _timers.push_back(std::make_unique<Timer>(
      Timer{callback, target, key, interval < 0.0f ? 0.0 : interval, delay < 0.0f ? 0.0 : delay,
            0.0, repeat, 0, delay > 0.0f, paused, false}));
}

void Scheduler::unschedule(const std::string& key, void* target) {
  Timer* t = _findTimer(key, target);
  if (!t) return;
  t->dead = true;
  _dirty = true;
  if (!_updating) _compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
  return _findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
  for (UpdateEntry& e : _updates) {
    if (!e.dead && e.target == target) return;  // already scheduled: keep its place
  }
  UpdateEntry entry{target, priority, paused, false};
  // Stable: after every live entry of the same or lower priority.
  auto pos = std::find_if(_updates.begin(), _updates.end(),
                          [&](const UpdateEntry& e) { return e.priority > priority; });
  if (_updating) {
    // Inserting would shift the entries being walked; append and order at compaction.
    _updates.push_back(entry);
    _dirty = true;
  } else {
    _updates.insert(pos, entry);
  }
}

void Scheduler::unscheduleUpdate(void* target) {
  for (UpdateEntry& e : _updates) {
    if (!e.dead && e.target == target) {
      e.dead = true;
      _dirty = true;
    }
  }
  if (_dirty && !_updating) _compact();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
  return std::any_of(_updates.begin(), _updates.end(),
                     [&](const UpdateEntry& e) { return !e.dead && e.target == target; });
}

void Scheduler::unscheduleAllForTarget(void* target) {
  // Most nodes that go have nothing scheduled: nothing to mark, nothing to compact.
  bool marked = false;
  for (UpdateEntry& e : _updates) {
    if (e.target == target && !e.dead) e.dead = marked = true;
  }
  for (const auto& t : _timers) {
    if (t->target == target && !t->dead) t->dead = marked = true;
  }
  if (!marked) return;
  _dirty = true;
  if (!_updating) _compact();
}

void Scheduler::unscheduleAll() {
  for (UpdateEntry& e : _updates) e.dead = true;
  for (const auto& t : _timers) t->dead = true;
  _dirty = true;
  if (!_updating) _compact();
}

void Scheduler::pauseTarget(void* target) {
  for (UpdateEntry& e : _updates) {
    if (e.target == target) e.paused = true;
  }
  for (const auto& t : _timers) {
    if (t->target == target) t->paused = true;
  }
}

void Scheduler::resumeTarget(void* target) {
  for (UpdateEntry& e : _updates) {
    if (e.target == target) e.paused = false;
  }
  for (const auto& t : _timers) {
    if (t->target == target) t->paused = false;
  }
}

bool Scheduler::isTargetPaused(const void* target) const {
  for (const UpdateEntry& e : _updates) {
    if (!e.dead && e.target == target) return e.paused;
  }
  for (const auto& t : _timers) {
    if (!t->dead && t->target == target) return t->paused;
  }
  return false;
}

void Scheduler::update(float dt) {
  _updating = true;

  const std::size_t updateCount = _updates.size();
  for (std::size_t i = 0; i < updateCount; ++i) {
    // By value: a callback may grow the vector.
    UpdateEntry e = _updates[i];
    if (e.dead || e.paused) continue;
    RefPtr<Node> keep(e.target);
    e.target->update(dt);
  }

  const std::size_t timerCount = _timers.size();
  for (std::size_t i = 0; i < timerCount; ++i) {
    // Freed only at compaction, after this loop, so its callback may run safely.
    Timer* t = _timers[i].get();
    if (t->dead || t->paused) continue;
    t->elapsed += dt;
    int calls = 0;
    if (t->useDelay) {
      if (t->elapsed < t->delay - dueTolerance(t->delay)) continue;
      t->elapsed -= t->delay;
      t->useDelay = false;
      t->callback(static_cast<float>(t->delay));
      ++calls;
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) {
        t->dead = true;
        _dirty = true;
      }
    }
    while (!t->dead && !t->paused && calls < kMaxCallsPerFrame) {
      if (t->interval <= 0.0) {
        // Per frame: once, with the time since the last call.
        if (calls > 0) break;
        float since = static_cast<float>(t->elapsed);
        t->elapsed = 0.0;
        t->callback(since);
      } else {
        if (t->elapsed < t->interval - dueTolerance(t->interval)) break;
        t->elapsed -= t->interval;
        t->callback(static_cast<float>(t->interval));
      }
      ++calls;
      if (!t->dead && t->repeat != kRepeatForever && t->executed++ >= t->repeat) {
        t->dead = true;
        _dirty = true;
      }
    }
  }

  _updating = false;
  if (_dirty) _compact();
}

void Scheduler::_compact() {
  _dirty = false;
  _updates.erase(
      std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.dead; }),
      _updates.end());
  // Entries appended during a frame go to their priority's place.
  std::stable_sort(
      _updates.begin(), _updates.end(),
      [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
  _timers.erase(std::remove_if(_timers.begin(), _timers.end(),
                               [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                _timers.end());
}

}  // namespace qe
