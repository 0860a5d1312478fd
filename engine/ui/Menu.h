// Menu and MenuItemSprite: a node of tappable items. An item is selected
// while a touch that began on it stays on it, and fires its callback when the
// touch is released on it. Items are the menu's children; their images are
// the items' children, so opacity set on the menu cascades to the items and
// from the items to their images.
// Depends on: scene/Node, input/EventDispatcher (one swallowing touch
// listener per menu, scene-graph priority).
//
// Geometry: a menu is a plain node at (0, 0) by default with no size; items
// are placed in the menu's space. An item's tappable area is its content
// rectangle (the normal image's size), tested in the item's own space, so
// rotation, scale and flips of the item and of its parents are respected.
#pragma once

#include <functional>
#include <initializer_list>

#include "engine/base/Ref.h"             // Required for: Ref, Vector, RefPtr
#include "engine/input/EventListener.h"  // Required for: EventListenerTouchOneByOne (held), Touch
#include "engine/scene/Node.h"           // Required for: Node

namespace qe {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Ref* sender)>;

  // A disabled item is shown with its disabled image and cannot be selected.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return _enabled; }
  virtual void selected();
  virtual void unselected();
  bool isSelected() const { return _selected; }
  // Calls the callback with this item (only when enabled).
  virtual void activate();
  void setCallback(Callback callback) { _callback = std::move(callback); }

  // True when worldPoint falls on the item's content rectangle.
  bool containsWorldPoint(const Vec2& worldPoint) const;

 protected:
  MenuItem() = default;
  bool initWithCallback(Callback callback);

  bool _enabled = true;
  bool _selected = false;
  Callback _callback;
};

// Images are nodes (usually sprites) owned by the item; the selected and
// disabled images are optional (nullptr: the normal image is shown instead).
class MenuItemSprite : public MenuItem {
 public:
  static MenuItemSprite* create(Node* normalImage, Node* selectedImage, Callback callback);
  static MenuItemSprite* create(Node* normalImage, Node* selectedImage,
                                Node* disabledImage = nullptr, Callback callback = nullptr);

  // Replacing the normal image also resizes the item to it.
  void setNormalImage(Node* image);
  void setSelectedImage(Node* image);
  void setDisabledImage(Node* image);
  Node* getNormalImage() const { return _normal; }
  Node* getSelectedImage() const { return _selectedImage; }
  Node* getDisabledImage() const { return _disabled; }

  void setEnabled(bool enabled) override;
  void selected() override;
  void unselected() override;

 protected:
  MenuItemSprite() = default;
  bool initWithImages(Node* normal, Node* selected, Node* disabled, Callback callback);

 private:
  void _replace(Node*& slot, Node* image, int zOrder);
  void _updateImages();

  Node* _normal = nullptr;
  Node* _selectedImage = nullptr;
  Node* _disabled = nullptr;
};

class Menu : public Node {
 public:
  static Menu* create();
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const Vector<MenuItem*>& items);
  static Menu* createWithItem(MenuItem* item);

  // A disabled menu takes no touches. Default enabled.
  void setEnabled(bool enabled) { _enabled = enabled; }
  bool isEnabled() const { return _enabled; }
  // The item being pressed, or nullptr.
  MenuItem* getSelectedItem() const { return _selectedItem; }

  void onEnter() override;
  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

 protected:
  Menu() = default;
  ~Menu() override;
  bool initWithItems(const std::vector<MenuItem*>& items);

 private:
  bool _onTouchBegan(Touch* touch);
  void _onTouchMoved(Touch* touch);
  void _onTouchEnded(Touch* touch);
  void _onTouchCancelled(Touch* touch);
  // The front-most visible, enabled item under the point, or nullptr.
  MenuItem* _itemAt(const Vec2& worldPoint) const;

  bool _enabled = true;
  MenuItem* _selectedItem = nullptr;
  RefPtr<EventListenerTouchOneByOne> _listener;
};

}  // namespace qe
