// Instant actions: callbacks (with or without the node), remove-self, show,
// hide and place. Depends on Action.h and Node. create() returns an
// autoreleased action.
#pragma once

#include <functional>

#include "engine/actions/Action.h"  // Required for: ActionInstant
#include "engine/base/Types.h"      // Required for: Vec2

namespace qe {

class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> callback);
  CallFunc* clone() const override;
  void update(float t) override;

 private:
  std::function<void()> _callback;
};

// The callback receives the node running the action.
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> callback);
  CallFuncN* clone() const override;
  void update(float t) override;

 private:
  std::function<void(Node*)> _callback;
};

// Removes the node from its parent, with clean-up (its actions stop).
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create();
  RemoveSelf* clone() const override;
  void update(float t) override;
};

class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;
};

class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  ActionInstant* reverse() const override;
  void update(float t) override;
};

class Place : public ActionInstant {
 public:
  static Place* create(const Vec2& position);
  Place* clone() const override;
  void update(float t) override;

 private:
  Vec2 _position;
};

}  // namespace qe
