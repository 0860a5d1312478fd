// Interval actions: moves, fades, scale, rotation, blink, delay, and the
// composites sequence, spawn, repeat and repeat-forever. Depends on Action.h
// and Node. Every create() returns an autoreleased action; a composite
// retains its children. An action instance runs on one node at a time: use
// clone() to run the same action on several.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/actions/Action.h"  // Required for: ActionInterval, FiniteTimeAction
#include "engine/base/Ref.h"        // Required for: Vector
#include "engine/base/Types.h"      // Required for: Vec2

namespace qe {

// Moves by delta over the duration. Moves of the node by others during the
// action are kept (several moves add up).
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  MoveBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 _delta;
  Vec2 _startPosition;
  Vec2 _previousPosition;
};

// Moves to an absolute position (the parent's space).
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  MoveTo* reverse() const override { return nullptr; }
  void startWithTarget(Node* target) override;

 private:
  Vec2 _endPosition;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, std::uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  std::uint8_t _toOpacity = 0;
  std::uint8_t _fromOpacity = 0;
};

// Fades to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;
  FadeTo* reverse() const override;
};

// Fades to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;
  FadeTo* reverse() const override;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float _endX = 1.0f, _endY = 1.0f;
  float _startX = 1.0f, _startY = 1.0f;
};

// Rotates by deltaDegrees (positive clockwise).
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  RotateBy* clone() const override;
  RotateBy* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float _delta = 0.0f;
  float _start = 0.0f;
};

// Toggles visibility `blinks` times over the duration (hidden in the first
// half of each blink); restores the original visibility when it stops.
class Blink : public ActionInterval {
 public:
  static Blink* create(float duration, int blinks);
  Blink* clone() const override;
  Blink* reverse() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  void stop() override;

 private:
  int _times = 1;
  bool _originalVisible = true;
};

// Does nothing for its duration.
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  DelayTime* reverse() const override;
};

// Runs its actions one after the other; time past the end of one goes to the
// next in the same step, and instant actions between them run in that step.
class Sequence : public ActionInterval {
 public:
  template <class... A>
  static Sequence* create(A*... actions) {
    static_assert(sizeof...(A) > 0, "Sequence needs at least one action");
    static_assert((std::is_base_of_v<FiniteTimeAction, A> && ...),
                  "Sequence takes finite-time actions");
    return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
  }
  static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  static Sequence* createWithVector(const Vector<FiniteTimeAction*>& actions) {
    return createWithVector(actions.data());
  }

  Sequence* clone() const override;
  Sequence* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void stepBy(double dt) override;
  // Progress-driven use (under an easing): steps forward to t; never back.
  void update(float t) override;

 private:
  Vector<FiniteTimeAction*> _actions;
  std::size_t _current = 0;
  bool _currentStarted = false;
};

// Runs its actions together, each stepped in order every frame; it lasts as
// long as the longest.
class Spawn : public ActionInterval {
 public:
  template <class... A>
  static Spawn* create(A*... actions) {
    static_assert(sizeof...(A) > 0, "Spawn needs at least one action");
    static_assert((std::is_base_of_v<FiniteTimeAction, A> && ...),
                  "Spawn takes finite-time actions");
    return createWithVector({static_cast<FiniteTimeAction*>(actions)...});
  }
  static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  static Spawn* createWithVector(const Vector<FiniteTimeAction*>& actions) {
    return createWithVector(actions.data());
  }

  Spawn* clone() const override;
  Spawn* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void stepBy(double dt) override;
  void update(float t) override;

 private:
  Vector<FiniteTimeAction*> _actions;
  std::vector<bool> _finished;
};

// Runs its action `times` times back to back.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  Repeat* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override;
  void stepBy(double dt) override;
  void update(float t) override;

 private:
  RefPtr<FiniteTimeAction> _inner;
  unsigned _times = 1;
  unsigned _count = 0;
  bool _innerStarted = false;
};

// Runs its action again and again until stopped. An inner action of zero
// duration runs once per frame.
class RepeatForever : public Action {
 public:
  static RepeatForever* create(ActionInterval* action);
  RepeatForever* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  bool isDone() const override { return false; }
  void stepBy(double dt) override;
  ActionInterval* getInnerAction() const { return _inner.get(); }

 private:
  RefPtr<ActionInterval> _inner;
};

}  // namespace qe
