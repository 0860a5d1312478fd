/*
 * Changes a node over time in two ways. Moves, fades, scale, rotation and blink record the node's
 * state in startWithTarget, then write a new value for the progress t in update. The composites
 * override stepBy instead: they pass time on to their children and start and stop those
 * themselves. Sequence, Spawn and Repeat also report their end through _done and the unused time
 * through _remainder. Clones are built from the settings alone, so no run state is carried over.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>  // Required for: std::max
#include <cassert>
#include <cmath>  // Required for: std::fmod, std::lround

#include "engine/scene/Node.h"

namespace qe {

// ----- MoveBy / MoveTo --------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return initialized(new MoveBy(), [&](MoveBy* a) {
    a->_delta = delta;
    return a->initWithDuration(duration);
  });
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
  if (!_target) return;
  // Keep whatever else moved the node since the last step.
  Vec2 current = _target->getPosition();
  // With a delta of 100 and a start at 0, t = 0.5 puts the node at 50. If something else then
  // shifts it by 10, the start becomes 10 and t = 0.6 gives 70 rather than 60.
  _startPosition += current - _previousPosition;
  Vec2 next = _startPosition + _delta * t;
  _target->setPosition(next);
  _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return initialized(new MoveTo(), [&](MoveTo* a) {
    a->_endPosition = position;
    return a->initWithDuration(duration);
  });
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // Measured at start, not at creation, so the move covers the distance from where the node is
  // now. A shift by others during the run moves the landing point by the same amount, as
  // MoveBy::update adds it to the start.
  _delta = _endPosition - target->getPosition();
}

// ----- fades ----------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
  return initialized(new FadeTo(), [&](FadeTo* a) {
    a->_toOpacity = opacity;
    return a->initWithDuration(duration);
  });
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!_target) return;
  float value =
      static_cast<float>(_fromOpacity) + (static_cast<float>(_toOpacity) - _fromOpacity) * t;
  // A fade from 0 to 255 at t = 0.5 gives 127.5, which rounds to 128; a bare cast would cut it to
  // 127. The clamp keeps a t outside 0 to 1 from wrapping the byte.
  _target->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration) {
  return initialized(new FadeIn(), [&](FadeIn* a) {
    a->_toOpacity = 255;
    return a->initWithDuration(duration);
  });
}

FadeIn* FadeIn::clone() const { return create(_duration); }
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) {
  return initialized(new FadeOut(), [&](FadeOut* a) {
    a->_toOpacity = 0;
    return a->initWithDuration(duration);
  });
}

FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

// ----- scale, rotation, blink, delay ------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  return initialized(new ScaleTo(), [&](ScaleTo* a) {
    a->_endX = scaleX;
    a->_endY = scaleY;
    return a->initWithDuration(duration);
  });
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _startX = target->getScaleX();
  _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (!_target) return;
  _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
  return initialized(new RotateBy(), [&](RotateBy* a) {
    a->_delta = deltaDegrees;
    return a->initWithDuration(duration);
  });
}

RotateBy* RotateBy::clone() const { return create(_duration, _delta); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_delta); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _start = target->getRotation();
}

void RotateBy::update(float t) {
  // Written from the recorded start each time, so unlike MoveBy it overrides rotation changes made
  // by others during the run.
  if (_target) _target->setRotation(_start + _delta * t);
}

Blink* Blink::create(float duration, int blinks) {
  return initialized(new Blink(), [&](Blink* a) {
    a->_times = blinks < 1 ? 1 : blinks;
    return a->initWithDuration(duration);
  });
}

Blink* Blink::clone() const { return create(_duration, _times); }
Blink* Blink::reverse() const { return clone(); }

void Blink::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _originalVisible = target->isVisible();
}

void Blink::update(float t) {
  if (!_target || _done) return;
  float slice = 1.0f / static_cast<float>(_times);
  // With two blinks the slice is 0.5: t = 0.1 leaves 0.1, not above 0.25, so hidden; t = 0.3
  // leaves 0.3, so visible. At t = 1 the remainder is 0 and the node stays hidden until stop()
  // restores it.
  float m = std::fmod(t, slice);
  _target->setVisible(m > slice / 2.0f);
}

void Blink::stop() {
  // Restored before the base stop, after which the target is gone.
  if (_target) _target->setVisible(_originalVisible);
  ActionInterval::stop();
}

DelayTime* DelayTime::create(float duration) {
  return initialized(new DelayTime(), &DelayTime::initWithDuration, duration);
}

DelayTime* DelayTime::clone() const { return create(_duration); }
DelayTime* DelayTime::reverse() const { return create(_duration); }

// ----- Sequence --------------------------------------------------------------------------------
//
// Composites step their children with the exact time they are given and hand
// each finished child's remainder to the next, so the composite's own elapsed
// time and the sum of its children's always agree. A child may stop the
// composite while it steps (a callback that stops the node's actions): the
// composite then sees its target gone and returns at once.

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Sequence();
  float total = 0.0f;
  for (FiniteTimeAction* child : actions) {
    assert(child && "Sequence: null action (no terminator is needed)");
    if (!child) continue;
    a->_actions.pushBack(child);
    total += child->getDuration();
  }
  return initialized(a, &Sequence::initWithDuration, total);
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  // Children are cloned too, since each holds the state of its own run and cannot serve two
  // sequences at once.
  for (FiniteTimeAction* child : _actions) copies.push_back(child->clone());
  Sequence* s = createWithVector(copies);  // the clones are autoreleased; the sequence retains them
  s->setTag(_tag);
  return s;
}

Sequence* Sequence::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (std::size_t i = _actions.size(); i-- > 0;) {
    FiniteTimeAction* r = _actions[i]->reverse();
    // One child without a reverse, such as a MoveTo, leaves the whole sequence without one.
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return createWithVector(reversed);
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _current = 0;
  _currentStarted = false;
  if (!_actions.empty()) {
    // Later children start when they are reached, so that a MoveTo, say, measures its distance
    // from where the child before it left the node.
    _actions[0]->startWithTarget(target);
    _currentStarted = true;
  }
}

void Sequence::stop() {
  // Children before _current were stopped as they finished and later ones have not started, so
  // just the current one can need stopping.
  if (_currentStarted && _current < _actions.size()) _actions[_current]->stop();
  _currentStarted = false;
  ActionInterval::stop();
}

bool Sequence::isDone() const { return _done; }

void Sequence::stepBy(double dt) {
  if (_done || !_target) return;
  _elapsed += dt;
  Node* target = _target;
  double left = dt;
  while (_current < _actions.size()) {
    FiniteTimeAction* child = _actions[_current];
    if (!_currentStarted) {
      child->startWithTarget(target);
      _currentStarted = true;
    }
    // With children of 0.3 and 0.5, a first step of 0.4 finishes the first child, and its
    // remainder of 0.1 goes to the second within the same call.
    child->stepBy(left);
    if (!_target) return;  // stopped from inside the child
    if (!child->isDone()) return;
    left = child->getRemainder();
    child->stop();
    _currentStarted = false;
    ++_current;
  }
  _done = true;
  // Time past the last child, for a parent composite to give to what follows. With no children,
  // that is the whole dt.
  _remainder = left;
}

void Sequence::update(float t) { _stepToProgress(t); }

// ----- Spawn ------------------------------------------------------------------------------------

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  auto* a = new Spawn();
  float longest = 0.0f;
  for (FiniteTimeAction* child : actions) {
    assert(child && "Spawn: null action (no terminator is needed)");
    if (!child) continue;
    a->_actions.pushBack(child);
    longest = std::max(longest, child->getDuration());
  }
  return initialized(a, &Spawn::initWithDuration, longest);
}

Spawn* Spawn::clone() const {
  std::vector<FiniteTimeAction*> copies;
  for (FiniteTimeAction* child : _actions) copies.push_back(child->clone());
  Spawn* s = createWithVector(copies);
  s->setTag(_tag);
  return s;
}

Spawn* Spawn::reverse() const {
  std::vector<FiniteTimeAction*> reversed;
  for (FiniteTimeAction* child : _actions) {
    FiniteTimeAction* r = child->reverse();
    if (!r) return nullptr;
    reversed.push_back(r);
  }
  return createWithVector(reversed);
}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // A false flag means still running. The flags keep a finished child from being stepped or
  // stopped again while longer ones go on.
  _finished.assign(_actions.size(), false);
  for (FiniteTimeAction* child : _actions) child->startWithTarget(target);
}

void Spawn::stop() {
  for (std::size_t i = 0; i < _actions.size(); ++i) {
    // The size test covers a stop before any start, when the flags are still empty.
    if (i < _finished.size() && !_finished[i]) _actions[i]->stop();
  }
  _finished.assign(_actions.size(), true);
  ActionInterval::stop();
}

bool Spawn::isDone() const { return _done; }

void Spawn::stepBy(double dt) {
  if (_done || !_target) return;
  _elapsed += dt;
  bool all = true;
  for (std::size_t i = 0; i < _actions.size(); ++i) {
    if (_finished[i]) continue;
    FiniteTimeAction* child = _actions[i];
    child->stepBy(dt);
    if (!_target) return;
    if (child->isDone()) {
      child->stop();
      _finished[i] = true;
    } else {
      all = false;
    }
  }
  if (all) {
    _done = true;
    // Children of 0.2 and 0.5 with 0.6 elapsed leave 0.1: the overshoot counts from the end of the
    // longest child.
    _remainder = _elapsed - static_cast<double>(_duration);
  }
}

void Spawn::update(float t) { _stepToProgress(t); }

// ----- Repeat / RepeatForever ------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  assert(action && "Repeat: null action");
  auto* a = new Repeat();
  a->_inner = action;
  a->_times = times;
  // Zero times gives a duration of 0, and stepBy then finishes at once and passes on the full dt.
  return initialized(a, &Repeat::initWithDuration,
                     action->getDuration() * static_cast<float>(times));
}

Repeat* Repeat::clone() const {
  FiniteTimeAction* inner = _inner->clone();
  Repeat* r = create(inner, _times);
  r->setTag(_tag);
  return r;
}

Repeat* Repeat::reverse() const {
  FiniteTimeAction* inner = _inner->reverse();
  return inner ? create(inner, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _count = 0;
  _innerStarted = false;
  if (_times > 0) {
    _inner->startWithTarget(target);
    _innerStarted = true;
  }
}

void Repeat::stop() {
  if (_innerStarted) _inner->stop();
  _innerStarted = false;
  ActionInterval::stop();
}

bool Repeat::isDone() const { return _done; }

void Repeat::stepBy(double dt) {
  if (_done || !_target) return;
  _elapsed += dt;
  Node* target = _target;
  double left = dt;
  while (_count < _times) {
    if (!_innerStarted) {
      _inner->startWithTarget(target);
      _innerStarted = true;
    }
    // With an inner length of 0.2 and three times, a step of 0.5 completes two rounds and gives
    // the third 0.1. A zero-length inner action still ends the loop, because _count rises each
    // round.
    _inner->stepBy(left);
    if (!_target) return;
    if (!_inner->isDone()) return;
    left = _inner->getRemainder();
    _inner->stop();
    _innerStarted = false;
    ++_count;
  }
  _done = true;
  _remainder = left;
}

void Repeat::update(float t) { _stepToProgress(t); }

RepeatForever* RepeatForever::create(ActionInterval* action) {
  assert(action && "RepeatForever: null action");
  auto* a = new RepeatForever();
  a->_inner = action;
  return autoreleased(a);
}

RepeatForever* RepeatForever::clone() const {
  ActionInterval* inner = _inner->clone();
  RepeatForever* r = create(inner);
  r->setTag(_tag);
  return r;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  _inner->startWithTarget(target);
}

void RepeatForever::stop() {
  // The inner action has no target when a step ended between two rounds, and is then not stopped
  // twice.
  if (_inner->getTarget()) _inner->stop();
  Action::stop();
}

void RepeatForever::stepBy(double dt) {
  if (!_target) return;
  Node* target = _target;
  double left = dt;
  // A zero-length inner action would loop for ever within one step.
  const int maxRounds = _inner->getDuration() > 0.0f ? 100000 : 1;
  // For an inner length of 0.25, a step of 0.6 completes two rounds and starts a third with 0.1.
  // If the rounds run out, the time still left is dropped and the next frame starts a new round.
  for (int round = 0; round < maxRounds; ++round) {
    // The inner target doubles as the started flag: stop() clears it, and the next round begins
    // here.
    if (!_inner->getTarget()) _inner->startWithTarget(target);
    _inner->stepBy(left);
    if (!_target) return;
    if (!_inner->isDone()) return;
    left = _inner->getRemainder();
    _inner->stop();
  }
}

}  // namespace qe
