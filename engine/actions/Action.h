// Action: the base of everything a node can run over time. Depends on base
// (Ref) and scene (Node, forward-declared). Engine thread only.
//
// Timing: an interval action keeps its elapsed time in double precision and
// finishes on the step where elapsed reaches its duration; the time left over
// past its end (getRemainder) is handed on by sequences and repeats to the
// next action in the same step, so chains of durations never drift.
// An action is stepped first on the frame's action phase after runAction
// (in the same frame when run before that phase).
//
// Writing a new interval action: override startWithTarget (capture start
// values, call the base first), update(float t) with t in [0, 1] (called
// with exactly 1 on the finishing step) and clone().
#pragma once

#include "engine/base/Ref.h"  // Required for: Ref

namespace qe {

class Node;

class Action : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // A fresh, unstarted copy (children cloned too).
  virtual Action* clone() const = 0;

  // Binds the action to target and resets its progress.
  virtual void startWithTarget(Node* target);
  // Called once when the action ends or is removed; unbinds the target.
  virtual void stop();
  virtual bool isDone() const = 0;
  // Advances by dt seconds (may be 0; a hair below 0 when a carried
  // remainder is negative rounding).
  virtual void stepBy(double dt) = 0;
  void step(float dt) { stepBy(dt); }
  // Applies progress t in [0, 1].
  virtual void update(float t) {}

  Node* getTarget() const { return _target; }
  Node* getOriginalTarget() const { return _originalTarget; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }

 protected:
  Action() = default;
  Node* _target = nullptr;  // not retained; the action manager keeps it alive while stepping
  Node* _originalTarget = nullptr;
  int _tag = kInvalidTag;
};

// An action with a known duration in seconds (0 for instants).
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return _duration; }
  void setDuration(float seconds) { _duration = seconds; }
  FiniteTimeAction* clone() const override = 0;
  // The action that undoes this one; nullptr when it has none.
  virtual FiniteTimeAction* reverse() const { return nullptr; }
  // Seconds stepped past the end by the finishing step (valid once done).
  double getRemainder() const { return _remainder; }

 protected:
  float _duration = 0.0f;
  double _remainder = 0.0;
};

// An action spread over its duration: update(t) with t = elapsed / duration.
class ActionInterval : public FiniteTimeAction {
 public:
  ActionInterval* clone() const override = 0;
  ActionInterval* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  bool isDone() const override;
  void stepBy(double dt) override;
  double getElapsed() const { return _elapsed; }

 protected:
  bool initWithDuration(float seconds);
  // For composites driven by progress (under an easing): steps forward to
  // progress t; never back, so non-monotonic curves only move forward.
  void _stepToProgress(float t);
  double _elapsed = 0.0;
  bool _done = false;
};

// An action that happens at once: update(1) on its first step; the whole
// step's time is its remainder.
class ActionInstant : public FiniteTimeAction {
 public:
  ActionInstant* clone() const override = 0;
  ActionInstant* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;
  bool isDone() const override { return _done; }
  void stepBy(double dt) override;

 protected:
  bool _done = false;
};

}  // namespace qe
