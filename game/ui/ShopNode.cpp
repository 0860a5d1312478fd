// ShopNode: the shop's set-up (top bar, page buttons, card list, preview,
// frame), its slide in and out, page changes, equipping through the cards,
// the coin labels and the banner safe area.
#include "game/ui/ShopNode.h"

#include <cmath>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"
#include "engine/render/Texture.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Menu.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopItemView.h"
#include "game/world/Fish.h"

namespace {

// Runs the shop screen from its construction to its parking between visits. The screen is built
// once, each part placed from the one above it, and then hidden; present brings it back on the
// first page, and dismiss slides it away and hands control back to the title menu. A page change
// swaps only the cards of the list. Equipping goes from a card to the shop, into the save and from
// there to the preview, which reads the saved strings again. A banner notification lifts the
// bottom of the layout at any time after the build.
constexpr const char* kBannerLoad = "bannerLoad";
constexpr int kBatchCapacity = 29;
constexpr float kScrollSeconds = 0.1f;
constexpr float kPageClickGain = 0.15f;

// A menu item showing the same frame when normal and selected.
qe::MenuItemSprite* frameItem(const std::string& normal, const std::string& selected,
                              qe::MenuItem::Callback callback) {
  return qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName(normal),
                                    qe::Sprite::createWithSpriteFrameName(selected),
                                    std::move(callback));
}

qe::Sprite* frameSprite(const std::string& name) {
  return qe::Sprite::createWithSpriteFrameName(name);
}

// The theme string is put straight before the suffix, so it has to carry its own separator if the
// frame name has one: "a_" and "bg.png" give "a_bg.png".
std::string themeFrame(const std::string& theme, const char* suffix) { return theme + suffix; }
// Skins and fins have numbered frames, of which the preview shows the first: "x" gives
// "prop_x_1.png". Hats and glasses have one frame without a number, "prop_x.png".
std::string animatedProp(const std::string& name) { return "prop_" + name + "_1.png"; }
std::string staticProp(const std::string& name) { return "prop_" + name + ".png"; }

}  // namespace

ShopNode* ShopNode::shopNodeWithNode(GameLayer* scene) {
  return qe::initialized(new ShopNode(), &ShopNode::initWithNode, scene);
}

// The observer's callback holds this, so it must be gone before the shop is.
ShopNode::~ShopNode() { qe::NotificationCenter::getInstance()->removeObserver(this, kBannerLoad); }

bool ShopNode::initWithNode(GameLayer* scene) {
  Node::init();
  qe::Director* director = qe::Director::getInstance();
  winSize = director->getWinSize();
  winSizeInPixels = director->getWinSizeInPixels();
  visibleSize = director->getVisibleSize();
  frameSize = director->getFrameSize();
  // Pixels of the device frame per design point: a frame 640 wide over a design width of 320 gives
  // 2. adjustSafeArea divides the banner's pixel height by it.
  frameScale = frameSize.width / director->getDesignResolutionSize().width;
  isPresented = false;
  currentPage = kPageAccessories;

  qe::NotificationCenter::getInstance()->addObserver(
      this, kBannerLoad, [this](qe::Ref* object) { bannerLoadCallback(object); });
  // Needed before the build steps, since createCurrentShop hands it to each card, and before the
  // call of dismissed below.
  gameLayer = scene;

  base = qe::Sprite::create("shop_base.png", qe::Rect(0, 0, visibleSize.width, visibleSize.height));
  base->setAnchorPoint(qe::Vec2(0.5f, 0.0f));
  base->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  addChild(base);

  // The order of the build steps matters: the preview base hangs below the title bar, the page
  // buttons below the preview base and the list below the page buttons, each reading the position
  // and size of the part before it.
  createTopBar();

  previewBase = frameSprite("shop_preview_base.png");
  previewBase->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  previewBase->setPosition(topBar->getPositionX(),
                           topBar->getPositionY() - titleBar->getContentSize().height);
  addChild(previewBase);

  createShopsBar();
  createCurrentShop();
  createPreview();
  createBorder();

  scene->addChild(this, kZOrder);
  // Starts the shop in the same parked state a closed one has. This also sets the game state to
  // ready, enables the title menu if it exists and shows the app buttons.
  dismissed(this);
  return true;
}

// ----- build steps -------------------------------------------------------------------

void ShopNode::createTopBar() {
  topBar = qe::Node::create();
  // The bar's origin is 8 points in from the top left corner, so its children use negative y to go
  // down.
  topBar->setPosition(8, winSize.height - 8);

  titleBar = frameSprite("shop_title_bar.png");
  titleBar->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  titleBar->setPosition(0, 0);
  topBar->addChild(titleBar);

  backButton = frameItem("shop_button_back.png", "shop_button_back_h.png",
                         [this](qe::Ref*) { didTapBackButton(); });
  backButton->setPosition(24.8f, -24.8f);
  qe::Menu* menu = qe::Menu::createWithItem(backButton);
  menu->setPosition(0, 0);
  topBar->addChild(menu, 1);

  coinsLabel = qe::Label::createWithBMFont("RidozIdavirad18.ivu", "0");
  // Right-aligned, so a growing number of coins extends to the left and keeps its distance from
  // the bar's right end.
  coinsLabel->setAnchorPoint(qe::Vec2(1.0f, 0.5f));
  coinsLabel->setPosition(titleBar->getContentSize().width - 40, -26.8f);
  coinsLabel->setScale(0.5f);
  topBar->addChild(coinsLabel);

  addChild(topBar, 100);
}

void ShopNode::createShopsBar() {
  shopsBar = qe::Node::create();
  shopsBar->setPosition(8, previewBase->getPositionY() - previewBase->getContentSize().height);

  // One handler serves all three buttons; the tag tells it the page, and that number later indexes
  // ShopData's pages.
  auto tapped = [this](qe::Ref* sender) { didTapShopsButton(sender); };
  accessoriesButton =
      frameItem("shop_button_accessories.png", "shop_button_accessories.png", tapped);
  skinsButton = frameItem("shop_button_skins.png", "shop_button_skins.png", tapped);
  bgsButton = frameItem("shop_button_bgs.png", "shop_button_bgs.png", tapped);
  accessoriesButton->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  skinsButton->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  bgsButton->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  // The bar starts at x 8, so positions are 8 less than on screen. With a window width of 320 the
  // middle button stands at 152, which is 160 on screen, and the right button ends at 304, which
  // is 312 on screen.
  accessoriesButton->setPosition(accessoriesButton->getContentSize().width / 2, 0);
  skinsButton->setPosition(winSize.width * 0.5f - 8, 0);
  bgsButton->setPosition(winSize.width - 16 - bgsButton->getContentSize().width / 2, 0);
  accessoriesButton->setTag(kPageAccessories);
  skinsButton->setTag(kPageSkins);
  bgsButton->setTag(kPageBgs);
  pageButtons.clear();
  pageButtons.pushBack(accessoriesButton);
  pageButtons.pushBack(skinsButton);
  pageButtons.pushBack(bgsButton);
  qe::Menu* menu = qe::Menu::create({accessoriesButton, skinsButton, bgsButton});
  menu->setPosition(0, 0);
  shopsBar->addChild(menu, 1000);

  pageHighlight = frameSprite("shop_button_highlight.png");
  pageHighlight->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  pageHighlight->setPosition(accessoriesButton->getPositionX(), 0);
  shopsBar->addChild(pageHighlight, 2000);

  addChild(shopsBar, 1000);
}

void ShopNode::createCurrentShop() {
  // currentPage is used as an index without a range check, so it may only hold one of the page
  // constants.
  const qe::Vector<ShopItem*>& items =
      ShopData::getInstance()->_pages[static_cast<std::size_t>(currentPage)];

  // The list and its clip are made on the first call and kept; later calls replace the cards only,
  // so the layout for the current banner survives a page change. itemViews is emptied along with
  // the list, so equipItem can't reach cards of the page left behind.
  if (shopList) {
    shopList->removeAllItems();
    itemViews.clear();
  } else {
    shopList = qe::ui::ListView::create();
    shopList->setDirection(qe::ui::ListView::Direction::VERTICAL);
    shopList->setBounceEnabled(false);
    // The list doesn't clip itself; listClip around it does. Its region is empty until _layOutList
    // sets it.
    shopList->setClippingEnabled(false);
    listClip = qe::ClippingRectangleNode::create(qe::Rect());
    listClip->addChild(shopList);
    addChild(listClip, 100);
    _layOutList(0);
  }

  for (ShopItem* item : items) {
    ShopItemView* card = ShopItemView::shopItemViewWithShopItem(item);
    // Set before the card can be tapped, because the card's touch handlers assert it.
    card->gameLayer = gameLayer;
    auto* parameter = qe::ui::LinearLayoutParameter::create();
    parameter->setGravity(qe::ui::LinearLayoutParameter::LinearGravity::LEFT);
    parameter->setMargin(qe::ui::Margin(0, 2, 0, 48));
    card->setLayoutParameter(parameter);
    shopList->pushBackCustomItem(card);
    itemViews.pushBack(card);
  }
  // The cards have no size of their own: their margins make each row 50
  // points, so the scrolled content is 50 points per card.
  shopList->scrollToTop(kScrollSeconds, true);
}

void ShopNode::createPreview() {
  const qe::Vec2 p = previewBase->getPosition();
  const float wp = previewBase->getContentSize().width;
  const float hp = previewBase->getContentSize().height;

  // Lies over the preview at z-order 200, above the list at 100, so taps on the preview don't
  // reach cards scrolled up behind it.
  auto* shield = frameItem("trans.png", "trans.png", [this](qe::Ref*) { didTapNothing(); });
  shield->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  shield->setScale(wp * 0.5f, hp * 0.5f);
  shield->setPosition(p);
  qe::Menu* shieldMenu = qe::Menu::createWithItem(shield);
  shieldMenu->setPosition(0, 0);
  addChild(shieldMenu, 200);

  // The point the preview's parts are placed around, rounded to whole points before the offset is
  // added. With a window width of 320, p.y of 400 and a preview height of 120, it is (160 + 2, 340
  // + 12), so (162, 352).
  const qe::Vec2 c(std::round(winSize.width * 0.5f) + 2, std::round(p.y - hp * 0.5f) + 12);

  SaveHelper* save = SaveHelper::getInstance();
  const std::string bg = save->getStringForBg();
  const std::string fg = save->getStringForFg();
  // One batch for each texture: background parts and foreground parts come from different images,
  // so each sprite has to go into the batch of its own image.
  previewBgBatch = qe::SpriteBatchNode::create("backgrounds.png", kBatchCapacity);
  previewFgBatch = qe::SpriteBatchNode::create("foregrounds.png", kBatchCapacity);

  previewBg = frameSprite(themeFrame(bg, "bg.png"));
  previewBg->setAnchorPoint(qe::Vec2::ANCHOR_BOTTOM_LEFT);
  previewBg->setPosition(0, 0);
  previewBg->setScale(winSizeInPixels.width, winSizeInPixels.height);
  previewBgBatch->addChild(previewBg);

  previewFishes = frameSprite(themeFrame(bg, "fishes.png"));
  previewFishes->setPosition(c + qe::Vec2(180, -180));
  previewBgBatch->addChild(previewFishes);

  previewCity = frameSprite(themeFrame(bg, "city.png"));
  previewCity->setPosition(c + qe::Vec2(0, -75));
  previewBgBatch->addChild(previewCity);

  previewColumn = frameSprite(themeFrame(fg, "column_up.png"));
  // Flipped vertically, so the frame for the upper column serves as one rising from below.
  previewColumn->setScaleY(-1.0f);
  previewColumn->setPosition(c + qe::Vec2(-80, -240));
  previewFgBatch->addChild(previewColumn);

  previewSand = frameSprite(themeFrame(fg, "sand.png"));
  previewSand->setPosition(c + qe::Vec2(0, -85));
  previewFgBatch->addChild(previewSand);

  // The background is scaled to the window and other parts reach past the preview, so both batches
  // are cut to the preview's rectangle. For p.y of 400 and a height of 120 it spans y 280 to 400.
  previewClip =
      qe::ClippingRectangleNode::create(qe::Rect(8, p.y - hp, visibleSize.width - 16, hp));
  previewClip->addChild(previewBgBatch);
  previewClip->addChild(previewFgBatch);
  addChild(previewClip);

  previewFishBatch = qe::SpriteBatchNode::create("fish.png", kBatchCapacity);
  addChild(previewFishBatch);
  previewSkin = frameSprite(animatedProp(save->getStringForSkin()));
  previewFin = frameSprite(animatedProp(save->getStringForFin()));
  previewHat = frameSprite(staticProp(save->getStringForHat()));
  previewGlasses = frameSprite(staticProp(save->getStringForGlasses()));
  // The four layers share one position and are stacked in this order, so the glasses end up on
  // top. The batch is added after the clipped scenery, which keeps the fish in front of it.
  for (qe::Sprite* sprite : {previewSkin, previewFin, previewHat, previewGlasses}) {
    sprite->setPosition(c);
    previewFishBatch->addChild(sprite);
  }
}

void ShopNode::createBorder() {
  borderTop = frameSprite("shop_frame_border_top.png");
  borderTop->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  borderTop->setPosition(0, visibleSize.height);
  const float topHeight = borderTop->getContentSize().height;

  borderLeft = qe::Sprite::create("shop_frame_border_left.png");
  borderLeft->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  borderLeft->setPosition(0, visibleSize.height - topHeight);

  borderRight = qe::Sprite::create("shop_frame_border_right.png");
  borderRight->setAnchorPoint(qe::Vec2::ANCHOR_TOP_RIGHT);
  borderRight->setPosition(winSize.width, winSize.height - topHeight);

  borderBottom = frameSprite("shop_frame_border_bottom.png");
  borderBottom->setAnchorPoint(qe::Vec2::ANCHOR_BOTTOM_LEFT);
  borderBottom->setPosition(0, 0);

  const float leftHeight = borderLeft->getContentSize().height;
  // Guards the division. For a visible height of 480, a top border of 40 and a side image of 100
  // the scale is (480 - 80) / 100 = 4. The top height is counted twice, which takes the bottom
  // border to be as high as the top one, and the right side takes over the left side's scale.
  if (leftHeight > 0) {
    borderLeft->setScaleY((visibleSize.height - 2 * topHeight) / leftHeight);
    borderRight->setScaleY(borderLeft->getScaleY());
  }
  addChild(borderTop);
  addChild(borderLeft);
  addChild(borderRight);
  addChild(borderBottom);
}

// ----- present and dismiss -------------------------------------------------------------

void ShopNode::present() {
  isPresented = true;
  setVisible(true);
  setPosition(0, winSize.height);
  qe::AudioEngine::getInstance()->playEffect("F_whoosh.wav", false, 1.0f, 0.0f, 1.0f);
  // Each visit starts on the accessories page with newly made cards, so they show the item states
  // of this moment.
  currentPage = kPageAccessories;
  createCurrentShop();
  // Stops a slide out that may still be running; its final callback would otherwise hide the shop
  // just opened and set the game state back to ready.
  stopAllActions();
  runAction(qe::EaseSineOut::create(qe::MoveTo::create(kSlideSeconds, qe::Vec2(0, 0))));
  updateCoinsLabel(SaveHelper::getInstance()->getNumberOfCoins());
  // The page was set directly, not through didTapShopsButton, so the highlight has to be moved
  // here.
  pageHighlight->setPositionX(accessoriesButton->getPositionX());
  // Takes over the height of the bottom border, which adjustSafeArea raises when there is a
  // banner.
  base->setPositionY(borderBottom->getPositionY());
}

void ShopNode::dismiss() {
  isPresented = false;
  // The fish and the scenery are refreshed before the slide begins, so the new equipment is
  // already in place when the shop uncovers them.
  if (gameLayer->_fish) gameLayer->_fish->updateFishImage();
  gameLayer->updateEnvironment("");
  stopAllActions();
  // The target lies five window heights up, measured in pixels, and the easing is fastest at the
  // start. Where a pixel equals a point, the shop has moved a full window height after about an
  // eighth of the time, since sin(0.128 * pi / 2) is about 0.2.
  runAction(
      qe::Sequence::create(qe::EaseSineOut::create(qe::MoveTo::create(
                               kSlideSeconds, qe::Vec2(0, 5 * winSizeInPixels.height))),
                           qe::CallFuncN::create([this](qe::Node* node) { dismissed(node); })));
}

void ShopNode::dismissed(qe::Node* /*node*/) {
  // Parked out of sight: hidden too, so the frame's walk does not visit it.
  setPosition(winSize.width, winSize.height);
  setVisible(false);
  // Done only at the end of the slide, so the game and the title menu stay blocked while the shop
  // is still moving. The menu and the platform helper may be absent, and both are checked.
  gameLayer->_gameState = GameLayer::kStateReady;
  if (gameLayer->_logo) gameLayer->_logo->setEnabled(true);
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showAppButtons();
}

void ShopNode::didTapBackButton() {
  gameLayer->playClickSound();
  dismiss();
}

void ShopNode::didTapNothing() {}

void ShopNode::didTapShopsButton(qe::Ref* sender) {
  // The page comes from the node's tag, so a sender that isn't a node is ignored.
  auto* button = dynamic_cast<qe::Node*>(sender);
  if (!button) return;
  changeShopPage(button->getTag());
  // Button and highlight are both measured from the bar's origin, so the x can be copied as it is.
  pageHighlight->setPositionX(button->getPositionX());
}

void ShopNode::changeShopPage(int page) {
  qe::AudioEngine::getInstance()->playEffect("F_menu_click.wav", false, 1.0f, 0.0f, kPageClickGain);
  // The click sounds for the current page too, but its cards and scroll position are left alone.
  if (page == currentPage) return;
  // Must be set before createCurrentShop, which reads it to choose the items.
  currentPage = page;
  createCurrentShop();
}

// ----- equipping ----------------------------------------------------------------------

void ShopNode::equipItem(ShopItemView* card) {
  // Only cards of the current page are searched, so items of one kind must share a page. The old
  // item is taken off before the new one is put on: unequip empties the kind's saved string, and
  // in the reverse order it would wipe the name just saved.
  for (ShopItemView* view : itemViews) {
    if (view->item->kind == card->item->kind && view->item->state == ShopItem::kEquipped)
      view->unequip();
  }
  card->equip();
  updatePreviewFish();
}

void ShopNode::unequipItem(ShopItemView* card) {
  card->unequip();
  updatePreviewFish();
}

// Reads the saved strings, so it has to run after a card's equip or unequip. It swaps the frames
// of the existing sprites; the frame names must be formed as in createPreview.
void ShopNode::updatePreviewFish() {
  SaveHelper* save = SaveHelper::getInstance();
  const std::string bg = save->getStringForBg();
  const std::string fg = save->getStringForFg();
  previewBg->setSpriteFrame(themeFrame(bg, "bg.png"));
  previewFishes->setSpriteFrame(themeFrame(bg, "fishes.png"));
  previewCity->setSpriteFrame(themeFrame(bg, "city.png"));
  previewColumn->setSpriteFrame(themeFrame(fg, "column_up.png"));
  previewSand->setSpriteFrame(themeFrame(fg, "sand.png"));
  previewSkin->setSpriteFrame(animatedProp(save->getStringForSkin()));
  previewFin->setSpriteFrame(animatedProp(save->getStringForFin()));
  previewHat->setSpriteFrame(staticProp(save->getStringForHat()));
  previewGlasses->setSpriteFrame(staticProp(save->getStringForGlasses()));
}

// ----- coins and safe area ------------------------------------------------------------------

void ShopNode::updateCoinsLabel(int coins) {
  const std::string text = std::to_string(coins);
  coinsLabel->setString(text);
  // The HUD shows the same balance and is kept in step here; it may not exist yet, or have no
  // label.
  if (gameLayer->_hud && gameLayer->_hud->getCoinsLabel())
    gameLayer->_hud->getCoinsLabel()->setString(text);
}

void ShopNode::updateCoins() { updateCoinsLabel(SaveHelper::getInstance()->getNumberOfCoins()); }

void ShopNode::bannerLoadCallback(qe::Ref* object) {
  // The height arrives boxed as a qe::Float; a null or another type of object changes nothing.
  if (auto* boxed = dynamic_cast<qe::Float*>(object)) adjustSafeArea(boxed->getValue());
}

void ShopNode::_layOutList(float bottom) {
  // From just above the bottom offset up to under the page buttons, the same
  // width with or without a banner; the clip follows the list.
  const float listHeight =
      shopsBar->getPositionY() - accessoriesButton->getContentSize().height - 8 - bottom;
  shopList->setContentSize(qe::Size(winSize.width - 16, listHeight));
  shopList->setPosition(8, bottom + 8);
  listClip->setClippingRegion(qe::Rect(8, bottom + 8, winSize.width - 16, listHeight));
}

void ShopNode::adjustSafeArea(float height) {
  // A repeated notification with the same height ends here, so it doesn't throw the player's
  // scroll position back to the top.
  if (height == bannerHeight) return;
  bannerHeight = height;
  // Everything at the bottom stands on the banner, or on the screen's edge without one.
  const float bottom = height != 0.0f ? height / frameScale + 10 : 0.0f;
  borderBottom->setPosition(0, bottom);
  const float topHeight = borderTop->getContentSize().height;
  const float leftHeight = borderLeft->getContentSize().height;
  if (leftHeight > 0)
    borderLeft->setScaleY((visibleSize.height - bottom - 2 * topHeight) / leftHeight);
  borderRight->setScaleY(borderLeft->getScaleY());
  _layOutList(bottom);
  shopList->scrollToTop(kScrollSeconds, true);
  // The scrolled content stays 50 points per card of the current page; the
  // list derives it from the cards' margins after the resize.
}
