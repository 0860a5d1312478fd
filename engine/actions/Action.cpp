#include "engine/actions/Action.h"

#include <algorithm>  // Required for: std::clamp, std::max

namespace qe {

namespace {
// Float durations and float frame steps round differently; a step that comes
// within this much of the end finishes the action (far below one frame).
double doneTolerance(float duration) { return 1e-6 + 1e-6 * static_cast<double>(duration); }
}  // namespace

void Action::startWithTarget(Node* target) {
  _target = target;
  _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

bool ActionInterval::initWithDuration(float seconds) {
  _duration = seconds < 0.0f ? 0.0f : seconds;
  return true;
}

void ActionInterval::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _elapsed = 0.0;
  _remainder = 0.0;
  _done = false;
}

bool ActionInterval::isDone() const { return _done; }

void ActionInterval::stepBy(double dt) {
  if (_done) return;
  _elapsed += dt;
  if (_elapsed >= static_cast<double>(_duration) - doneTolerance(_duration)) {
    _done = true;
    _remainder = _elapsed - static_cast<double>(_duration);
    update(1.0f);
    return;
  }
  double t = _duration > 0.0f ? _elapsed / static_cast<double>(_duration) : 1.0;
  update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

void ActionInterval::_stepToProgress(float t) {
  double goal = static_cast<double>(t) * _duration;
  if (t >= 1.0f) goal = std::max(goal, _elapsed + 1e-9);  // make sure the end is reached
  if (goal > _elapsed || _duration <= 0.0f) stepBy(goal - _elapsed);
}

void ActionInstant::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _remainder = 0.0;
  _done = false;
}

void ActionInstant::stepBy(double dt) {
  if (_done) return;
  _done = true;
  _remainder = dt;
  update(1.0f);
}

}  // namespace qe
