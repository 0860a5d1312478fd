// ShopNode: the shop screen, a full-screen panel that slides down over the
// title screen. A title bar with the back button and the coin balance; a
// preview (the equipped background and foreground themes and the fish in
// the equipped skin, fin, hat and glasses); three page buttons
// (accessories, skins, bgs) with a highlight under the selected one; and a
// scrolling list of ShopItemView cards for the page shown. Equipping and
// unequipping go through the shop so that the other item of the same kind
// on the page is unequipped and the preview follows.
// Depends on: engine scene graph (Sprite, SpriteBatchNode, Label, Menu,
// ClippingRectangleNode), UI widgets (ListView), actions, audio,
// NotificationCenter ("bannerLoad"); game data (ShopData pages, SaveHelper
// prop strings and coins); GameLayer (state, fish, environment, title menu,
// in-play display); VelmoFWHelper (app buttons); ShopItemView.
//
// Lifetime: made once by shopNodeWithNode during the scene's set-up, a child
// of the scene's layer at z-order 14 for the layer's life; parked at
// (window width, window height) and hidden while not presented. The cards are rebuilt
// on every present and page change; the preview is built once and only
// changes frames. Observes "bannerLoad" until destroyed. Engine thread only.
#pragma once

#include "engine/base/Ref.h"    // Required for: qe::Vector (pageButtons, itemViews)
#include "engine/base/Types.h"  // Required for: qe::Size
#include "engine/scene/Node.h"  // Required for: qe::Node (base class)

namespace qe {
class Sprite;
class SpriteBatchNode;
class Label;
class MenuItemSprite;
class ClippingRectangleNode;
namespace ui {
class ListView;
}
}  // namespace qe
class GameLayer;
class ShopItemView;

class ShopNode : public qe::Node {
 public:
  static constexpr int kZOrder = 14;
  static constexpr float kSlideSeconds = 0.5f;
  // Pages of the catalogue.
  static constexpr int kPageAccessories = 0;
  static constexpr int kPageSkins = 1;
  static constexpr int kPageBgs = 2;

  // Makes the shop over scene (added to it at z-order 14, parked); autoreleased.
  static ShopNode* shopNodeWithNode(GameLayer* scene);
  // Builds everything, adds the shop to scene and parks it; true.
  bool initWithNode(GameLayer* scene);

  // Slides the shop in on the accessories page. The caller has set the
  // scene's _gameState to 3 and hidden the app buttons.
  void present();
  // Refreshes the fish and the environment from the prop strings and slides
  // the shop out; dismissed follows.
  void dismiss();
  // Parks the shop and gives control back to the title screen.
  void dismissed(qe::Node* node);
  void didTapBackButton();
  void didTapNothing();
  // sender: one of the page buttons (its tag is the page).
  void didTapShopsButton(qe::Ref* sender);
  // Click at gain 0.15; rebuilds the list only when page differs from currentPage.
  void changeShopPage(int page);

  void createTopBar();
  void createShopsBar();
  void createCurrentShop();
  void createPreview();
  void createBorder();

  // Unequips the equipped item of the card's kind on this page, equips the
  // card's item, refreshes the preview.
  void equipItem(ShopItemView* card);
  void unequipItem(ShopItemView* card);
  // Gives the nine preview sprites the frames of the saved prop strings.
  void updatePreviewFish();

  // Sets coinsLabel and the in-play display's coin label to "%d" of coins.
  void updateCoinsLabel(int coins);
  void updateCoins();
  // object: a boxed float, the banner height in frame pixels.
  void bannerLoadCallback(qe::Ref* object);
  // height: banner height in frame pixels; 0 for no banner. A height equal
  // to the last one applied is ignored.
  void adjustSafeArea(float height);
  // Sizes and places the list and its clip above a bottom offset (0 without a banner).
  void _layOutList(float bottom);

  // ----- fields, in declaration order ---------------------------------------------
  bool isPresented = false;
  GameLayer* gameLayer = nullptr;  // owner; not retained
  qe::ui::ListView* shopList = nullptr;
  qe::Sprite* base = nullptr;
  qe::Sprite* borderTop = nullptr;
  qe::Sprite* borderLeft = nullptr;
  qe::Sprite* borderRight = nullptr;
  qe::Sprite* borderBottom = nullptr;
  qe::Sprite* pageHighlight = nullptr;
  qe::Node* topBar = nullptr;
  qe::Sprite* titleBar = nullptr;
  qe::MenuItemSprite* backButton = nullptr;
  qe::Label* coinsLabel = nullptr;
  qe::Node* shopsBar = nullptr;
  qe::MenuItemSprite* accessoriesButton = nullptr;
  qe::MenuItemSprite* skinsButton = nullptr;
  qe::MenuItemSprite* bgsButton = nullptr;
  int currentPage = kPageAccessories;
  qe::Vector<qe::MenuItemSprite*> pageButtons;
  qe::Vector<ShopItemView*> itemViews;  // the cards of the current page, in page order
  qe::Sprite* previewBase = nullptr;
  qe::Sprite* previewBg = nullptr;
  qe::Sprite* previewFishes = nullptr;
  qe::Sprite* previewCity = nullptr;
  qe::Sprite* previewColumn = nullptr;
  qe::Sprite* previewSand = nullptr;
  qe::SpriteBatchNode* previewBgBatch = nullptr;
  qe::SpriteBatchNode* previewFgBatch = nullptr;
  qe::SpriteBatchNode* previewFishBatch = nullptr;
  qe::Sprite* previewSkin = nullptr;
  qe::Sprite* previewFin = nullptr;
  qe::Sprite* previewHat = nullptr;
  qe::Sprite* previewGlasses = nullptr;
  qe::Size winSize;
  qe::Size winSizeInPixels;
  qe::Size visibleSize;
  float bannerHeight = -100.0f;
  int rowUnit = 125;  // one card row is 0.4 of it: 50 points
  qe::Size frameSize;
  float frameScale = 1.0f;
  qe::ClippingRectangleNode* listClip = nullptr;
  qe::ClippingRectangleNode* previewClip = nullptr;

 protected:
  ShopNode() = default;
  ~ShopNode() override;

 private:
  // One card row of the list in points.
  float _rowHeight() const { return static_cast<float>(rowUnit) * 0.4f; }
};
