#include "engine/ui/Widget.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace qe::ui {

Widget* Widget::create() { return initialized(new Widget(), &Widget::init); }

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  return true;
}

Widget::~Widget() {
  if (_touchListener) EventDispatcher::getInstance()->removeEventListener(_touchListener.get());
}

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == _touchEnabled) return;
  _touchEnabled = enabled;
  EventDispatcher* dispatcher = EventDispatcher::getInstance();
  if (enabled) {
    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(_swallowTouches);
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) { return _onTouchBegan(touch); };
    _touchListener->coversPoint = [this](const Vec2& p) { return _enabled && hitTest(p); };
    _touchListener->onTouchMoved = [this](Touch* touch, Event*) { _onTouchMoved(touch); };
    _touchListener->onTouchEnded = [this](Touch* touch, Event*) { _onTouchEnded(touch); };
    _touchListener->onTouchCancelled = [this](Touch* touch, Event*) { _onTouchCancelled(touch); };
    if (isRunning()) dispatcher->addEventListenerWithSceneGraphPriority(_touchListener.get(), this);
  } else if (_touchListener) {
    dispatcher->removeEventListener(_touchListener.get());
    _touchListener = nullptr;
    setHighlighted(false);
  }
}

void Widget::setSwallowTouches(bool swallow) {
  _swallowTouches = swallow;
  if (_touchListener) _touchListener->setSwallowTouches(swallow);
}

void Widget::setEnabled(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  if (!enabled) _highlighted = false;
  _onStateChanged();
}

void Widget::setBright(bool bright) {
  if (bright == _bright) return;
  _bright = bright;
  _onStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
  if (highlighted == _highlighted) return;
  _highlighted = highlighted;
  _onStateChanged();
}

bool Widget::hitTest(const Vec2& worldPoint) const {
  const Size& size = getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

void Widget::setLayoutParameter(LayoutParameter* parameter) { _layoutParameter = parameter; }

void Widget::onEnter() {
  Node::onEnter();
  if (_touchListener && !_touchListener->isRegistered()) {
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(_touchListener.get(),
                                                                           this);
  }
}

void Widget::onExit() {
  if (_touchListener) EventDispatcher::getInstance()->removeEventListener(_touchListener.get());
  setHighlighted(false);
  Node::onExit();
}

void Widget::_cancelTouchByParent() {
  _cancelledByParent = true;
  setHighlighted(false);
}

void Widget::_emit(TouchEventType type) {
  if (!_touchCallback) return;
  ccWidgetTouchCallback callback = _touchCallback;  // the callback may replace itself
  callback(this, type);
}

void Widget::_propagate(TouchEventType type, Touch* touch) {
  for (Node* node = getParent(); node; node = node->getParent()) {
    if (auto* widget = dynamic_cast<Widget*>(node)) widget->interceptTouchEvent(type, this, touch);
  }
}

bool Widget::_onTouchBegan(Touch* touch) {
  _cancelledByParent = false;
  if (!_enabled || !_touchEnabled || !hitTest(touch->getLocation())) return false;
  RefPtr<Widget> keep(this);
  _touchBeganPosition = _touchMovePosition = touch->getLocation();
  setHighlighted(true);
  _propagate(TouchEventType::BEGAN, touch);
  _emit(TouchEventType::BEGAN);
  return true;
}

void Widget::_onTouchMoved(Touch* touch) {
  if (!_enabled) return;
  RefPtr<Widget> keep(this);
  _touchMovePosition = touch->getLocation();
  if (!_cancelledByParent) setHighlighted(hitTest(touch->getLocation()));
  _propagate(TouchEventType::MOVED, touch);
  _emit(TouchEventType::MOVED);
}

void Widget::_onTouchEnded(Touch* touch) {
  RefPtr<Widget> keep(this);
  _touchEndPosition = touch->getLocation();
  // Released on the widget (and not taken over by a scrolling parent) counts as a tap.
  bool inside = _highlighted && !_cancelledByParent && hitTest(touch->getLocation());
  setHighlighted(false);
  _propagate(TouchEventType::ENDED, touch);
  if (!_enabled) return;
  _emit(inside ? TouchEventType::ENDED : TouchEventType::CANCELED);
}

void Widget::_onTouchCancelled(Touch* touch) {
  RefPtr<Widget> keep(this);
  _touchEndPosition = touch->getLocation();
  setHighlighted(false);
  _propagate(TouchEventType::CANCELED, touch);
  if (!_enabled) return;
  _emit(TouchEventType::CANCELED);
}

}  // namespace qe::ui
