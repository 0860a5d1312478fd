// Widget: the base of the UI widgets (button, layout, list view). A widget
// with touch enabled takes a touch that begins on its content rectangle
// (tested in its own space: rotation, scale and flips count), swallows it,
// is highlighted while the touch stays on it, and reports the touch to its
// callback: BEGAN, MOVED, then ENDED when released on it or CANCELED when
// released elsewhere or cancelled. A disabled widget takes no touch, and a
// widget disabled during a touch reports nothing more of it.
// Depends on: scene/Node, input (EventDispatcher, one listener per widget,
// scene-graph priority), ui/LayoutParameter.
//
// Bright (default) or dimmed is a look only: a dimmed widget still takes
// touches. Default anchor: the middle.
#pragma once

#include <functional>

#include "engine/base/Ref.h"             // Required for: RefPtr
#include "engine/input/EventListener.h"  // Required for: EventListenerTouchOneByOne (held), Touch
#include "engine/scene/Node.h"           // Required for: Node
#include "engine/ui/LayoutParameter.h"   // Required for: LayoutParameter

namespace qe::ui {

class Widget : public Node {
 public:
  enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
  // Where image names are looked up: image files, or frames of the sprite-frame cache.
  enum class TextureResType { LOCAL = 0, PLIST = 1 };
  using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

  static Widget* create();
  bool init() override;

  // Off by default for plain widgets and layouts, on for buttons and lists.
  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return _touchEnabled; }
  // On by default: a touch this widget takes reaches nothing behind it.
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return _swallowTouches; }
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  virtual void setBright(bool bright);
  bool isBright() const { return _bright; }
  virtual void setHighlighted(bool highlighted);
  bool isHighlighted() const { return _highlighted; }

  // One callback; a new one replaces the old.
  void addTouchEventListener(ccWidgetTouchCallback callback) {
    _touchCallback = std::move(callback);
  }

  // True when worldPoint falls on the content rectangle.
  virtual bool hitTest(const Vec2& worldPoint) const;

  void setLayoutParameter(LayoutParameter* parameter);
  LayoutParameter* getLayoutParameter() const { return _layoutParameter.get(); }

  Vec2 getTouchBeganPosition() const { return _touchBeganPosition; }
  Vec2 getTouchMovePosition() const { return _touchMovePosition; }
  Vec2 getTouchEndPosition() const { return _touchEndPosition; }

  void onEnter() override;
  void onExit() override;

  // A scrolling ancestor took over the touch in progress: the widget drops its
  // highlight and reports CANCELED when the touch ends.
  void _cancelTouchByParent();

 protected:
  Widget() = default;
  ~Widget() override;

  // The touch phases as this widget handles them; overrides call the base.
  virtual bool _onTouchBegan(Touch* touch);
  virtual void _onTouchMoved(Touch* touch);
  virtual void _onTouchEnded(Touch* touch);
  virtual void _onTouchCancelled(Touch* touch);
  // Called on every ancestor widget for each phase of a touch a descendant took.
  virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {}
  // The look changed (enabled, bright or highlighted).
  virtual void _onStateChanged() {}

  void _emit(TouchEventType type);
  void _propagate(TouchEventType type, Touch* touch);

  bool _touchEnabled = false;
  bool _swallowTouches = true;
  bool _enabled = true;
  bool _bright = true;
  bool _highlighted = false;
  bool _cancelledByParent = false;
  ccWidgetTouchCallback _touchCallback;
  RefPtr<LayoutParameter> _layoutParameter;
  RefPtr<EventListenerTouchOneByOne> _touchListener;
  Vec2 _touchBeganPosition, _touchMovePosition, _touchEndPosition;
};

}  // namespace qe::ui
