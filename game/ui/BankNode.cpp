// BankNode: the coins panel's set-up, its slide in and out over the
// scene's dimming backdrop, and its two buttons.
#include "game/ui/BankNode.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/QuilloApp.h"
#include "game/data/SaveHelper.h"
#include "game/platform/VelmoFWHelper.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"
#include "game/world/Fish.h"

namespace {

// Builds a coins panel whose parts are laid out in screen coordinates, then opens and closes it by
// moving the whole node. present slides it down and refreshes the balance; dismiss slides it away,
// and its closing callback, dismissed, hides it and sets the scene back to ready. That same
// callback ends the set-up, so a new panel starts out parked. The buttons act through the scene:
// the video button only notes which reward is pending and asks the platform for a video. Button
// images are looked up as sprite frames, not as separate files.
qe::ui::Button* frameButton(const char* normal, const char* pressed, const char* disabled) {
  return qe::ui::Button::create(normal, pressed, disabled, qe::ui::Widget::TextureResType::PLIST);
}

}  // namespace

BankNode* BankNode::bankNodeWithNode(GameLayer* scene) {
  return qe::initialized(new BankNode(), &BankNode::initWithNode, scene);
}

BankNode::~BankNode() = default;

bool BankNode::initWithNode(GameLayer* scene) {
  Node::init();
  qe::Director* director = qe::Director::getInstance();
  winSize = director->getWinSize();
  winSizeInPixels = director->getWinSizeInPixels();
  visibleSize = director->getVisibleSize();
  gameLayer = scene;
  isPresented = false;

  // Must come first: the base takes its width from borderTop, and present later aligns it with
  // borderBottom.
  createBorder();

  base = qe::Sprite::create("shop_base.png",
                            qe::Rect(0, 0, borderTop->getContentSize().width, kPanelHeight));
  base->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_BOTTOM);
  // Provisional height; present moves the base down to the bottom border each time the panel
  // opens.
  base->setPosition(visibleSize.width / 2, visibleSize.height / 2);
  addChild(base, 0);

  createTopBar();
  createBankItems();

  scene->addChild(this, kZOrder);
  // Besides parking the panel this sets the scene's state to ready, enables the title menu if
  // there is one and shows the app buttons, so those effects also happen during set-up.
  dismissed(this);
  return true;
}

void BankNode::createBorder() {
  const float vw = visibleSize.width, vh = visibleSize.height;
  borderTop = qe::Sprite::createWithSpriteFrameName("bank_frame_border_top.png");
  borderTop->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  // Centres the frame: with a visible width of 320 and a border 300 wide, x is 10, and the right
  // border's outer edge lands at 310.
  const float x = (vw - borderTop->getContentSize().width) / 2;
  const float topHeight = borderTop->getContentSize().height;
  borderTop->setPosition(x, vh);
  addChild(borderTop, 1);

  borderLeft = qe::Sprite::create("shop_frame_border_left.png");
  borderLeft->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  borderLeft->setPosition(x, vh - topHeight);
  // Stretches the side to fill the gap between the top and bottom borders, counting the bottom as
  // high as the top. With borders 20 high the gap is 324 - 40 = 284, so an image 4 high is scaled
  // by 71. An image of zero height keeps its scale, which avoids a division by zero.
  if (borderLeft->getContentSize().height > 0)
    borderLeft->setScaleY((kPanelHeight - 2 * topHeight) / borderLeft->getContentSize().height);
  addChild(borderLeft, 1);

  borderRight = qe::Sprite::create("shop_frame_border_right.png");
  borderRight->setAnchorPoint(qe::Vec2::ANCHOR_TOP_RIGHT);
  borderRight->setPosition(vw - x, vh - topHeight);
  // Reuses the left side's scale, so both side images need the same height.
  borderRight->setScaleY(borderLeft->getScaleY());
  addChild(borderRight, 1);

  borderBottom = qe::Sprite::createWithSpriteFrameName("bank_frame_border_bottom.png");
  borderBottom->setAnchorPoint(qe::Vec2::ANCHOR_BOTTOM_LEFT);
  borderBottom->setPosition(x, vh - kPanelHeight);
  addChild(borderBottom, 1);

  closeButton = frameButton("bank_button_exit.png", "bank_button_exit.png", "bank_button_exit.png");
  closeButton->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  // Centred 5 points in from the frame's top right corner; its z-order of 101 puts it above the
  // title bar's 100.
  closeButton->setPosition(vw - x - 5, vh - 5);
  closeButton->addTouchEventListener([this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
    didTapBackButton(sender, type);
  });
  addChild(closeButton, 101);
}

void BankNode::createTopBar() {
  titleBar = qe::Sprite::createWithSpriteFrameName("bank_title_bar.png");
  const qe::Size bar = titleBar->getContentSize();
  // A plain node whose origin is the bar's top left corner. The image and the coins label hang
  // from it, which is why the label's y is negative.
  topBar = qe::Node::create();
  topBar->setPosition((visibleSize.width - bar.width) / 2, winSize.height - 8);
  titleBar->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  titleBar->setPosition(0, 0);
  topBar->addChild(titleBar, 0);

  coinsLabel = qe::Label::createWithBMFont("RidozIdavirad18.ivu", "0");
  coinsLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  coinsLabel->setPosition(bar.width - 40, -26.8f);
  coinsLabel->setScale(0.5f);
  topBar->addChild(coinsLabel, 0);

  qe::Sprite* coin = qe::Sprite::createWithSpriteFrameName("hud_coin.png");
  coin->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  // Measured inside the title bar image, from its bottom left corner, so y is positive here.
  coin->setPosition(bar.width - 6, bar.height / 2 + 2);
  titleBar->addChild(coin, 100);

  addChild(topBar, 100);
}

void BankNode::createBankItems() {
  // Made before the row because the row takes its size from this image.
  qe::Sprite* rowImage = qe::Sprite::createWithSpriteFrameName("bank_item_bg_video.png");
  const qe::Size row = rowImage->getContentSize();

  videoRow = qe::ui::Layout::create();
  videoRow->setName(kVideoRowName);
  videoRow->setBackGroundColorType(qe::ui::Layout::BackGroundColorType::SOLID);
  videoRow->setBackGroundColor(qe::Color3B::RED);
  videoRow->setContentSize(row);
  videoRow->setTouchEnabled(true);
  videoRow->setAnchorPoint(qe::Vec2(0.5f, 1.0f));
  videoRow->setPosition(qe::Vec2(visibleSize.width / 2, visibleSize.height - 60));
  addChild(videoRow, 0);

  rowImage->setAnchorPoint(qe::Vec2::ANCHOR_BOTTOM_LEFT);
  rowImage->setPosition(0, 0);
  videoRow->addChild(rowImage, 0);

  char text[32];
  // The text follows kVideoReward; with 10 it takes 16 bytes including the terminator, and a
  // longer one would be cut to the buffer.
  std::snprintf(text, sizeof text, "Watch to get %d", kVideoReward);
  qe::Label* label = qe::Label::createWithBMFont("Minecraftia8.fnt", text);
  label->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  label->setPosition(14, row.height / 2);
  label->setScale(0.8f);
  rowImage->addChild(label, 0);

  qe::Sprite* coin = qe::Sprite::createWithSpriteFrameName("hud_coin.png");
  coin->setPosition(180, row.height / 2);
  rowImage->addChild(coin, 0);

  videoButton = frameButton("bank_item_button_video.png", "bank_item_button_video_h.png",
                            "bank_item_button_video.png");
  videoButton->setAnchorPoint(qe::Vec2(1.0f, 0.5f));
  videoButton->setPosition(265, row.height / 2);
  videoButton->addTouchEventListener([this](qe::Ref* sender, qe::ui::Widget::TouchEventType type) {
    didTapVideoButton(sender, type);
  });
  rowImage->addChild(videoButton, 0);
}

// Starts one window height up, much nearer than the parked position, so the whole half second is
// spent on a visible slide. With a visible height of 480 it comes to rest at y = -(480 - 47.5 -
// 324) / 2 = -54.25.
void BankNode::present() {
  isPresented = true;
  setVisible(true);
  setPosition(0, winSize.height);
  qe::AudioEngine::getInstance()->playEffect("F_whoosh.wav", false, 1.0f, 0.0f, 1.0f);
  // Cancels a closing slide that may still be running; its dismissed callback would otherwise hide
  // the panel after it had reopened.
  stopAllActions();
  runAction(qe::EaseSineOut::create(qe::MoveTo::create(kSlideSeconds, openPosition())));
  if (qe::ui::Layout* backdrop = gameLayer->_dimmingBackdrop) {
    // dismissed left the backdrop hidden, so it has to be made visible before the fade can show.
    backdrop->setVisible(true);
    backdrop->stopAllActions();
    backdrop->runAction(qe::FadeIn::create(kSlideSeconds));
  }
  updateCoins();
  base->setPositionY(borderBottom->getPositionY());
}

// isPresented drops at once, but the scene's state, the title menu and the app buttons wait for
// dismissed at the end of the slide.
void BankNode::dismiss() {
  isPresented = false;
  if (gameLayer->_fish) gameLayer->_fish->updateFishImage();
  gameLayer->updateEnvironment("");
  stopAllActions();
  runAction(qe::Sequence::create(
      qe::EaseSineOut::create(qe::MoveTo::create(kSlideSeconds, parkedPosition())),
      qe::CallFuncN::create([this](qe::Node* node) { dismissed(node); })));
  if (qe::ui::Layout* backdrop = gameLayer->_dimmingBackdrop) {
    // Stops an opening fade still in progress, so that two fades do not work on the same opacity.
    backdrop->stopAllActions();
    backdrop->runAction(qe::FadeOut::create(kSlideSeconds));
  }
}

// Reached from the end of the closing slide and directly from initWithNode, so it sets the
// position itself and relies on no earlier slide. The node argument is unused.
void BankNode::dismissed(qe::Node* /*node*/) {
  // Parked out of sight: hidden too, so the frame's walk does not visit it.
  setPosition(parkedPosition());
  setVisible(false);
  if (qe::ui::Layout* backdrop = gameLayer->_dimmingBackdrop) {
    backdrop->setVisible(false);
    // Leaves the backdrop fully clear, ready for the next fade-in.
    backdrop->setOpacity(0);
  }
  gameLayer->_gameState = GameLayer::kStateReady;
  if (gameLayer->_logo) gameLayer->_logo->setEnabled(true);
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showAppButtons();
}

void BankNode::didTapVideoButton(qe::Ref* /*sender*/, qe::ui::Widget::TouchEventType type) {
  if (type != qe::ui::Widget::TouchEventType::ENDED) return;
  // Set before the video is requested, so the scene already knows what to pay when the reward is
  // reported.
  gameLayer->_pendingReward = "coins";
  if (VelmoFWHelper* helper = QuilloApp::getVelmoFWHelper()) helper->showIncentVideo();
}

void BankNode::didTapBackButton(qe::Ref* /*sender*/, qe::ui::Widget::TouchEventType type) {
  // Press and move events are passed over, so one tap gives one click sound and one dismissal.
  if (type != qe::ui::Widget::TouchEventType::ENDED) return;
  gameLayer->playClickSound();
  dismiss();
}

void BankNode::updateCoinsLabel(int coins) { coinsLabel->setString(std::to_string(coins)); }

// Reads the balance afresh from the save; present calls it so that coins earned since the last
// opening are shown.
void BankNode::updateCoins() { updateCoinsLabel(SaveHelper::getInstance()->getNumberOfCoins()); }
