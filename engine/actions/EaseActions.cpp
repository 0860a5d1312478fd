/*
 * Wraps an interval action so that its progress follows a curve. The wrapper takes the inner
 * action's duration, and its update passes the time fraction through ease() and hands the result
 * to the inner action's update. Start and stop are forwarded, so both share one target. Sine-in
 * and sine-out swap when reversed, while the in-out curve reverses to itself.
 */
#include "engine/actions/EaseActions.h"

#include <cassert>
#include <cmath>  // Required for: std::sin, std::cos

namespace qe {

namespace {
constexpr float kPi = 3.14159265358979323846f;

}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
  assert(action && "Ease: null inner action");
  _inner = action;
  return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _inner->startWithTarget(target);
}

void ActionEase::stop() {
  // An inner action that has already lost its target is left alone.
  if (_inner->getTarget()) _inner->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // The curves' end points are exact whatever the rounding inside them.
  float eased = t <= 0.0f ? 0.0f : t >= 1.0f ? 1.0f : ease(t);
  _inner->update(eased);
}

#define QE_DEFINE_EASE_CREATE(Class)                                     \
  /* Class is a class name: it cannot be parenthesised. */               \
  Class* Class::create(ActionInterval* action) {                         \
    return initialized(new Class(), &Class::initWithAction, action);     \
  }                                                                      \
  Class* Class::clone() const { /* NOLINT(bugprone-macro-parentheses) */ \
    return create(_inner->clone());                                      \
  }

QE_DEFINE_EASE_CREATE(EaseSineIn)
QE_DEFINE_EASE_CREATE(EaseSineOut)
QE_DEFINE_EASE_CREATE(EaseSineInOut)
QE_DEFINE_EASE_CREATE(EaseBounceOut)
#undef QE_DEFINE_EASE_CREATE

float EaseSineIn::ease(float t) const { return 1.0f - std::cos(t * kPi / 2.0f); }
float EaseSineOut::ease(float t) const { return std::sin(t * kPi / 2.0f); }
float EaseSineInOut::ease(float t) const { return -0.5f * (std::cos(kPi * t) - 1.0f); }

ActionInterval* EaseSineIn::reverse() const {
  ActionInterval* r = _inner->reverse();
  // An inner action without a reverse, such as a MoveTo, makes this one null too.
  return r ? EaseSineOut::create(r) : nullptr;
}

ActionInterval* EaseSineOut::reverse() const {
  ActionInterval* r = _inner->reverse();
  return r ? EaseSineIn::create(r) : nullptr;
}

ActionInterval* EaseSineInOut::reverse() const {
  ActionInterval* r = _inner->reverse();
  return r ? EaseSineInOut::create(r) : nullptr;
}

float EaseBounceOut::ease(float t) const {
  // As n is d squared, the first arc reaches exactly 1 at t = 1/d. The second bottoms at 0.75 at t
  // = 1.5/d, about 0.545, and is back at 1 another 0.5/d later, where the third takes over.
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace qe
