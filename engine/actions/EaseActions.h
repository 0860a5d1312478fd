// Easing: wraps an interval action and reshapes its progress. Depends on
// Action.h. Every easing maps 0 to 0 and 1 to 1. create() returns an
// autoreleased action that retains the inner one.
#pragma once

#include "engine/actions/Action.h"  // Required for: ActionInterval
#include "engine/base/Ref.h"        // Required for: RefPtr

namespace qe {

class ActionEase : public ActionInterval {
 public:
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return _inner.get(); }
  // The easing curve itself.
  virtual float ease(float t) const = 0;

 protected:
  bool initWithAction(ActionInterval* action);
  RefPtr<ActionInterval> _inner;
};

class EaseSineIn : public ActionEase {
 public:
  static EaseSineIn* create(ActionInterval* action);
  EaseSineIn* clone() const override;
  ActionInterval* reverse() const override;
  float ease(float t) const override;
};

class EaseSineOut : public ActionEase {
 public:
  static EaseSineOut* create(ActionInterval* action);
  EaseSineOut* clone() const override;
  ActionInterval* reverse() const override;
  float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
 public:
  static EaseSineInOut* create(ActionInterval* action);
  EaseSineInOut* clone() const override;
  ActionInterval* reverse() const override;
  float ease(float t) const override;
};

class EaseBounceOut : public ActionEase {
 public:
  static EaseBounceOut* create(ActionInterval* action);
  EaseBounceOut* clone() const override;
  float ease(float t) const override;
};

}  // namespace qe
