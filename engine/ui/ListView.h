// ListView: a vertical scrolling list. Items (widgets or plain nodes) are
// stacked from the top of an inner container in the order they were added,
// each with the margins and gravity of its LinearLayoutParameter (items
// without one: no margins, the list's gravity); the inner container is as
// tall as the items need and never shorter than the list. Dragging anywhere
// on the list, including on its buttons, scrolls it: once a drag passes a
// few units the item being pressed reports CANCELED instead of ENDED. A turn
// of the mouse wheel with the pointer on the list scrolls it a fixed step per
// notch, always within the content (a wheel has no release to spring back
// from, so it never bounces), and reaches nothing behind the list.
// Depends on: ui/Layout, ui/LayoutParameter, scene/Node (scheduler for
// animated scrolls), input (a mouse listener while the list is running).
//
// Coordinates: the list's content size is the visible window; the inner
// container's y is 0 when scrolled to the bottom and (list height - inner
// height) when scrolled to the top. Default anchor: bottom left. Touch and
// clipping (drawing and touches, to the list's rectangle) enabled.
#pragma once

#include "engine/base/Ref.h"             // Required for: Vector, RefPtr
#include "engine/input/EventListener.h"  // Required for: EventListenerMouse (held)
#include "engine/ui/Layout.h"            // Required for: Layout
#include "engine/ui/LayoutParameter.h"   // Required for: LinearLayoutParameter

namespace qe::ui {

class ListView : public Layout {
 public:
  enum class Direction { VERTICAL };
  // Where items without their own gravity sit across the list.
  enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL };

  static ListView* create();
  bool init() override;

  void setDirection(Direction direction) { _direction = direction; }
  Direction getDirection() const { return _direction; }
  void setGravity(Gravity gravity);
  // Extra space between consecutive items. Default 0.
  void setItemsMargin(float margin);
  float getItemsMargin() const { return _itemsMargin; }
  // With bounce a drag may pull past either end and springs back on release. Default on.
  void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
  bool isBounceEnabled() const { return _bounceEnabled; }

  // Items go into the inner container.
  void pushBackCustomItem(Widget* item) { addChild(item); }
  // Every addChild form ends here (Node routes them through this one).
  using Layout::addChild;
  void addChild(Node* child, int localZOrder) override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildrenWithCleanup(bool cleanup) override;
  void removeAllItems() { removeAllChildren(); }
  const Vector<Node*>& getItems() const;
  Node* getItem(std::size_t index) const;

  Layout* getInnerContainer() const { return _inner; }
  Size getInnerContainerSize();
  void setContentSize(const Size& size) override;

  // The items are laid out again whenever items, sizes or margins of the list
  // change; after changing an item's own size or parameter, request it (done
  // before the next draw, touch or scroll) or call doLayout.
  void requestDoLayout();
  void doLayout();
  void jumpToTop();
  void jumpToBottom();
  // Scrolls to the top over `time` seconds; attenuated eases out. time <= 0 jumps.
  void scrollToTop(float time, bool attenuated);
  void scrollToBottom(float time, bool attenuated);
  bool isScrolling() const { return _scrollTime > 0.0f; }
  // The inner container's y (see the top of this file).
  float getInnerContainerPositionY();

  // Design units (in the list's own space) one wheel notch scrolls.
  static constexpr float kWheelStep = 40.0f;

  void visit(RenderContext& context, const AffineTransform& parentToWorld) override;
  void onEnter() override;
  void onExit() override;

 protected:
  ListView() = default;
  ~ListView() override;
  bool _onTouchBegan(Touch* touch) override;
  void _onTouchMoved(Touch* touch) override;
  void _onTouchEnded(Touch* touch) override;
  void _onTouchCancelled(Touch* touch) override;
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

 private:
  void _dragBegan(Touch* touch);
  void _dragMoved(Touch* touch, Widget* pressedChild);
  void _dragEnded();
  void _onMouseScroll(EventMouse* event);
  void _stopScrolling();
  void _scrollTo(float y, float time, bool attenuated);
  void _stepScroll(float dt);
  void _setInnerY(float y);
  float _minY();  // the inner y at the top
  float _clamp(float y);

  Layout* _inner = nullptr;
  Direction _direction = Direction::VERTICAL;
  Gravity _gravity = Gravity::LEFT;
  float _itemsMargin = 0.0f;
  bool _bounceEnabled = true;
  bool _layoutDirty = true;
  bool _laidOut = false;
  float _scrolledFromTop = 0.0f;  // kept across re-layouts
  bool _dragging = false;
  bool _touchDown = false;
  Vec2 _dragLast;
  float _scrollFrom = 0.0f, _scrollTarget = 0.0f, _scrollTime = 0.0f, _scrollElapsed = 0.0f;
  bool _scrollAttenuated = false;
  RefPtr<EventListenerMouse> _wheelListener;
};

}  // namespace qe::ui
