// The coins panel on the real game scene, booted headless: parked after
// set-up, opened by the title menu's free-coins button over the dimming
// backdrop, the video button's request, the label following the balance,
// and the close button's slide out. Taps go through the engine's touch
// path; a scripted SDK peer records what reaches the platform.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Boxed.h"
#include "engine/base/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/BankNode.h"
#include "game/ui/LogoNode.h"
#include "game/ui/ShopNode.h"
#include "tests/game/title_panel_fixture.h"

namespace {

using qe::Vec2;
using TouchType = qe::ui::Widget::TouchEventType;

// Each test boots the whole scene, then works on the panel that the scene made itself. boot leaves
// the panel parked, while bootIntoBank goes on to open it through the title menu, so later steps
// start from a finished slide.
class BankPanelTest : public TitlePanelFixture {
 protected:
  // Returns void because the ASSERT macros leave a function with a plain return.
  void boot(int coins) {
    bootGame(coins);
    ASSERT_NE(layer, nullptr);
    bank = layer->_bank;
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(layer->_dimmingBackdrop, nullptr);
  }
  void bootIntoBank(int coins) {
    boot(coins);
    tapOn(layer->_logo->getFreeCoinsButton());
    // 0.6 s is enough for the slide to land, and the exact comparison below needs it to have
    // landed.
    stepSeconds(0.6f);
    ASSERT_EQ(bank->getPosition(), bank->openPosition());
  }

  // Borrowed from the scene and null until boot has run.
  BankNode* bank = nullptr;
};

TEST_F(BankPanelTest, ParkedFarAboveTheScreenBehindAHiddenBackdropAfterSetUp) {
  boot(0);
  EXPECT_EQ(bank->getParent(), layer);
  EXPECT_EQ(bank->getLocalZOrder(), 501);
  EXPECT_EQ(layer->_dimmingBackdrop->getLocalZOrder(), 500);
  EXPECT_EQ(bank->getPosition(), Vec2(0, 5 * bank->winSizeInPixels.height));
  EXPECT_FALSE(bank->isPresented);
  EXPECT_FALSE(bank->isVisible()) << "a parked panel is not walked when the frame is drawn";
  EXPECT_FALSE(layer->_dimmingBackdrop->isVisible());
  EXPECT_EQ(layer->_dimmingBackdrop->getOpacity(), 0);
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_GE(sent("showAppButtons"), 1u);
  EXPECT_EQ(bank->getChildByName(BankNode::kVideoRowName), bank->videoRow);
  EXPECT_EQ(bank->videoRow->getContentSize(), bank->videoRow->getChildren().at(0)->getContentSize())
      << "the row takes the size of its image";
}

TEST_F(BankPanelTest, FreeCoinsButtonSlidesThePanelInOverTheBackdrop) {
  boot(27);
  _harness->clearPlayedSounds();
  // The count runs on from set-up, so the test compares against a reading taken just before the
  // tap.
  const std::size_t hidden = sent("hideAppButtons");
  tapOn(layer->_logo->getFreeCoinsButton());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateBank);
  EXPECT_TRUE(bank->isPresented);
  EXPECT_FALSE(layer->_logo->isEnabled());
  EXPECT_EQ(sent("hideAppButtons"), hidden + 1);
  EXPECT_EQ(_harness->countPlayed("F_whoosh.wav"), 1);
  EXPECT_TRUE(layer->_dimmingBackdrop->isVisible());
  // Checked before any further time passes, while the slide is still near its start.
  EXPECT_GT(bank->getPositionY(), bank->openPosition().y) << "it comes down from above";
  EXPECT_TRUE(bank->isVisible());
  EXPECT_EQ(bank->coinsLabel->getString(), "27");
  EXPECT_EQ(bank->base->getPositionY(), bank->borderBottom->getPositionY());

  stepSeconds(0.6f);
  // With a visible height of 480 this is -(480 - 47.5 - 324) / 2 = -54.25.
  EXPECT_EQ(bank->getPosition(), Vec2(0, -(bank->visibleSize.height - 47.5f - 324) / 2));
  EXPECT_EQ(layer->_dimmingBackdrop->getOpacity(), 255);

  // The title menu's buttons are shielded and disabled while it is open.
  tapOn(layer->_logo->getShopButton());
  EXPECT_EQ(layer->_gameState, GameLayer::kStateBank);
  EXPECT_FALSE(layer->_shop->isPresented);

  // The back key goes to the platform; the panel stays.
  _harness->keyReleased();
  step();
  EXPECT_EQ(sent("backButtonReceiver"), 1u);
  EXPECT_TRUE(bank->isPresented);
}

TEST_F(BankPanelTest, VideoButtonAsksForARewardedVideoOnTheEndOfATouch) {
  bootIntoBank(0);
  // The handler is called directly so that these phases arrive without the ENDED that completes a
  // tap. None of them may set the pending reward or send a request.
  for (TouchType type : {TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED})
    bank->didTapVideoButton(bank->videoButton, type);
  EXPECT_EQ(sent("showIncentVideo"), 0u);
  EXPECT_EQ(layer->_pendingReward, "");

  tapOn(bank->videoButton);
  EXPECT_EQ(layer->_pendingReward, "coins");
  EXPECT_EQ(sent("showIncentVideo"), 1u);
}

TEST_F(BankPanelTest, LabelFollowsTheSceneCoinRefreshWhileOpen) {
  bootIntoBank(5);
  layer->setCoins(15);
  layer->updateCoinsLabels();
  EXPECT_EQ(bank->coinsLabel->getString(), "15");
}

// The tap comes first because it sets _pendingReward to "coins", which tells the scene what the
// reported video pays for. The balance then goes from 5 to 15 in both the save and the label, and
// the pending reward is emptied.
TEST_F(BankPanelTest, RewardReportedWhileOpenRaisesTheLabelByTen) {
  bootIntoBank(5);
  tapOn(bank->videoButton);
  qe::NotificationCenter::getInstance()->postNotification("unityAdsRewardCallback",
                                                          qe::Integer::create(1));
  step();
  EXPECT_EQ(SaveHelper::getInstance()->getNumberOfCoins(), 15);
  EXPECT_EQ(bank->coinsLabel->getString(), "15");
  EXPECT_EQ(layer->_pendingReward, "");
}

TEST_F(BankPanelTest, CloseButtonSlidesItOutAndASecondTapRestartsTheSlide) {
  bootIntoBank(0);
  _harness->clearPlayedSounds();
  const std::size_t shown = sent("showAppButtons");
  tapOn(bank->closeButton);
  // The flag drops at the tap, but the scene stays in kStateBank until the panel has parked.
  EXPECT_FALSE(bank->isPresented);
  EXPECT_EQ(_harness->countPlayed("F_menu_click.wav"), 1);
  stepSeconds(0.25f);
  EXPECT_LT(bank->getPositionY(), bank->parkedPosition().y);
  bank->didTapBackButton(bank->closeButton, TouchType::ENDED);
  // Now 0.6 s after the first tap but only 0.35 s after the second. A slide that had not restarted
  // would be parked by this time.
  stepSeconds(0.35f);
  EXPECT_NE(bank->getPosition(), bank->parkedPosition())
      << "the second tap started the slide again";
  EXPECT_EQ(layer->_gameState, GameLayer::kStateBank);
  // The app buttons come back when the slide ends, so neither tap has sent the request yet.
  EXPECT_EQ(sent("showAppButtons"), shown);
  // This brings the restarted slide to 0.35 + 0.25 = 0.6 s, its full time.
  stepSeconds(0.25f);
  EXPECT_EQ(bank->getPosition(), bank->parkedPosition());
  EXPECT_FALSE(bank->isVisible());
  // State, backdrop and title menu are restored together once the panel is parked.
  EXPECT_EQ(layer->_gameState, GameLayer::kStateReady);
  EXPECT_FALSE(layer->_dimmingBackdrop->isVisible());
  EXPECT_EQ(layer->_dimmingBackdrop->getOpacity(), 0);
  EXPECT_TRUE(layer->_logo->isEnabled());
  EXPECT_EQ(sent("showAppButtons"), shown + 1) << "dismissed ran once";

  // The hidden backdrop lets the play area through again.
  _harness->tapPlay();
  step();
  EXPECT_EQ(layer->_gameState, GameLayer::kStatePlaying);
}

}  // namespace
