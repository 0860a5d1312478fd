// Animation and Animate: sprite-frame animation. An Animation is a list of
// frames shown for delayPerUnit seconds each, played `loops` times; Animate
// is the action that shows them on a Sprite (other targets: no effect).
// Depends on: actions (ActionInterval), scene (Sprite, SpriteFrame, SpriteFrameCache).
#pragma once

#include <string>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrame.h"

namespace qe {

class Sprite;

class Animation : public Ref {
 public:
  static Animation* create();
  // delayPerUnit in seconds per frame; loops >= 1.
  static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames,
                                           float delayPerUnit = 0.0f, unsigned loops = 1);

  void addSpriteFrame(SpriteFrame* frame);
  // A frame of the SpriteFrameCache; a missing name is logged once and skipped.
  void addSpriteFrameWithName(const std::string& frameName);
  // The whole image file as one frame; a missing file is logged once and skipped.
  void addSpriteFrameWithFile(const std::string& imageFile);

  const Vector<SpriteFrame*>& getFrames() const { return _frames; }
  void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
  float getDelayPerUnit() const { return _delayPerUnit; }
  void setLoops(unsigned loops) { _loops = loops < 1 ? 1 : loops; }
  unsigned getLoops() const { return _loops; }
  // When set, the sprite gets back the frame it showed before, once the action ends.
  void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
  bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
  // Seconds for all loops.
  float getDuration() const { return _delayPerUnit * static_cast<float>(_frames.size() * _loops); }

  Animation* clone() const;

 protected:
  Animation() = default;
  ~Animation() override = default;

 private:
  Vector<SpriteFrame*> _frames;
  float _delayPerUnit = 0.0f;
  unsigned _loops = 1;
  bool _restoreOriginalFrame = false;
};

class Animate : public ActionInterval {
 public:
  // nullptr gives an action of no duration that does nothing.
  static Animate* create(Animation* animation);
  Animate* clone() const override;
  // The frames in reverse order.
  Animate* reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

  Animation* getAnimation() const { return _animation.get(); }
  // Index of the frame shown last, -1 before the first.
  int getCurrentFrameIndex() const { return _currentIndex; }

 protected:
  Animate() = default;
  ~Animate() override = default;

 private:
  RefPtr<Animation> _animation;
  RefPtr<SpriteFrame> _originalFrame;
  int _currentIndex = -1;
};

}  // namespace qe
