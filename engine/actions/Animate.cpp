/*
 * Shows an Animation's frames on a Sprite by turning the progress of an interval action into a
 * frame index. Animate takes its duration from the animation on creation, startWithTarget saves
 * the current frame if it is to be restored, update() swaps frames when the index changes, and
 * stop() puts the saved one back.
 */
#include "engine/actions/Animate.h"

#include <cmath>  // Required for: std::floor

#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

namespace qe {

Animation* Animation::create() {
  auto* animation = new Animation();
  animation->autorelease();
  return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  Animation* animation = create();
  animation->_frames = frames;
  animation->_delayPerUnit = delayPerUnit;
  // Goes through setLoops so that 0 becomes 1.
  animation->setLoops(loops);
  return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (frame) _frames.pushBack(frame);
}

void Animation::addSpriteFrameWithName(const std::string& frameName) {
  addSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
}

void Animation::addSpriteFrameWithFile(const std::string& imageFile) {
  Texture* texture = TextureCache::getInstance()->addImage(imageFile);
  if (!texture) return;
  addSpriteFrame(SpriteFrame::createWithTexture(
      texture, Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                    static_cast<float>(texture->getPixelsHigh()))));
}

Animation* Animation::clone() const {
  Animation* copy = createWithSpriteFrames(_frames, _delayPerUnit, _loops);
  copy->_restoreOriginalFrame = _restoreOriginalFrame;
  return copy;
}

Animate* Animate::create(Animation* animation) {
  return initialized(new Animate(), [&](Animate* action) {
    action->_animation = animation;
    // The duration is read once: 4 frames of 0.1 s in 2 loops give 0.8 s, and later changes to the
    // animation don't alter it.
    return action->initWithDuration(animation ? animation->getDuration() : 0.0f);
  });
}

Animate* Animate::clone() const { return create(_animation ? _animation->clone() : nullptr); }

Animate* Animate::reverse() const {
  if (!_animation) return create(nullptr);
  Vector<SpriteFrame*> reversed;
  const auto& frames = _animation->getFrames();
  for (std::size_t i = frames.size(); i-- > 0;) reversed.pushBack(frames[i]);
  Animation* animation = Animation::createWithSpriteFrames(reversed, _animation->getDelayPerUnit(),
                                                           _animation->getLoops());
  animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
  return create(animation);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No frame has index -1, so the first update() sets a frame even when it is frame 0.
  _currentIndex = -1;
  auto* sprite = dynamic_cast<Sprite*>(target);
  _originalFrame = (sprite && _animation && _animation->getRestoreOriginalFrame())
                       ? sprite->getSpriteFrame()
                       : nullptr;
}

void Animate::stop() {
  // Must precede the base stop(), which clears _target. An action removed before its end restores
  // the frame too.
  if (auto* sprite = dynamic_cast<Sprite*>(_target); sprite && _originalFrame)
    sprite->setSpriteFrame(_originalFrame.get());
  _originalFrame = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(_target);
  if (!sprite || !_animation || _animation->getFrames().empty()) return;
  const auto& frames = _animation->getFrames();
  const int count = static_cast<int>(frames.size());
  // At t = 1 the formula below would wrap round to frame 0, so the end uses the last frame
  // directly.
  int index = count - 1;
  if (t < 1.0f) {
    // Frame k of loop l is shown from (l * count + k) / (loops * count) of the way.
    double units = static_cast<double>(t) * _animation->getLoops() * count;
    // With 4 frames and 2 loops, t = 0.65 gives 5.2 units and 5 % 4 = 1, the second frame of the
    // second loop.
    index = static_cast<int>(std::floor(units)) % count;
    if (index < 0) index = 0;
  }
  if (index != _currentIndex) {
    sprite->setSpriteFrame(frames[static_cast<std::size_t>(index)]);
    _currentIndex = index;
  }
}

}  // namespace qe
