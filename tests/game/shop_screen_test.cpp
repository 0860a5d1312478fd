// The shop screen on the real game scene, booted headless: opening from the
// title menu and closing (back button, back key), buying with enough and too
// few coins (the notice), the equip rules of each kind with the preview
// following, page changes, and the banner's safe area. Taps go through the
// engine's touch path; a scripted SDK peer records what reaches the platform.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/store/Store.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Menu.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/NotificationNode.h"
#include "game/ui/ShopItemView.h"
#include "game/ui/ShopNode.h"
#include "game/world/Fish.h"
#include "tests/game/title_panel_fixture.h"

namespace {

using qe::Vec2;
using TouchType = qe::ui::Widget::TouchEventType;

// An item state saved before launch; an equipped item also gets its prop string.
struct Owned {
  const char* identifierSuffix;  // short name, with "bg"/"fg" for themes
  // State 1 is owned and 2 is equipped; an item left out of the list stays at 0, for sale.
  int state;
};

// Fixture for tests on the running shop. boot() prepares the save, starts the game and takes the
// shop from the layer; bootIntoShop() also opens it. The helpers then read cards, buttons, frames,
// sounds and notices from the live scene, so a test can compare what the player sees with what is
// saved.
class ShopScreenTest : public TitlePanelFixture {
 protected:
  // The lambda prepares the save as part of booting. It holds owned by reference, which stays
  // valid for as long as boot() runs.
  void boot(int coins, const std::vector<Owned>& owned = {}) {
    bootGame(coins, [&owned] {
      SaveHelper* save = SaveHelper::getInstance();
      for (const Owned& o : owned)
        save->setStateForShopItemId(o.state, ShopItem::identifierForShortName(o.identifierSuffix));
      // The states are written before the catalogue is asked for, so its items carry them. The
      // prop string comes from the item's short name and not from the suffix: "medievalbg" saved
      // with state 2 stores "medieval" as the background. If two items of one kind were equipped,
      // the later one would set the string.
      for (const auto& page : ShopData::getInstance()->_pages) {
        for (ShopItem* item : page) {
          if (item->state == 2) _setPropString(item->kind, item->shortName);
        }
      }
    });
    ASSERT_NE(layer, nullptr);
    shop = layer->_shop;
    ASSERT_NE(shop, nullptr);
  }
  // Boots and opens the shop with the title menu's button; waits for the slide in.
  void bootIntoShop(int coins, const std::vector<Owned>& owned = {}) {
    boot(coins, owned);
    tapOn(layer->_logo->getShopButton());
    // The wait outlasts the slide, which the position check below confirms. The same 0.6 seconds
    // is used for closing the shop and for notices coming and going.
    stepSeconds(0.6f);
    ASSERT_EQ(shop->getPosition(), Vec2(0, 0));
  }

  // Matches the full identifier because a background and a foreground can share a short name. The
  // shop holds cards for the current page only, so an item of another page gives null, and a card
  // must be fetched again after a page change.
  ShopItemView* card(const std::string& identifierSuffix) const {
    const std::string id = ShopItem::identifierForShortName(identifierSuffix);
    for (ShopItemView* view : shop->itemViews)
      if (view->item->identifier == id) return view;
    return nullptr;
  }
  // Which of the three buttons stands on the card: "buy", "equip", "unequip" or "".
  static std::string shownButton(const ShopItemView* view) {
    // A card has all three buttons at once, and the one in use is the one standing at
    // kButtonPosition, so position and not visibility is compared.
    if (view->buyButton->getPosition() == ShopItemView::kButtonPosition) return "buy";
    if (view->equipButton->getPosition() == ShopItemView::kButtonPosition) return "equip";
    if (view->unequipButton->getPosition() == ShopItemView::kButtonPosition) return "unequip";
    return "";
  }
  // A name missing from the frame cache gives false. A check that a frame is not shown therefore
  // needs a name that another check in the test finds displayed.
  static bool showsFrame(const qe::Sprite* sprite, const std::string& frameName) {
    qe::SpriteFrame* frame = qe::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    return frame && sprite->isFrameDisplayed(frame);
  }
  // Unlike the harness's count by file alone, this one also matches the gain, which picks out the
  // soft menu click. Exact float comparison works here because the tests pass the same literal
  // value the effect is played with.
  int countPlayed(const std::string& file, float gain) const {
    int n = 0;
    for (const qe::PlayedEffect& e : qe::AudioEngine::getInstance()->playedEffects())
      if (e.file == file && e.gain == gain) ++n;
    return n;
  }
  // Collects the notices that are children of the layer at this moment. A notice removes itself
  // after its slide out, so callers ask again after waiting and do not keep using an old list.
  std::vector<NotificationNode*> notices() const {
    std::vector<NotificationNode*> out;
    for (qe::Node* child : layer->getChildren())
      if (auto* notice = dynamic_cast<NotificationNode*>(child)) out.push_back(notice);
    return out;
  }
  // A kind not named in the switch is taken as the foreground, as in the helpers of ShopEquipTest.
  static void _setPropString(int kind, const std::string& name) {
    SaveHelper* save = SaveHelper::getInstance();
    switch (kind) {
      case ShopItem::kSkin: save->setStringForSkin(name); break;
      case ShopItem::kHat: save->setStringForHat(name); break;
      case ShopItem::kFin: save->setStringForFin(name); break;
      case ShopItem::kGlasses: save->setStringForGlasses(name); break;
      case ShopItem::kBg: save->setStringForBg(name); break;
      default: save->setStringForFg(name); break;
    }
  }
  ShopNode* shop = nullptr;
};

// ----- opening and closing -------------------------------------------------------------

TEST_F(ShopScreenTest, ParkedAfterSetUpThenOpensFromTheTitleMenuAndClosesWithTheBackButton) {
  boot(35);
  EXPECT_EQ(shop->getParent(), layer);
  EXPECT_EQ(shop->getLocalZOrder(), 14);
  // Parked means one full screen away on both axes; closing must bring the panel back to exactly
  // this point.
  EXPECT_EQ(shop->getPosition(), Vec2(shop->winSize.width, shop->winSize.height));
  EXPECT_FALSE(shop->isPresented);
  EXPECT_FALSE(shop->isVisible()) << "a parked panel is not walked when the frame is drawn";

  _harness->clearPlayedSounds();
  // Starting the game may already have sent messages, so each check compares with a count taken
  // just before the tap.
  const std::size_t hidden = sent("hideAppButtons");
  tapOn(layer->_logo->getShopButton());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateShop);
  EXPECT_TRUE(shop->isPresented);
  EXPECT_FALSE(layer->_logo->isEnabled());
  EXPECT_EQ(sent("hideAppButtons"), hidden + 1);
  EXPECT_EQ(_harness->countPlayed("F_whoosh.wav"), 1);
  // The state and the flag change at the tap itself, while the position is still on its way, so
  // this is checked before the wait.
  EXPECT_GT(shop->getPositionY(), 0.0f) << "it slides down from above";
  EXPECT_TRUE(shop->isVisible());
  stepSeconds(0.6f);
  EXPECT_EQ(shop->getPosition(), Vec2(0, 0));
  EXPECT_EQ(shop->coinsLabel->getString(), "35");
  EXPECT_EQ(shop->currentPage, 0);
  EXPECT_EQ(shop->itemViews.size(), ShopData::getInstance()->_pages[0].size());

  // A tap on the title menu's place does nothing while the shop is open.
  tapOn(layer->_logo->getShopButton());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateShop);

  const std::size_t shown = sent("showAppButtons");
  tapOn(shop->backButton);
  EXPECT_FALSE(shop->isPresented);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateShop) << "control returns at the end of the slide";
  stepSeconds(0.6f);
  EXPECT_EQ(shop->getPosition(), Vec2(shop->winSize.width, shop->winSize.height));
  EXPECT_FALSE(shop->isVisible());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_TRUE(layer->_logo->isEnabled());
  EXPECT_EQ(sent("showAppButtons"), shown + 1);

  // Back on the title screen a tap on the play area starts a run.
  _harness->tapPlay();
  step();
  EXPECT_EQ(layer->_gameState, GameLayer::kStatePlaying);
}

TEST_F(ShopScreenTest, BackKeyClosesTheShopAndEveryOpeningShowsTheAccessories) {
  bootIntoShop(0);
  // Closing from page 2 gives the later check its meaning: had the shop been left on page 0, it
  // would reopen there without any reset.
  tapOn(shop->bgsButton);
  ASSERT_EQ(shop->currentPage, 2);
  _harness->keyReleased();
  step();
  EXPECT_FALSE(shop->isPresented);
  stepSeconds(0.6f);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_EQ(sent("backButtonReceiver"), 0u)
      << "the key closed the shop and did not reach the platform";

  tapOn(layer->_logo->getShopButton());
  stepSeconds(0.6f);
  EXPECT_EQ(shop->currentPage, 0);
  EXPECT_EQ(shop->pageHighlight->getPositionX(), shop->accessoriesButton->getPositionX());
  EXPECT_EQ(shop->itemViews.size(), ShopData::getInstance()->_pages[0].size());
}

// ----- buying ---------------------------------------------------------------------------

TEST_F(ShopScreenTest, BuyingWithExactlyThePriceSpendsEverythingAndEquipsInPlaceOfTheOldFin) {
  // Gold fin costs 20; the silver fin is equipped.
  bootIntoShop(20, {{"silverfin", 2}});
  // The flag is cleared so that finding it set after the purchase shows that buying set it.
  layer->_logo->setShopPulsePending(false);
  ShopItemView* gold = card("goldfin");
  ShopItemView* silver = card("silverfin");
  ASSERT_TRUE(gold && silver);
  ASSERT_EQ(shownButton(gold), "buy");
  EXPECT_EQ(gold->priceLabel->getString(), "20");
  EXPECT_EQ(gold->priceLabel->getPosition(), ShopItemView::kButtonPosition);
  ASSERT_EQ(shownButton(silver), "unequip");

  _harness->clearPlayedSounds();
  tapOn(gold->buyButton);
  SaveHelper* save = SaveHelper::getInstance();
  // 20 coins minus a price of 20 leaves 0, so exactly the price is enough. The new amount has to
  // reach the save, the layer and both coin labels, which are checked separately below.
  EXPECT_EQ(save->getNumberOfCoins(), 0);
  EXPECT_EQ(layer->getCoins(), 0);
  EXPECT_EQ(gold->item->state, 2);
  EXPECT_EQ(save->getStateForShopItemId(gold->item->identifier), 2);
  EXPECT_EQ(save->getStringForFin(), "goldfin");
  EXPECT_EQ(shownButton(gold), "unequip");
  EXPECT_NE(gold->priceLabel->getPosition(), ShopItemView::kButtonPosition)
      << "no price beside an owned item";
  // One fin can be equipped at a time: the silver fin drops from 2 to 1, so it stays owned and
  // offers "equip" again.
  EXPECT_EQ(silver->item->state, 1);
  EXPECT_EQ(shownButton(silver), "equip");
  EXPECT_EQ(shop->coinsLabel->getString(), "0");
  EXPECT_EQ(layer->_hud->getCoinsLabel()->getString(), "0");
  EXPECT_TRUE(layer->_logo->isShopPulsePending());
  EXPECT_TRUE(showsFrame(shop->previewFin, "prop_goldfin_1.png"));
  EXPECT_EQ(_harness->countPlayed("F_buy.wav"), 1);
  EXPECT_TRUE(notices().empty());

  // A second buy tap on the bought item does nothing.
  gold->didTapBuy(gold->buyButton, TouchType::ENDED);
  EXPECT_EQ(_harness->countPlayed("F_buy.wav"), 1);
  // With 0 coins left, a handler that looked at the price first would show the notice, so its
  // absence shows that an owned item is turned away before the coins are compared.
  EXPECT_TRUE(notices().empty());
}

TEST_F(ShopScreenTest, OneCoinShortShowsTheNoticeAndChangesNothing) {
  // The gold fin costs 20, so 19 is the largest amount that must fail.
  bootIntoShop(19);
  ShopItemView* gold = card("goldfin");
  ASSERT_NE(gold, nullptr);
  _harness->clearPlayedSounds();
  tapOn(gold->buyButton);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 19);
  EXPECT_EQ(layer->getCoins(), 19);
  EXPECT_EQ(gold->item->state, 0);
  EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(gold->item->identifier), 0);
  EXPECT_EQ(shownButton(gold), "buy");
  EXPECT_EQ(_harness->countPlayed("F_wrong.wav"), 1);
  EXPECT_EQ(_harness->countPlayed("F_buy.wav"), 0);
  ASSERT_EQ(notices().size(), 1u);
  NotificationNode* notice = notices().front();
  // The shop sits at order 14 in the same layer, so 300 puts the notice in front of it.
  EXPECT_EQ(notice->getLocalZOrder(), 300);

  // While it is up, taps on the cards reach nothing: no second notice, no purchase.
  stepSeconds(0.6f);
  tapOn(card("silverfin")->buyButton);
  // A tap that got through would end either in a purchase or in a second notice, so the two checks
  // together cover both outcomes.
  EXPECT_EQ(notices().size(), 1u);
  EXPECT_EQ(card("silverfin")->item->state, 0);

  // OK slides it out with the soft click, and it removes itself at the end.
  _harness->clearPlayedSounds();
  tapOn(notice->okButton);
  EXPECT_EQ(countPlayed("F_menu_click.wav", 0.15f), 1);
  // The notice is still a child of the layer while it slides out and leaves at the end of the
  // slide.
  EXPECT_EQ(notices().size(), 1u);
  stepSeconds(0.6f);
  EXPECT_TRUE(notices().empty());
}

// The notice is modal for the wheel and the back key too: the wheel over the
// list scrolls it only once the notice is gone, and the back key dismisses
// the notice (as OK would) before a second one closes the shop.
TEST_F(ShopScreenTest, WhileTheNoticeIsUpTheWheelAndTheBackKeyAnswerOnlyIt) {
  bootIntoShop(0);
  qe::ui::ListView* list = shop->shopList;
  // The wheel event takes a point in world coordinates, so the middle of the list is converted
  // from the list's own space.
  const Vec2 overList = list->convertToWorldSpace(
      Vec2(list->getContentSize().width / 2, list->getContentSize().height / 2));
  // A list that fits its frame would not move for the wheel at all, and the check under the notice
  // would then pass without testing anything.
  ASSERT_GT(list->getInnerContainerSize().height, list->getContentSize().height)
      << "the accessories need scrolling";
  ShopItemView* gold = card("goldfin");
  // With 0 coins any priced item brings up the notice; the handler is called directly because only
  // the notice matters here.
  gold->didTapBuy(gold->buyButton, TouchType::ENDED);
  ASSERT_EQ(notices().size(), 1u);
  stepSeconds(0.6f);

  const float top = list->getInnerContainerPositionY();
  qe::EventDispatcher::getInstance()->injectMouseScroll(overList, -2.0f);
  step();
  EXPECT_EQ(list->getInnerContainerPositionY(), top) << "the wheel went under the notice";

  _harness->clearPlayedSounds();
  _harness->keyReleased();
  step();
  EXPECT_EQ(countPlayed("F_menu_click.wav", 0.15f), 1) << "the key dismissed the notice";
  EXPECT_TRUE(shop->isPresented) << "the shop stays open under the notice";
  EXPECT_EQ(layer->_gameState, GameLayer::kStateShop);
  stepSeconds(0.6f);
  EXPECT_TRUE(notices().empty());

  qe::EventDispatcher::getInstance()->injectMouseScroll(overList, -2.0f);
  step();
  // The same amount at the same point moves the list now, so the notice was what held it back
  // before.
  EXPECT_NE(list->getInnerContainerPositionY(), top) << "with the notice gone the wheel scrolls";
  // One key release answers one layer: the first dismissed the notice and this one closes the
  // shop. Neither is passed on to the platform.
  _harness->keyReleased();
  step();
  EXPECT_FALSE(shop->isPresented);
  EXPECT_EQ(sent("backButtonReceiver"), 0u);
}

TEST_F(ShopScreenTest, TwoNoticesInARowStackAndEachRemovesItself) {
  bootIntoShop(0);
  ShopItemView* gold = card("goldfin");
  // The handler is called directly, since the first notice would keep a second tap from reaching
  // the card.
  gold->didTapBuy(gold->buyButton, TouchType::ENDED);
  gold->didTapBuy(gold->buyButton, TouchType::ENDED);
  std::vector<NotificationNode*> shown = notices();
  ASSERT_EQ(shown.size(), 2u);
  stepSeconds(0.6f);
  // The later notice is dismissed first, and the older one must still be there afterwards, which
  // shows that each removes itself and not its neighbour.
  shown[1]->didTapBackButton();
  stepSeconds(0.6f);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices().front(), shown[0]);
  shown[0]->didTapBackButton();
  shown[0]->didTapBackButton();  // a second OK during the slide out
  stepSeconds(0.6f);
  EXPECT_TRUE(notices().empty());
}

TEST_F(ShopScreenTest, CardButtonsActOnTheEndOfATouchOnly) {
  // 100 coins and an owned silver fin mean that both handlers could act, so it is the touch type
  // alone that stops them.
  bootIntoShop(100, {{"silverfin", 1}});
  ShopItemView* gold = card("goldfin");
  ShopItemView* silver = card("silverfin");
  // These are the touch types other than ENDED.
  for (TouchType type : {TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}) {
    gold->didTapBuy(gold->buyButton, type);
    silver->didTapEquip(silver->equipButton, type);
  }
  EXPECT_EQ(gold->item->state, 0);
  EXPECT_EQ(silver->item->state, 1);
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 100);

  // A touch that begins on a button and ends away from it buys nothing.
  _harness->touchBegan(centreOf(gold->buyButton));
  step();
  // The finger is lifted 120 points to the left, off the button. The step in between lets the
  // engine handle the start of the touch first.
  _harness->touchEnded(centreOf(gold->buyButton) + Vec2(-120, 0));
  step();
  EXPECT_EQ(gold->item->state, 0);
}

// ----- equipping -----------------------------------------------------------------------------

struct EquipCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and use only
  // letters, digits and underscores.
  const char* label;
  // 0 for accessories, 1 for skins and 2 for themes, the same numbers as currentPage.
  int page;
  const char* equipped;   // identifier suffix of the item equipped at start
  const char* other;      // an owned item of the same kind
  const char* otherName;  // its short name (the prop string)
  const char* untouched;  // an equipped item of another kind on the same page (or "")
};

// GoogleTest finds this through the type's namespace, so it has to stay beside EquipCase; without
// it a failing case would be printed as raw bytes.
void PrintTo(const EquipCase& c, std::ostream* os) { *os << c.label; }

// Runs one equip and unequip cycle per kind. The helpers turn an item kind into its saved string,
// its default, the preview sprite and the frame name, so the test body needs no branches for hats,
// fins or themes.
class ShopEquipTest : public ShopScreenTest, public ::testing::WithParamInterface<EquipCase> {
 protected:
  // The prop string of a kind, as the game reads it.
  static std::string propString(int kind) {
    SaveHelper* save = SaveHelper::getInstance();
    switch (kind) {
      case ShopItem::kSkin: return save->getStringForSkin();
      case ShopItem::kHat: return save->getStringForHat();
      case ShopItem::kFin: return save->getStringForFin();
      case ShopItem::kGlasses: return save->getStringForGlasses();
      case ShopItem::kBg: return save->getStringForBg();
      default: return save->getStringForFg();
    }
  }
  // The two theme kinds share "base" because the frame name adds the part: "base" becomes
  // "basecity.png" or "basesand.png", whereas a hat's "basehat" becomes "prop_basehat.png".
  static const char* defaultName(int kind) {
    switch (kind) {
      case ShopItem::kSkin: return "baseskin";
      case ShopItem::kHat: return "basehat";
      case ShopItem::kFin: return "basefin";
      case ShopItem::kGlasses: return "baseglasses";
      default: return "base";
    }
  }
  // The preview sprite showing a kind and the frame it should show for name.
  qe::Sprite* previewOf(int kind) const {
    switch (kind) {
      case ShopItem::kSkin: return shop->previewSkin;
      case ShopItem::kHat: return shop->previewHat;
      case ShopItem::kFin: return shop->previewFin;
      case ShopItem::kGlasses: return shop->previewGlasses;
      // A theme changes several preview sprites; the city stands for the background and the sand
      // for the foreground.
      case ShopItem::kBg: return shop->previewCity;
      default: return shop->previewSand;
    }
  }
  // Skins and fins are animated and show their first frame, hence the "_1": "goldfin" gives
  // "prop_goldfin_1.png", while the hat "tophat" gives "prop_tophat.png".
  static std::string frameFor(int kind, const std::string& name) {
    switch (kind) {
      case ShopItem::kSkin:
      case ShopItem::kFin: return "prop_" + name + "_1.png";
      case ShopItem::kHat:
      case ShopItem::kGlasses: return "prop_" + name + ".png";
      case ShopItem::kBg: return name + "city.png";
      default: return name + "sand.png";
    }
  }
};

TEST_P(ShopEquipTest, EquipReplacesTheSameKindOnlyAndUnequipRestoresTheDefault) {
  const EquipCase& c = GetParam();
  std::vector<Owned> owned = {{c.equipped, 2}, {c.other, 1}};
  // An empty string means there is no item to watch, as for skins, where the page holds a single
  // kind.
  if (*c.untouched) owned.push_back({c.untouched, 2});
  bootIntoShop(0, owned);
  // The cards are fetched after this tap, because changing the page replaces them. For page 0 the
  // tap selects the page already shown.
  tapOn(c.page == 1 ? shop->skinsButton : c.page == 2 ? shop->bgsButton : shop->accessoriesButton);
  ASSERT_EQ(shop->currentPage, c.page);
  ShopItemView* was = card(c.equipped);
  ShopItemView* next = card(c.other);
  ASSERT_TRUE(was && next);
  const int kind = next->item->kind;
  ShopItemView* keep = *c.untouched ? card(c.untouched) : nullptr;
  const std::string keptString = keep ? propString(keep->item->kind) : "";

  _harness->clearPlayedSounds();
  // Calling the handler directly works wherever the card stands in the list, with no scrolling
  // needed to bring it into view.
  next->didTapEquip(next->equipButton, TouchType::ENDED);
  EXPECT_EQ(next->item->state, 2);
  // The replaced item goes from 2 to 1, not to 0, both in the live item and in the store.
  EXPECT_EQ(was->item->state, 1);
  EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(was->item->identifier), 1);
  EXPECT_EQ(shownButton(next), "unequip");
  EXPECT_EQ(shownButton(was), "equip");
  EXPECT_EQ(propString(kind), c.otherName);
  EXPECT_TRUE(showsFrame(previewOf(kind), frameFor(kind, c.otherName)));
  EXPECT_EQ(_harness->countPlayed("F_equip.wav"), 1);
  if (keep) {
    EXPECT_EQ(keep->item->state, 2) << "another kind on the same page stays equipped";
    EXPECT_EQ(propString(keep->item->kind), keptString);
  }

  next->didTapUnequip(next->unequipButton, TouchType::ENDED);
  EXPECT_EQ(next->item->state, 1);
  EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(next->item->identifier), 1);
  EXPECT_EQ(shownButton(next), "equip");
  // Unequipping goes to the default and does not bring back the item worn before: in the hat case
  // the string runs from "tophat" to "rubycrown" to "basehat".
  EXPECT_EQ(propString(kind), defaultName(kind));
  EXPECT_TRUE(showsFrame(previewOf(kind), frameFor(kind, defaultName(kind))));
  EXPECT_EQ(_harness->countPlayed("F_unequip.wav"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShopEquipTest,
    ::testing::Values(EquipCase{"hat", 0, "tophat", "rubycrown", "rubycrown", "goldfin"},
                      EquipCase{"fin", 0, "goldfin", "silverfin", "silverfin", "whiteglasses"},
                      EquipCase{"glasses", 0, "whiteglasses", "longglasses", "longglasses",
                                "tophat"},
                      EquipCase{"skin", 1, "redskin", "blackskin", "blackskin", ""},
                      EquipCase{"background", 2, "medievalbg", "spacebg", "space", "medievalfg"},
                      EquipCase{"foreground", 2, "medievalfg", "spacefg", "space", "medievalbg"}),
    [](const ::testing::TestParamInfo<EquipCase>& info) { return std::string(info.param.label); });

TEST_F(ShopScreenTest, SpaceBackgroundOverTheOldForegroundInThePreviewAndTheDefaultHatAtPlay) {
  bootIntoShop(0, {{"spacebg", 1}, {"tophat", 2}});
  tapOn(shop->bgsButton);
  // The sender is null, so the handler has to work from the card alone.
  card("spacebg")->didTapEquip(nullptr, TouchType::ENDED);
  EXPECT_EQ(SaveHelper::getInstance()->getStringForBg(), "space");
  // Equipping half a theme leaves the other half alone: the background sprites below turn to space
  // while the column and the sand stay at base.
  EXPECT_EQ(SaveHelper::getInstance()->getStringForFg(), "base");
  EXPECT_TRUE(showsFrame(shop->previewBg, "spacebg.png"));
  EXPECT_TRUE(showsFrame(shop->previewFishes, "spacefishes.png"));
  EXPECT_TRUE(showsFrame(shop->previewCity, "spacecity.png"));
  EXPECT_TRUE(showsFrame(shop->previewColumn, "basecolumn_up.png"));
  EXPECT_TRUE(showsFrame(shop->previewSand, "basesand.png"));
  EXPECT_EQ(shop->previewBg->getScaleX(), shop->winSizeInPixels.width)
      << "the picture still covers the preview";

  // The hat's card exists only while the accessories page is shown.
  tapOn(shop->accessoriesButton);
  card("tophat")->didTapUnequip(nullptr, TouchType::ENDED);
  EXPECT_EQ(SaveHelper::getInstance()->getStringForHat(), "basehat");
  EXPECT_TRUE(showsFrame(shop->previewHat, "prop_basehat.png"));
  EXPECT_FALSE(showsFrame(layer->_fish->_hat, "prop_basehat.png"))
      << "the fish at play changes when the shop closes";
  tapOn(shop->backButton);
  // There is no wait after the tap, so the fish must already have its new hat when the closing
  // slide begins.
  EXPECT_TRUE(showsFrame(layer->_fish->_hat, "prop_basehat.png"));
}

// ----- pages ------------------------------------------------------------------------------------

TEST_F(ShopScreenTest, PageButtonsRebuildTheListOnlyForAnotherPage) {
  bootIntoShop(0);
  ShopData* data = ShopData::getInstance();
  _harness->clearPlayedSounds();
  tapOn(shop->skinsButton);
  EXPECT_EQ(shop->currentPage, 1);
  EXPECT_EQ(shop->pageHighlight->getPositionX(), shop->skinsButton->getPositionX());
  ASSERT_EQ(shop->itemViews.size(), data->_pages[1].size());
  for (std::size_t i = 0; i < shop->itemViews.size(); ++i) {
    // The card must hold the catalogue's own item and not an equal one, so that a purchase on a
    // card changes the state the catalogue reads.
    EXPECT_EQ(shop->itemViews.at(i)->item.get(), data->_pages[1].at(i)) << "page order, card " << i;
    EXPECT_EQ(shop->itemViews.at(i)->gameLayer, layer);
  }
  EXPECT_EQ(shop->shopList->getItems().size(), data->_pages[1].size());
  EXPECT_EQ(countPlayed("F_menu_click.wav", 0.15f), 1);

  // The page already shown: the click, and the same cards.
  ShopItemView* first = shop->itemViews.at(0);
  tapOn(shop->skinsButton);
  EXPECT_EQ(countPlayed("F_menu_click.wav", 0.15f), 2);
  // The same address in the first place shows that the list was kept and not filled again.
  EXPECT_EQ(shop->itemViews.at(0), first);

  tapOn(shop->bgsButton);
  EXPECT_EQ(shop->currentPage, 2);
  EXPECT_EQ(shop->itemViews.size(), data->_pages[2].size());
  EXPECT_EQ(shop->pageHighlight->getPositionX(), shop->bgsButton->getPositionX());
}

TEST_F(ShopScreenTest, CardsStackFiftyPointsApartBeforeAndAfterABanner) {
  bootIntoShop(0);
  const std::size_t n = ShopData::getInstance()->_pages[0].size();
  ASSERT_EQ(n, 35u);
  // 35 cards of 50 points each make 1750.
  EXPECT_FLOAT_EQ(shop->shopList->getInnerContainerSize().height, 1750.0f);
  // Positions grow upwards, so the first card has the larger y.
  EXPECT_FLOAT_EQ(shop->itemViews.at(0)->getPositionY() - shop->itemViews.at(1)->getPositionY(),
                  50.0f);
  stepSeconds(0.2f);
  // The content is placed by its lower edge, so showing its top means moving it down by the part
  // that does not fit, which gives a negative y.
  EXPECT_FLOAT_EQ(shop->shopList->getInnerContainerPositionY(),
                  shop->shopList->getContentSize().height - 1750.0f)
      << "scrolled to the top";

  qe::NotificationCenter::getInstance()->postNotification("bannerLoad", qe::Float::create(100.0f));
  // A banner shortens the window onto the list, not the content inside it.
  EXPECT_FLOAT_EQ(shop->shopList->getInnerContainerSize().height, 1750.0f);
}

// ----- safe area ----------------------------------------------------------------------------------

TEST_F(ShopScreenTest, BannerMovesTheBottomBorderAndShortensTheList) {
  boot(0);
  const float frameScale = shop->frameScale;  // 640 pixels over 320 points
  ASSERT_FLOAT_EQ(frameScale, 2.0f);
  const float fullHeight = shop->shopList->getContentSize().height;
  const float fullWidth = shop->shopList->getContentSize().width;
  auto* center = qe::NotificationCenter::getInstance();

  center->postNotification("bannerLoad", qe::Float::create(100.0f));
  // The banner height arrives in pixels: 100 / 2 gives 50 points, and a margin of 10 makes 60. The
  // list then starts at 68 and loses 60 points of height.
  const float b = 100.0f / frameScale + 10;
  EXPECT_EQ(shop->borderBottom->getPosition(), Vec2(0, b));
  EXPECT_EQ(shop->shopList->getPosition(), Vec2(8, b + 8));
  EXPECT_FLOAT_EQ(shop->shopList->getContentSize().height, fullHeight - b);
  // The clip has to cover the same rectangle as the list, or cards would be cut off early or drawn
  // outside the list.
  EXPECT_EQ(shop->listClip->getClippingRegion(), qe::Rect(8, b + 8, fullWidth, fullHeight - b));
  const float topHeight = shop->borderTop->getContentSize().height;
  // The side borders are stretched by scale, so scale times natural height must fill what is left
  // between the top and bottom borders.
  EXPECT_FLOAT_EQ(shop->borderLeft->getScaleY() * shop->borderLeft->getContentSize().height,
                  shop->visibleSize.height - b - 2 * topHeight);
  EXPECT_EQ(shop->borderRight->getScaleY(), shop->borderLeft->getScaleY());

  // The same height again is ignored; no banner puts the border back down.
  shop->borderBottom->setPositionY(-1);
  center->postNotification("bannerLoad", qe::Float::create(100.0f));
  // -1 is a marker that no layout produces; finding it still there shows that the second report
  // moved nothing.
  EXPECT_EQ(shop->borderBottom->getPositionY(), -1);
  center->postNotification("bannerLoad", qe::Float::create(0.0f));
  // The margin of 10 belongs to the banner: for a height of 0 the border goes to 0, not to 0 / 2 +
  // 10.
  EXPECT_EQ(shop->borderBottom->getPosition(), Vec2(0, 0));
  EXPECT_FLOAT_EQ(shop->shopList->getContentSize().height, fullHeight);
  // The list and its clip come back down to the screen's edge, as before the banner.
  EXPECT_EQ(shop->shopList->getPosition(), Vec2(8, 8));
  EXPECT_EQ(shop->listClip->getClippingRegion(), qe::Rect(8, 8, fullWidth, fullHeight));
  // The sides reach the bottom border again.
  EXPECT_FLOAT_EQ(shop->borderLeft->getScaleY() * shop->borderLeft->getContentSize().height,
                  shop->visibleSize.height - 2 * topHeight);
  EXPECT_EQ(shop->borderRight->getScaleY(), shop->borderLeft->getScaleY());
}

TEST_F(ShopScreenTest, FirstBannerReportIsAppliedEvenWithoutABanner) {
  boot(0);
  shop->borderBottom->setPositionY(-1);
  qe::NotificationCenter::getInstance()->postNotification("bannerLoad", qe::Float::create(0.0f));
  // A repeated height is ignored, so the height held before the first report must differ from 0;
  // otherwise this report would be skipped and the marker would remain.
  EXPECT_EQ(shop->borderBottom->getPositionY(), 0);
  EXPECT_EQ(shop->bannerHeight, 0.0f);
}

}  // namespace
