// The prizes of a completed daily mission: 50 coins on days 1 to 4 of the
// streak (paid at once, counted up on the display when collected), the gift
// panel on day 5 (one gift skin chosen among presents) or 250 coins when every
// gift skin is owned, and the way back to the title where the new tick fades in.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/store/Store.h"
#include "engine/ui/Menu.h"
#include "game/data/ShopData.h"
#include "game/ui/HUDNode.h"
#include "tests/game/mission_fixture.h"

namespace {

using qe::Vec2;

constexpr MissionDate kToday{2024, 3, 15};
constexpr MissionDate kYesterday{2024, 3, 14};

class MissionRewards : public MissionFixture {
 protected:
  // Boots with streak - 1 recorded yesterday, plays today's mission (streak
  // days running) and completes it.
  void completeOnStreakDay(int streak, int coins,
                           const std::function<void()>& beforeCompletion = {}) {
    boot(at(kToday, 12), [&] {
      saveRecord({kYesterday, streak - 1, 0, 1});
      SaveHelper::getInstance()->setNumberOfCoins(coins);
    });
    serverAnswers(at(kToday, 12));
    ASSERT_NO_FATAL_FAILURE(playMission(logo->getPlayButton()));
    ASSERT_EQ(SaveHelper::getInstance()->getLastMissionConsecutive(), streak);
    if (beforeCompletion) beforeCompletion();
    layer->setDailyCompleted();
    step();
  }
  qe::Label* amountLabel() const { return dynamic_cast<qe::Label*>(layer->_rewardAmountLabel); }
  int hudCoins() const { return std::stoi(layer->_hud->getCoinsLabel()->getString()); }
  // The present of gift skin i in the gift panel.
  qe::MenuItem* present(int i) const {
    for (qe::Node* child : layer->_giftPanel->getChildren()) {
      auto* item = dynamic_cast<qe::MenuItem*>(child);
      if (item && item->getTag() == i && item->getLocalZOrder() == 0) return item;
    }
    return nullptr;
  }
  static void ownGiftsExcept(int except) {
    ShopData* shop = ShopData::getInstance();
    for (std::size_t i = 0; i < shop->_giftSkins.size(); ++i)
      if (static_cast<int>(i) != except) shop->_giftSkins.at(i)->state = 1;
  }
};

TEST_F(MissionRewards, DaysOneToFourPayFiftyCoinsAtOnce) {
  for (int streak = 1; streak <= 4; ++streak) {
    SCOPED_TRACE(streak);
    ASSERT_NO_FATAL_FAILURE(completeOnStreakDay(streak, 30));
    EXPECT_EQ(layer->getCoins(), 80);
    EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 80) << "saved when the popup appears";
    ASSERT_NE(amountLabel(), nullptr);
    EXPECT_EQ(amountLabel()->getString(), "50");
    EXPECT_EQ(layer->_rewardButton->getParent(), layer->_rewardPanel);
    EXPECT_TRUE(layer->_superRewardPanel->getChildren().empty());
    EXPECT_EQ(_harness->countPlayed("bouncy.wav"), 1);
    EXPECT_TRUE(layer->_touchLocked);
    TearDown();
  }
}

TEST_F(MissionRewards, CollectingCountsTheCoinsUpThenRestartsToTheNewTick) {
  ASSERT_NO_FATAL_FAILURE(completeOnStreakDay(3, 30));
  // The popup drops in over 0.8 s.
  stepSeconds(1.0f);
  EXPECT_EQ(layer->_rewardButton->getPosition(),
            Vec2(layer->_visibleSize.width / 2,
                 layer->_visibleSize.height / 2 -
                     layer->_congratulationsSprite->getContentSize().height / 2));
  EXPECT_EQ(layer->_rewardDimmer->getOpacity(), 180);

  // The first touch on the button collects: no release needed.
  const qe::Node* button = layer->_rewardButton;
  const qe::Size size = button->getContentSize();
  _harness->touchBegan(button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
  step();
  EXPECT_EQ(_harness->countPlayed("coin.wav"), 1);
  std::vector<int> shown{hudCoins()};
  for (int i = 0; i < 4; ++i) {
    stepSeconds(0.2f);
    shown.push_back(hudCoins());
  }
  EXPECT_EQ(shown, (std::vector<int>{40, 50, 60, 70, 80}));

  // 1.1 s after the touch the scene restarts and the popup is gone.
  EXPECT_EQ(layer->_blackCurtain, nullptr);
  stepSeconds(0.35f);
  ASSERT_NE(layer->_blackCurtain, nullptr);
  EXPECT_TRUE(layer->_blackCurtain->isVisible());
  EXPECT_TRUE(layer->_rewardPanel->getChildren().empty());
  EXPECT_EQ(layer->_rewardButton, nullptr);
  _harness->touchEnded(Vec2(0, 0));
  stepSeconds(0.45f);

  // Behind the curtain the title came back: the third tick waits, then fades in.
  EXPECT_FALSE(layer->_dailyMode);
  EXPECT_FALSE(layer->_dailyCompleted) << "the title consumed it";
  ASSERT_EQ(shownTicks(), 3);
  qe::Sprite* newest = logo->getTicks().back();
  EXPECT_EQ(newest->getOpacity(), 0);
  EXPECT_TRUE(logo->getMissionBar()->isVisible());
  EXPECT_FALSE(logo->getRetryButton()->isEnabled());
  EXPECT_FALSE(logo->getPlayButton()->isEnabled()) << "today's mission cannot start again";
  EXPECT_TRUE(logo->getNextMissionBar()->isVisible());
  EXPECT_EQ(logo->getNextMissionBar()->getOpacity(), 0);
  stepSeconds(0.6f);
  EXPECT_EQ(_harness->countPlayed("F_medal.wav"), 1);
  stepSeconds(1.0f);
  EXPECT_EQ(newest->getOpacity(), 255);
  stepSeconds(0.6f);
  EXPECT_EQ(_harness->countPlayed("F_menu_out.wav"), 1);
  stepSeconds(1.1f);
  EXPECT_EQ(logo->getMissionBar()->getPositionX(), -600.0f);
  EXPECT_EQ(logo->getNextMissionBar()->getOpacity(), 255);
  EXPECT_EQ(logo->getTimerLabel()->getString().rfind("11H 59M ", 0), 0u)
      << logo->getTimerLabel()->getString();
}

TEST_F(MissionRewards, FifthDayWithEveryGiftOwnedPaysTwoHundredFifty) {
  ASSERT_NO_FATAL_FAILURE(completeOnStreakDay(5, 0, [] { ownGiftsExcept(-1); }));
  ASSERT_NE(amountLabel(), nullptr);
  EXPECT_EQ(amountLabel()->getString(), "250");
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 250);
  EXPECT_EQ(layer->_giftPanel, nullptr);
}

TEST_F(MissionRewards, FifthDayGiftPanelOpensTheOneUnownedSkin) {
  ShopData* shop = nullptr;
  ASSERT_NO_FATAL_FAILURE(completeOnStreakDay(5, 0, [&] {
    shop = ShopData::getInstance();
    ASSERT_EQ(shop->_giftSkins.size(), 9u);
    ASSERT_EQ(shop->_giftSkins.at(4)->shortName, "hulkskin");
    ownGiftsExcept(4);
  }));
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 0) << "no coins on a gift day";
  EXPECT_EQ(_harness->countPlayed("super_hero_mod_a.wav"), 1);
  ASSERT_NE(layer->_giftPanel, nullptr);
  ASSERT_EQ(layer->_giftButtons.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    qe::MenuItem* p = present(i);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->isVisible(), i == 4);
    EXPECT_EQ(p->isEnabled(), i == 4);
    EXPECT_EQ(layer->_giftButtons.at(static_cast<std::size_t>(i))->isVisible(), i != 4);
  }
  EXPECT_EQ(present(4)->getPosition(), Vec2(0, 85));

  // Early taps land on the invisible back item and do nothing.
  tapOn(present(4));
  EXPECT_FALSE(layer->_giftChosen);
  EXPECT_TRUE(present(4)->isVisible());
  stepSeconds(1.0f);
  EXPECT_EQ(layer->_blackCurtain, nullptr);

  stepSeconds(0.6f);
  const std::string previousSkin = SaveHelper::getInstance()->getStringForSkin();
  tapOn(present(4));
  EXPECT_TRUE(layer->_giftChosen);
  EXPECT_EQ(_harness->countPlayed("harp_1.wav"), 1);
  EXPECT_FALSE(present(4)->isVisible());
  EXPECT_TRUE(layer->_giftButtons.at(4)->isVisible());
  ShopItem* hulk = shop->_giftSkins.at(4);
  EXPECT_EQ(hulk->state, 2);
  EXPECT_EQ(SaveHelper::getInstance()->getStateForShopItemId(hulk->identifier), 2);
  EXPECT_EQ(SaveHelper::getInstance()->getStringForSkin(), "hulkskin");
  int equipped = 0;
  for (ShopItem* skin : shop->_skins) equipped += skin->state == 2 ? 1 : 0;
  EXPECT_EQ(equipped, 0) << "the skin worn before " << previousSkin << " is unequipped";
  EXPECT_NE(shop->_pages[1].getIndex(hulk), -1) << "the shop lists the gift from now on";

  // Any tap on the panel now leaves, 0.7 s later: here on the new back item's middle.
  _harness->tap(layer->_giftPanel->convertToWorldSpace(Vec2(0, 25)));
  step();
  stepSeconds(0.6f);
  EXPECT_EQ(layer->_blackCurtain, nullptr);
  stepSeconds(0.2f);
  ASSERT_NE(layer->_blackCurtain, nullptr);
  EXPECT_TRUE(layer->_blackCurtain->isVisible());
  stepSeconds(0.5f);
  EXPECT_TRUE(layer->_superRewardPanel->getChildren().empty());
  _harness->stepUntil(
      [this] { return layer->_gameState == GameLayer::kStateReady && !layer->_touchLocked; }, 120);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_EQ(shownTicks(), 5);
}

// Pictures of both popups, each beside the same scene without the reward
// layer: the popup shows where its button and its presents are.
// QUILLO_MISSION_SHOTS=DIR keeps the pictures in DIR.
TEST_F(MissionRewards, ScreenshotsOfTheCoinPrizeAndTheGiftPanel) {
  struct Shot {
    const char* name;
    int streak;
    bool gifts;
  } shots[] = {{"coin_prize", 3, false}, {"gift_panel", 5, true}};
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    ASSERT_NO_FATAL_FAILURE(completeOnStreakDay(shot.streak, 30, [&] {
      if (shot.gifts) ownGiftsExcept(4);
    }));
    stepSeconds(1.6f);
    const char* keep = std::getenv("QUILLO_MISSION_SHOTS");
    const std::string dir = keep && *keep ? keep : _harness->dataDir();
    const std::string with = dir + "/" + shot.name + ".png";
    const std::string without = _harness->dataDir() + "/without.png";
    ASSERT_TRUE(qe::saveSceneScreenshot(with));
    layer->_rewardLayer->setVisible(false);
    ASSERT_TRUE(qe::saveSceneScreenshot(without));
    layer->_rewardLayer->setVisible(true);

    SDL_Surface* a = IMG_Load(with.c_str());
    SDL_Surface* b = IMG_Load(without.c_str());
    ASSERT_TRUE(a && b);
    SDL_Surface* popup = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* plain = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    auto pixel = [](SDL_Surface* s, const Vec2& p) {
      const int x = static_cast<int>(p.x * 2.0f), y = static_cast<int>(960.0f - p.y * 2.0f);
      return static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    // The dimmer darkens the corner; the button (or the open present) is drawn over it.
    const Vec2 corner(4.0f, 4.0f);
    auto brightness = [](Uint32 rgba) {
      return (rgba & 0xff) + ((rgba >> 8) & 0xff) + ((rgba >> 16) & 0xff);
    };
    EXPECT_LT(brightness(pixel(popup, corner)), brightness(pixel(plain, corner)));
    qe::Node* centre = shot.gifts ? static_cast<qe::Node*>(present(4)) : layer->_rewardButton;
    const qe::Size size = centre->getContentSize();
    const Vec2 middle = centre->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    EXPECT_NE(pixel(popup, middle), pixel(plain, middle));
    SDL_FreeSurface(popup);
    SDL_FreeSurface(plain);
    TearDown();
  }
}

}  // namespace
