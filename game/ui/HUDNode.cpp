// HUDNode: layout and the three display sets of the in-play display.
#include "game/ui/HUDNode.h"

#include <cmath>  // Required for: std::floor
#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"

#include "game/daily/SpecialPlatform.h"  // Required for: getLevelPercentage (the mission bar)

namespace {

// Siblings in the scene's layer stack by this value: the display at 10 lies under the title menu
// at 11 and the game-over panel at 13.
constexpr int kZOrder = 10;
constexpr const char* kScoreFont = "MinerCraftory30.fnt";
constexpr const char* kNumbersFont = "quillo_minercraftory_numbers.fnt";
// Under the half-transparent yellow track: white, so the track reads pale gold.
const qe::Color3B kProgressBaseColor(255, 255, 255);

// " %d": a space, then the number.
void setNumber(qe::Label* label, int n) { label->setString(" " + std::to_string(n)); }

}  // namespace

// initWithNode only builds the elements, so the title set is chosen here, after the display joins
// the scene. Without showHudButtons both best labels and both crowns would show on top of each
// other, because each pair shares one position.
HUDNode* HUDNode::hudNodeWithNode(GameLayer* scene) {
  HUDNode* hud = qe::initialized(new HUDNode(), &HUDNode::initWithNode, scene);
  if (!hud) return nullptr;
  scene->addChild(hud, kZOrder);
  hud->showHudButtons();
  return hud;
}

HUDNode::~HUDNode() = default;

bool HUDNode::initWithNode(GameLayer* scene) {
  Node::init();
  _gameLayer = scene;
  const qe::Size visible = qe::Director::getInstance()->getVisibleSize();
  const float w = visible.width, h = visible.height;
  // Divides the two pixel lengths used for the progress fill below, so they become design units:
  // at a factor of 2, the 99-pixel fill is 49.5 units wide.
  const float c = qe::Director::getInstance()->getContentScaleFactor();

  _scoreLabel = qe::Label::createWithBMFont(kScoreFont, "0");
  _scoreLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  _scoreLabel->setPosition(65, h - 29);
  addChild(_scoreLabel);

  _coinIcon = qe::Sprite::createWithSpriteFrameName("hud_coin.png");
  _coinIcon->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  const float iconWidth = _coinIcon->getContentSize().width;
  // Leaves a margin of 2 at the right edge. An icon 20 wide has its centre at w - 12, and the coin
  // number then ends at w - 27 and grows to the left.
  _coinIcon->setPosition(w - iconWidth / 2 - 2, h - 30);
  addChild(_coinIcon);

  _coinsLabel = qe::Label::createWithBMFont(kNumbersFont, "0");
  _coinsLabel->setScale(0.8f);
  _coinsLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  _coinsLabel->setPosition(_coinIcon->getPositionX() - iconWidth / 2 - 5, h - 35);
  addChild(_coinsLabel);

  _crown = qe::Sprite::createWithSpriteFrameName("hud_crown_normal.png");
  _crown->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  _crown->setPosition(w / 2 + 40, h - 29);
  // One spot serves both best labels, since a single difficulty's pair is shown at a time. The
  // labels are anchored on their right edge, so longer numbers grow away from the crown.
  const qe::Vec2 bestPosition(_crown->getPositionX() - _crown->getContentSize().width / 2 - 5,
                              _crown->getPositionY() - 5);

  _bestLabel = qe::Label::createWithBMFont(kNumbersFont, "0");
  _bestLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  _bestLabel->setPosition(bestPosition);
  addChild(_bestLabel);

  _extremeBestLabel = qe::Label::createWithBMFont(kNumbersFont, "0");
  _extremeBestLabel->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_RIGHT);
  _extremeBestLabel->setPosition(bestPosition);
  addChild(_extremeBestLabel);

  addChild(_crown);
  _extremeCrown = qe::Sprite::createWithSpriteFrameName("hud_crown_extreme.png");
  _extremeCrown->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  _extremeCrown->setPosition(_crown->getPosition());
  addChild(_extremeCrown);

  // The progress bar: track, fill, then the frame drawn over both.
  _progressFrame = qe::Sprite::createWithSpriteFrameName("mission_progress_bar.png");
  const qe::Size frameSize = _progressFrame->getContentSize();
  _progressFrame->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  // The frame is anchored on its left edge, so half the leftover width centres it. A frame 200
  // wide on a screen of 320 starts at 60 and ends at 260.
  _progressFrame->setPosition((w - frameSize.width) / 2, h - frameSize.height / 2 - 3);

  _progressTrack =
      qe::Sprite::create("whiteDot.png", qe::Rect(0, 0, frameSize.width - 2, frameSize.height - 2));
  _progressTrack->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  // The track is 2 units narrower than the frame, so this offset comes to 1 and leaves an equal
  // border on both sides.
  _progressTrack->setPosition(_progressFrame->getPositionX() +
                                  (frameSize.width - _progressTrack->getContentSize().width) / 2,
                              _progressFrame->getPositionY());
  _progressTrack->setColor(qe::Color3B(255, 204, 0));
  _progressTrack->setOpacity(127);
  // An opaque base under the half-transparent track, so the track shows one
  // colour over whatever scrolls behind it.
  _progressBase =
      qe::Sprite::create("whiteDot.png", qe::Rect(0, 0, frameSize.width - 2, frameSize.height - 2));
  _progressBase->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  _progressBase->setPosition(_progressTrack->getPosition());
  _progressBase->setColor(kProgressBaseColor);

  _progressFill = qe::Sprite::create("whiteDot.png", qe::Rect(0, 0, 99 / c, frameSize.height - 2));
  // The left anchor fixes the start of the fill, so setMissionProgress can change only the
  // horizontal scale and the bar grows to the right.
  _progressFill->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE_LEFT);
  _progressFill->setPosition(_progressFrame->getPositionX() + 30 / c,
                             _progressTrack->getPositionY());
  _progressFill->setColor(qe::Color3B(25, 150, 0));

  addChild(_progressBase);
  addChild(_progressTrack);
  addChild(_progressFill);
  addChild(_progressFrame);
  // Keeps the bar out of ordinary runs; it stays hidden until showMissionProgressBar is called.
  hideMissionProgressBar();
  return true;
}

// These four setters change text only. Visibility is decided by the set methods below, so a hidden
// label can be updated before it is shown.
void HUDNode::updateScoreLabel(int score) { setNumber(_scoreLabel, score); }
void HUDNode::updateCoinsLabel(int coins) { setNumber(_coinsLabel, coins); }
void HUDNode::updateBestScoreLabel(int best) { setNumber(_bestLabel, best); }
void HUDNode::updateExtremeBestScoreLabel(int best) { setNumber(_extremeBestLabel, best); }

// The choice rests on the saved best, not on the label's text: 19 still shows the pair, 20 hides
// it. The score label is left as it was, so after hideCrownButtonsInMenu it stays hidden until
// hideHudButtons.
void HUDNode::showHudButtons() {
  const bool showNormal = SaveHelper::getInstance()->getBestScore() <= 19;
  _bestLabel->setVisible(showNormal);
  _crown->setVisible(showNormal);
  _extremeBestLabel->setVisible(false);
  _extremeCrown->setVisible(false);
}

void HUDNode::hideHudButtons() {
  // Read at the time of the call. A later change of difficulty does not swap the pairs until this
  // method runs again.
  const bool extreme = _gameLayer->_extremeMode;
  _scoreLabel->setVisible(true);
  _extremeBestLabel->setVisible(extreme);
  _extremeCrown->setVisible(extreme);
  _bestLabel->setVisible(!extreme);
  _crown->setVisible(!extreme);
}

// The coin icon and balance are not touched, so they remain on screen in this state.
void HUDNode::hideCrownButtonsInMenu() {
  _bestLabel->setVisible(false);
  _extremeBestLabel->setVisible(false);
  _crown->setVisible(false);
  _extremeCrown->setVisible(false);
  _scoreLabel->setVisible(false);
}

void HUDNode::showMissionProgressBar() {
  _progressBase->setVisible(true);
  _progressTrack->setVisible(true);
  _progressFill->setVisible(true);
  _progressFrame->setVisible(true);
}

void HUDNode::hideMissionProgressBar() {
  _progressBase->setVisible(false);
  _progressTrack->setVisible(false);
  _progressFill->setVisible(false);
  _progressFrame->setVisible(false);
}

// Without a daily level the fill keeps its last scale. The level's value has to be a fraction from
// 0 to 1, because setMissionProgress clamps anything above 1 to a full bar.
void HUDNode::updateMissionProgress() {
  if (_gameLayer->_specialPlatform == nullptr) return;
  setMissionProgress(_gameLayer->_specialPlatform->getLevelPercentage());
}

void HUDNode::setMissionProgress(float progress) {
  const float width = _progressFill->getContentSize().width;
  // Guards the division below.
  if (width <= 0) return;
  // The inner fmax also turns a NaN into 0, so a progress without a value draws an empty bar.
  const float p = std::fmin(std::fmax(progress, 0.0f), 1.0f);
  // Rounds the visible width down to a whole unit, then turns it back into a scale: with a width
  // of 99, progress 0.5 gives 49.5, cut to 49, and a scale of 49/99.
  _progressFill->setScaleX(std::floor(p * width) / width);
}

void HUDNode::setScoreElementsOpacity(std::uint8_t opacity) {
  // The casts give the list one element type, as labels and sprites are mixed. Hidden elements are
  // set too, so a pair that is shown later matches the rest.
  for (qe::Node* node : {static_cast<qe::Node*>(_scoreLabel), static_cast<qe::Node*>(_coinIcon),
                         static_cast<qe::Node*>(_coinsLabel), static_cast<qe::Node*>(_bestLabel),
                         static_cast<qe::Node*>(_extremeBestLabel), static_cast<qe::Node*>(_crown),
                         static_cast<qe::Node*>(_extremeCrown)}) {
    node->setOpacity(opacity);
  }
}
