// NotificationNode: set-up, slide in, slide out and self-removal of the shop notice.
#include "game/ui/NotificationNode.h"

#include "engine/actions/Actions.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"

// Shows a modal notice that builds itself, attaches itself to the given node and starts sliding
// in, all within the one factory call. The OK button and the back key both end in
// didTapBackButton, which starts the slide out; the end of the panel's slide calls dismissed,
// which detaches the notice. _dismissing marks the point from which the back key is no longer
// taken, while the notice is still on screen.
NotificationNode* NotificationNode::notificationNodeWithNode(qe::Node* node) {
  return qe::initialized(new NotificationNode(), &NotificationNode::initWithNode, node);
}

NotificationNode::~NotificationNode() = default;

bool NotificationNode::initWithNode(qe::Node* node) {
  Node::init();
  qe::Director* director = qe::Director::getInstance();
  winSize = director->getWinSize();
  winSizeInPixels = director->getWinSizeInPixels();
  visibleSize = director->getVisibleSize();
  parentNode = node;

  dim = qe::Sprite::create("blackDot.png", qe::Rect(0, 0, visibleSize.width, visibleSize.height));
  dim->setAnchorPoint(qe::Vec2::ANCHOR_TOP_LEFT);
  dim->setPosition(0, winSize.height);
  dim->setOpacity(kDimOpacity);
  addChild(dim);

  // The shield is added before the panel, so the OK button lies above it and stays reachable.
  auto* shield = qe::MenuItemSprite::create(qe::Sprite::createWithSpriteFrameName("trans.png"),
                                            qe::Sprite::createWithSpriteFrameName("trans.png"),
                                            [this](qe::Ref*) { didTapNothing(); });
  shield->setAnchorPoint(qe::Vec2::ANCHOR_BOTTOM_LEFT);
  shield->setScale(winSizeInPixels.width, winSizeInPixels.height);
  shield->setPosition(0, 0);
  qe::Menu* shieldMenu = qe::Menu::createWithItem(shield);
  shieldMenu->setPosition(0, 0);
  addChild(shieldMenu);

  panel = qe::Node::create();
  panel->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
  addChild(panel);
  panelImage = qe::Sprite::createWithSpriteFrameName("shop_notification_panel.png");
  panelImage->setPosition(0, 0);
  panel->addChild(panelImage);
  okButton = qe::MenuItemSprite::create(
      qe::Sprite::createWithSpriteFrameName("shop_notification_ok.png"),
      qe::Sprite::createWithSpriteFrameName("shop_notification_ok_h.png"),
      [this](qe::Ref*) { didTapBackButton(); });
  // Measured from the panel's centre, so the button travels with the panel during both slides.
  okButton->setPosition(0, -40);
  qe::Menu* okMenu = qe::Menu::createWithItem(okButton);
  okMenu->setPosition(0, 0);
  panel->addChild(okMenu, 1);

  // The back key answers the notice first, as its OK button would; once it
  // slides out the key goes on to what lies below (another notice, the shop).
  qe::EventListenerKeyboard* keys = qe::EventListenerKeyboard::create();
  keys->onKeyReleased = [this](qe::EventKeyboard::KeyCode key, qe::Event* event) {
    if (key != qe::EventKeyboard::KeyCode::KEY_BACK || _dismissing) return;
    event->stopPropagation();
    didTapBackButton();
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(keys, this);

  setPosition(0, winSize.height);
  node->addChild(this, kZOrder);
  present();
  return true;
}

void NotificationNode::present() {
  setPosition(0, 0);
  // Only the panel travels, from one and a half window heights to half: with a height of 480, from
  // y 720 to 240. The dim stays in place and fades over the same time.
  panel->setPosition(winSize.width * 0.5f, winSize.height * 1.5f);
  dim->setOpacity(0);
  dim->runAction(qe::FadeTo::create(kSlideSeconds, kDimOpacity));
  panel->runAction(qe::EaseSineOut::create(
      qe::MoveTo::create(kSlideSeconds, qe::Vec2(winSize.width * 0.5f, winSize.height * 0.5f))));
}

void NotificationNode::dismiss() {
  // Set before the slide starts, so a back key released during it passes on instead of starting a
  // second dismissal.
  _dismissing = true;
  // The fade out starts from full dim even when the notice is dismissed before its fade in has
  // ended.
  dim->setOpacity(kDimOpacity);
  dim->runAction(qe::FadeTo::create(kSlideSeconds, 0));
  // The panel runs this sequence, so the node handed to dismissed is the panel, not the notice;
  // dismissed ignores it and removes the notice itself.
  panel->runAction(qe::Sequence::create(
      qe::EaseSineOut::create(
          qe::MoveTo::create(kSlideSeconds, qe::Vec2(winSize.width * 0.5f, winSize.height * 1.5f))),
      qe::CallFuncN::create([this](qe::Node* node) { dismissed(node); })));
}

void NotificationNode::dismissed(qe::Node* /*node*/) {
  // The listener goes first, because the removal below may release the last reference to the
  // notice.
  qe::EventDispatcher::getInstance()->removeEventListenersForTarget(this);
  removeFromParentAndCleanup(true);
}

void NotificationNode::didTapBackButton() {
  dismiss();
  qe::AudioEngine::getInstance()->playEffect("F_menu_click.wav", false, 1.0f, 0.0f, 0.15f);
}

void NotificationNode::didTapNothing() {}
