/*
 * Stacks items in an inner container and scrolls by moving that container vertically. Changes mark
 * the layout dirty, and doLayout does its work only then, so scrolling and drawing code calls it
 * first to get current sizes. Drags, wheel turns, jumps and animated scrolls all set the position
 * through _setInnerY, which also records the distance from the top that the next layout restores.
 * Touches on the list itself and those passed on by its items share the same three drag steps.
 */
#include "engine/ui/ListView.h"

#include <algorithm>  // Required for: std::max, std::min
#include <cmath>      // Required for: std::fabs

#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

namespace qe::ui {

namespace {
constexpr float kDragThreshold = 6.0f;  // design units a press may wander before it becomes a drag
constexpr float kBounceBackTime = 0.2f;
const char* const kScrollKey = "qe.listview.scroll";
}  // namespace

ListView* ListView::create() { return initialized(new ListView(), &ListView::init); }

bool ListView::init() {
  if (!Layout::init()) return false;
  _inner = Layout::create();
  _inner->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  // The base version is named because _inner is already set: the override here would add the
  // container to itself.
  Layout::addChild(_inner, 0);
  setTouchEnabled(true);
  setClippingEnabled(true);
  _wheelListener = EventListenerMouse::create();
  _wheelListener->onMouseScroll = [this](EventMouse* event) { _onMouseScroll(event); };
  return true;
}

ListView::~ListView() {
  if (_wheelListener) EventDispatcher::getInstance()->removeEventListener(_wheelListener.get());
}

void ListView::onEnter() {
  Layout::onEnter();
  // The check keeps a listener that is still registered from being added twice.
  if (_wheelListener && !_wheelListener->isRegistered()) {
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(_wheelListener.get(),
                                                                           this);
  }
}

void ListView::onExit() {
  if (_wheelListener) EventDispatcher::getInstance()->removeEventListener(_wheelListener.get());
  Layout::onExit();
}

void ListView::setGravity(Gravity gravity) {
  _gravity = gravity;
  _layoutDirty = true;
  doLayout();
}

void ListView::setItemsMargin(float margin) {
  _itemsMargin = margin;
  _layoutDirty = true;
  doLayout();
}

void ListView::requestDoLayout() { _layoutDirty = true; }

void ListView::addChild(Node* child, int localZOrder) {
  if (!_inner) {  // during construction
    Layout::addChild(child, localZOrder);
    return;
  }
  _inner->addChild(child, localZOrder);
  _layoutDirty = true;
  doLayout();
}

void ListView::removeChild(Node* child, bool cleanup) {
  if (child && child == _inner) return;  // the container stays for the list's life
  if (child && child->getParent() == _inner) {
    _inner->removeChild(child, cleanup);
    _layoutDirty = true;
    doLayout();
    return;
  }
  Layout::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
  if (_inner) _inner->removeAllChildrenWithCleanup(cleanup);
  // With the distance at zero, the layout below puts an emptied list back at its top.
  _scrolledFromTop = 0.0f;
  _layoutDirty = true;
  doLayout();
}

const Vector<Node*>& ListView::getItems() const { return _inner->getChildren(); }

Node* ListView::getItem(std::size_t index) const {
  const auto& items = _inner->getChildren();
  return index < items.size() ? items[index] : nullptr;
}

void ListView::setContentSize(const Size& size) {
  Layout::setContentSize(size);
  _layoutDirty = true;
  // Before init there is no container to lay out; the dirty flag stays set for the first doLayout
  // that follows.
  if (_inner) doLayout();
}

Size ListView::getInnerContainerSize() {
  doLayout();
  return _inner->getContentSize();
}

float ListView::getInnerContainerPositionY() {
  doLayout();
  return _inner->getPositionY();
}

// The lowest y the container may rest at: a 300 high list with 500 of content gives -200, so y
// runs from -200 (top) to 0 (bottom).
float ListView::_minY() { return getContentSize().height - _inner->getContentSize().height; }

float ListView::_clamp(float y) { return std::min(0.0f, std::max(_minY(), y)); }

void ListView::_setInnerY(float y) {
  _inner->setPosition(Vec2(0.0f, y));
  // Kept in step with every move, since doLayout rebuilds y from it: with _minY() at -200, a y of
  // -150 is stored as 50.
  _scrolledFromTop = y - _minY();
}

void ListView::doLayout() {
  if (!_layoutDirty) return;
  _layoutDirty = false;
  const Size view = getContentSize();
  const auto& items = _inner->getChildren();

  auto marginOf = [](Node* item) {
    auto* widget = dynamic_cast<Widget*>(item);
    LayoutParameter* parameter = widget ? widget->getLayoutParameter() : nullptr;
    return parameter ? parameter->getMargin() : Margin();
  };
  auto heightOf = [](Node* item) {
    // The absolute scale keeps the height of a vertically flipped item positive.
    return item->getContentSize().height * std::fabs(item->getScaleY());
  };

  float total = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Margin m = marginOf(items[i]);
    total += m.top + heightOf(items[i]) + m.bottom;
    if (i + 1 < items.size()) total += _itemsMargin;
  }
  // Content shorter than the list gets a container of the list's height, which makes _minY() 0:
  // the items start at the top and there is nothing to scroll.
  const float innerHeight = std::max(view.height, total);
  _inner->setContentSize(Size(view.width, innerHeight));

  float cursor = innerHeight;  // top edge of the next item's margin box
  for (Node* item : items) {
    auto* widget = dynamic_cast<Widget*>(item);
    auto* linear =
        widget ? dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter()) : nullptr;
    Margin m = marginOf(item);
    const float w = item->getContentSize().width * std::fabs(item->getScaleX());
    const float h = heightOf(item);
    const Vec2 anchor = item->getAnchorPoint();

    Gravity gravity = _gravity;
    if (linear) {
      switch (linear->getGravity()) {
        case LinearLayoutParameter::LinearGravity::LEFT: gravity = Gravity::LEFT; break;
        case LinearLayoutParameter::LinearGravity::RIGHT: gravity = Gravity::RIGHT; break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
          gravity = Gravity::CENTER_HORIZONTAL;
          break;
        default: break;
      }
    }
    // A position refers to the item's anchor, so the part of the width left of the anchor is added
    // to the margin.
    float x = m.left + anchor.x * w;
    if (gravity == Gravity::RIGHT) x = view.width - m.right - (1.0f - anchor.x) * w;
    // Centred items are shifted by the difference of their margins: in a 300 wide list, an item
    // with anchor 0.5, left margin 10 and right margin 0 lands at 150 + 10 = 160.
    if (gravity == Gravity::CENTER_HORIZONTAL)
      x = view.width * 0.5f + (anchor.x - 0.5f) * w + m.left - m.right;
    const float top = cursor - m.top;
    // With the cursor at 300, a top margin of 10, height 40 and anchor 0.5, top is 290 and y is
    // 270. A bottom margin of 5 and an items margin of 8 then move the cursor to 237.
    item->setPosition(Vec2(x, top - (1.0f - anchor.y) * h));
    cursor = top - h - m.bottom - _itemsMargin;
  }

  // Keep the distance from the top across re-layouts; the first layout shows the top.
  float y = _laidOut ? _minY() + _scrolledFromTop : _minY();
  _laidOut = true;
  // The clamp matters when content has shrunk: the old distance from the top may now lie past the
  // bottom.
  _setInnerY(_clamp(y));
}

void ListView::jumpToTop() {
  doLayout();
  _stopScrolling();
  _setInnerY(_minY());
}

void ListView::jumpToBottom() {
  doLayout();
  _stopScrolling();
  _setInnerY(0.0f);
}

void ListView::scrollToTop(float time, bool attenuated) {
  doLayout();
  _scrollTo(_minY(), time, attenuated);
}

void ListView::scrollToBottom(float time, bool attenuated) {
  doLayout();
  _scrollTo(0.0f, time, attenuated);
}

void ListView::_scrollTo(float y, float time, bool attenuated) {
  // Jumping here also keeps a zero time out of the division in _stepScroll.
  if (time <= 0.0f) {
    _stopScrolling();
    _setInnerY(y);
    return;
  }
  _scrollFrom = _inner->getPositionY();
  _scrollTarget = y;
  _scrollTime = time;
  _scrollElapsed = 0.0f;
  _scrollAttenuated = attenuated;
  schedule([this](float dt) { _stepScroll(dt); }, kScrollKey);
}

void ListView::_stopScrolling() {
  _scrollTime = 0.0f;
  unschedule(kScrollKey);
}

void ListView::_stepScroll(float dt) {
  // _scrollTime doubles as the running flag, so a step that arrives after _stopScrolling must not
  // move anything.
  if (_scrollTime <= 0.0f) {
    unschedule(kScrollKey);
    return;
  }
  _scrollElapsed += dt;
  // Capped at 1 so that a long frame ends exactly on the target instead of beyond it.
  float t = std::min(1.0f, _scrollElapsed / _scrollTime);
  // The cubic ease covers most of the way early: at half the time it has done 1 - 0.125 = 0.875 of
  // the distance.
  float eased = _scrollAttenuated ? 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t) : t;
  _setInnerY(_scrollFrom + (_scrollTarget - _scrollFrom) * eased);
  if (t >= 1.0f) {
    _scrollTime = 0.0f;
    unschedule(kScrollKey);
  }
}

void ListView::visit(RenderContext& context, const AffineTransform& parentToWorld) {
  doLayout();
  Layout::visit(context, parentToWorld);
}

// ----- dragging ---------------------------------------------------------------------

void ListView::_dragBegan(Touch* touch) {
  doLayout();
  _touchDown = true;
  _dragging = false;
  _dragLast = touch->getLocation();
  _stopScrolling();  // a touch stops an animated scroll where it is
}

void ListView::_dragMoved(Touch* touch, Widget* pressedChild) {
  if (!_touchDown) return;
  Vec2 now = touch->getLocation();
  if (!_dragging) {
    // Both points are compared in the list's own space, so the threshold holds under scaling or
    // rotation. Only vertical travel counts; a sideways press stays a press.
    Vec2 start = convertToNodeSpace(touch->getStartLocation());
    if (std::fabs(convertToNodeSpace(now).y - start.y) < kDragThreshold) return;
    _dragging = true;
    // pressedChild is null when the touch began on the list itself rather than on an item.
    if (pressedChild) pressedChild->_cancelTouchByParent();
    // Going back to the start makes the first step cover the whole travel: a press that wandered 8
    // units scrolls by 8, not just by the latest move.
    _dragLast = touch->getStartLocation();
  }
  float dy = convertToNodeSpace(now).y - convertToNodeSpace(_dragLast).y;
  _dragLast = now;
  float y = _inner->getPositionY() + dy;
  if (_bounceEnabled) {
    // Past an end the content follows the finger at half speed.
    float clamped = _clamp(y);
    // The whole step is halved once it would cross an end: from y = -4, a move of 10 would reach
    // 6, so the container goes to 1.
    if (y != clamped) y = _inner->getPositionY() + dy * 0.5f;
  } else {
    y = _clamp(y);
  }
  _setInnerY(y);
}

void ListView::_dragEnded() {
  _touchDown = false;
  _dragging = false;
  float y = _inner->getPositionY();
  // Only a pull past an end needs the way back; within the range the content stays where it was
  // released.
  if (_clamp(y) != y) _scrollTo(_clamp(y), kBounceBackTime, true);
}

bool ListView::_onTouchBegan(Touch* touch) {
  // A refused touch must not start a drag; _touchDown then stays as it was.
  if (!Layout::_onTouchBegan(touch)) return false;
  _dragBegan(touch);
  return true;
}

void ListView::_onTouchMoved(Touch* touch) {
  Layout::_onTouchMoved(touch);
  _dragMoved(touch, nullptr);
}

void ListView::_onTouchEnded(Touch* touch) {
  Layout::_onTouchEnded(touch);
  _dragEnded();
}

void ListView::_onTouchCancelled(Touch* touch) {
  Layout::_onTouchCancelled(touch);
  _dragEnded();
}

// ----- mouse wheel ------------------------------------------------------------------

void ListView::_onMouseScroll(EventMouse* event) {
  // Like a touch: only an enabled list that takes touches, and only under the pointer.
  if (!isEnabled() || !isTouchEnabled() || !hitTest(event->getLocation())) return;
  event->stopPropagation();
  doLayout();
  // A scroll still running would overwrite the wheel's position on its next step.
  _stopScrolling();
  // Towards the top is towards _minY().
  _setInnerY(_clamp(_inner->getPositionY() - event->getScrollY() * kWheelStep));
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  if (!isEnabled()) return;
  switch (type) {
    case TouchEventType::BEGAN: _dragBegan(touch); break;
    // The sender goes along so that it can be cancelled once its press turns into a drag.
    case TouchEventType::MOVED: _dragMoved(touch, sender); break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED: _dragEnded(); break;
  }
}

}  // namespace qe::ui
