#include "engine/ui/Menu.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"

namespace qe {

// ----- MenuItem ---------------------------------------------------------------------

bool MenuItem::initWithCallback(Callback callback) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  _callback = std::move(callback);
  return true;
}

void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }
void MenuItem::selected() { _selected = true; }
void MenuItem::unselected() { _selected = false; }

void MenuItem::activate() {
  if (!_enabled || !_callback) return;
  RefPtr<MenuItem> keep(this);  // the callback may remove the item
  Callback callback = _callback;
  callback(this);
}

namespace {
// Whether worldPoint falls on node's content rectangle.
bool contentContains(const Node* node, const Vec2& worldPoint) {
  const Size& size = node->getContentSize();
  return Rect(0, 0, size.width, size.height).containsPoint(node->convertToNodeSpace(worldPoint));
}
}  // namespace

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
  return contentContains(this, worldPoint);
}

// ----- MenuItemSprite ---------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Callback callback) {
  return create(normalImage, selectedImage, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normalImage, Node* selectedImage, Node* disabledImage,
                                       Callback callback) {
  return initialized(new MenuItemSprite(), &MenuItemSprite::initWithImages, normalImage,
                     selectedImage, disabledImage, std::move(callback));
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    Callback callback) {
  if (!initWithCallback(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

void MenuItemSprite::_replace(Node*& slot, Node* image, int zOrder) {
  if (slot == image) return;
  if (slot) removeChild(slot, true);
  slot = image;
  if (image) {
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
    addChild(image, zOrder);
  }
}

void MenuItemSprite::setNormalImage(Node* image) {
  _replace(_normal, image, 0);
  if (_normal) setContentSize(_normal->getContentSize());
  _updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
  _replace(_selectedImage, image, 0);
  _updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
  _replace(_disabled, image, 0);
  _updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  _updateImages();
}

void MenuItemSprite::selected() {
  MenuItem::selected();
  _updateImages();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  _updateImages();
}

void MenuItemSprite::_updateImages() {
  Node* shown = _normal;
  if (!_enabled) {
    if (_disabled) shown = _disabled;
  } else if (_selected && _selectedImage) {
    shown = _selectedImage;
  }
  for (Node* image : {_normal, _selectedImage, _disabled}) {
    if (image) image->setVisible(image == shown);
  }
}

// ----- Menu ---------------------------------------------------------------------------

Menu* Menu::create() { return create({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  return initialized(new Menu(), &Menu::initWithItems, std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
  return initialized(new Menu(), &Menu::initWithItems, items.data());
}

Menu* Menu::createWithItem(MenuItem* item) { return create({item}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
  if (!Node::init()) return false;
  setCascadeOpacityEnabled(true);
  setCascadeColorEnabled(true);
  int z = 0;
  for (MenuItem* item : items) {
    if (item) addChild(item, z++);
  }
  _listener = EventListenerTouchOneByOne::create();
  _listener->setSwallowTouches(true);
  _listener->onTouchBegan = [this](Touch* touch, Event*) { return _onTouchBegan(touch); };
  _listener->coversPoint = [this](const Vec2& p) { return _enabled && _itemAt(p) != nullptr; };
  _listener->onTouchMoved = [this](Touch* touch, Event*) { _onTouchMoved(touch); };
  _listener->onTouchEnded = [this](Touch* touch, Event*) { _onTouchEnded(touch); };
  _listener->onTouchCancelled = [this](Touch* touch, Event*) { _onTouchCancelled(touch); };
  return true;
}

Menu::~Menu() {
  if (_listener) EventDispatcher::getInstance()->removeEventListener(_listener.get());
}

void Menu::onEnter() {
  Node::onEnter();
  if (_listener && !_listener->isRegistered()) {
    EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(_listener.get(), this);
  }
}

void Menu::onExit() {
  if (_listener) EventDispatcher::getInstance()->removeEventListener(_listener.get());
  if (_selectedItem) {
    _selectedItem->unselected();
    _selectedItem = nullptr;
  }
  Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
  if (child == _selectedItem) _selectedItem = nullptr;
  Node::removeChild(child, cleanup);
}

MenuItem* Menu::_itemAt(const Vec2& worldPoint) const {
  const auto& children = getChildren();
  for (auto it = children.end(); it != children.begin();) {
    --it;
    // The geometry first: most touches miss every item, and then no child's type is looked up.
    if (!(*it)->isVisible() || !contentContains(*it, worldPoint)) continue;
    auto* item = dynamic_cast<MenuItem*>(*it);
    if (item && item->isEnabled()) return item;
  }
  return nullptr;
}

bool Menu::_onTouchBegan(Touch* touch) {
  if (!_enabled || _selectedItem) return false;
  _selectedItem = _itemAt(touch->getLocation());
  if (!_selectedItem) return false;
  _selectedItem->selected();
  return true;
}

void Menu::_onTouchMoved(Touch* touch) {
  MenuItem* item = _enabled ? _itemAt(touch->getLocation()) : nullptr;
  if (item == _selectedItem) return;
  if (_selectedItem) _selectedItem->unselected();
  _selectedItem = item;
  if (_selectedItem) _selectedItem->selected();
}

void Menu::_onTouchEnded(Touch* touch) {
  _onTouchMoved(touch);  // the release point decides
  RefPtr<MenuItem> item(_selectedItem);
  _selectedItem = nullptr;
  if (!item) return;
  item->unselected();
  RefPtr<Menu> keep(this);
  item->activate();
}

void Menu::_onTouchCancelled(Touch*) {
  if (_selectedItem) _selectedItem->unselected();
  _selectedItem = nullptr;
}

}  // namespace qe
