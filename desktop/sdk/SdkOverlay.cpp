#include "desktop/sdk/SdkOverlay.h"

#include <cmath>
#include <cstdio>

#include "desktop/sdk/SdkStandIn.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace {
const char* const kFont = "Minecraftia.ttf";
constexpr float kAppButtonSize = 24.0f;
}  // namespace

SdkOverlay* SdkOverlay::create(SdkStandIn* sdk) {
  auto* overlay = new SdkOverlay(sdk);
  if (!overlay->init() || !overlay->_build()) {
    delete overlay;
    return nullptr;
  }
  overlay->autorelease();
  return overlay;
}

qe::LayerColor* SdkOverlay::_box(const qe::Color4B& color) {
  qe::LayerColor* box = qe::LayerColor::create(color);
  box->setVisible(false);
  addChild(box);
  return box;
}

qe::Label* SdkOverlay::_text(float size) {
  qe::Label* label = qe::Label::createWithTTF(
      "", kFont, size, qe::Size::ZERO, qe::TextHAlignment::CENTER, qe::TextVAlignment::CENTER);
  label->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  return label;
}

bool SdkOverlay::_build() {
  setName(kName);
  _banner = _box(qe::Color4B(40, 40, 48, 255));
  qe::Label* bannerText = _text(10);
  bannerText->setString("BANNER AD");
  bannerText->setName("text");
  _banner->addChild(bannerText);
  _appButtons = _box(qe::Color4B(0, 0, 0, 0));
  // Three promoted-app tiles, each a framed square with its number, so the
  // overlay reads as the platform's buttons and not as part of the game.
  const qe::Color4B tileColors[3] = {{70, 140, 220, 255}, {230, 110, 70, 255}, {90, 180, 90, 255}};
  for (int i = 0; i < 3; ++i) {
    qe::LayerColor* frame =
        qe::LayerColor::create(qe::Color4B(255, 255, 255, 255), kAppButtonSize, kAppButtonSize);
    frame->setPosition(i * (kAppButtonSize + 6.0f), 0.0f);
    qe::LayerColor* tile =
        qe::LayerColor::create(tileColors[i], kAppButtonSize - 4.0f, kAppButtonSize - 4.0f);
    tile->setPosition(2.0f, 2.0f);
    frame->addChild(tile);
    qe::Label* name = _text(12);
    name->setString(std::to_string(i + 1));
    name->setPosition(kAppButtonSize / 2.0f, kAppButtonSize / 2.0f);
    frame->addChild(name, 1);
    _appButtons->addChild(frame);
  }
  _toast = _text(10);
  _toast->setVisible(false);
  addChild(_toast);
  _board = _box(qe::Color4B(10, 30, 60, 235));
  _boardText = _text(10);
  _board->addChild(_boardText);
  _adCard = _box(qe::Color4B(0, 0, 0, 240));
  _adLabel = _text(14);
  _adCard->addChild(_adLabel);
  _alertBox = _box(qe::Color4B(235, 235, 240, 250));
  _alertTitle = _text(12);
  _alertTitle->setColor(qe::Color3B(20, 20, 30));
  _alertMessage = _text(9);
  _alertMessage->setColor(qe::Color3B(40, 40, 50));
  _alertBox->addChild(_alertTitle);
  _alertBox->addChild(_alertMessage);

  _quitBox = _box(qe::Color4B(235, 235, 240, 250));
  qe::Label* question = _text(12);
  question->setColor(qe::Color3B(20, 20, 30));
  question->setString(SdkStandIn::kQuitQuestion);
  question->setName("question");
  _quitBox->addChild(question);
  _quitYes = qe::LayerColor::create(qe::Color4B(60, 60, 80, 255));
  _quitNo = qe::LayerColor::create(qe::Color4B(60, 60, 80, 255));
  for (qe::LayerColor* button : {_quitYes, _quitNo}) {
    qe::Label* label = _text(10);
    label->setString(button == _quitYes ? "Yes" : "No");
    label->setName("label");
    button->addChild(label);
    _quitBox->addChild(button);
  }

  auto* listener = qe::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](qe::Touch*, qe::Event*) { return isModal(); };
  listener->onTouchEnded = [this](qe::Touch* touch, qe::Event*) {
    auto hits = [touch](qe::Node* button) {
      const qe::Vec2 p = button->convertToNodeSpace(touch->getLocation());
      const qe::Size size = button->getContentSize();
      return p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height;
    };
    if (_sdk->view().quitAsked) {
      if (hits(_quitYes))
        _sdk->answerQuit(true);
      else if (hits(_quitNo))
        _sdk->answerQuit(false);
    } else if (!_sdk->view().alerts.empty())
      _sdk->dismissAlert();
    else if (_sdk->view().leaderboardShown >= 0)
      _sdk->dismissLeaderboard();
    refresh();
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

void SdkOverlay::attach() {
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  if (!scene || getParent() == scene) return;
  retain();  // keeps this alive while it moves between scenes
  removeFromParentAndCleanup(false);
  scene->addChild(this, kZOrder);
  release();
}

bool SdkOverlay::isModal() const {
  const SdkStandIn::View& v = _sdk->view();
  return v.ad != SdkStandIn::View::Ad::None || !v.alerts.empty() || v.leaderboardShown >= 0 ||
         v.quitAsked;
}

void SdkOverlay::refresh() {
  qe::Director* director = qe::Director::getInstance();
  const qe::Size size = director->getVisibleSize();
  const qe::Vec2 origin = director->getVisibleOrigin();
  const SdkStandIn::View& v = _sdk->view();
  char line[160];

  // Banner: its height comes in screen pixels.
  const float pixelsPerUnit = director->getScaleY() > 0.0f ? director->getScaleY() : 1.0f;
  _banner->setVisible(v.bannerShown);
  if (v.bannerShown) {
    const float h = v.bannerHeight / pixelsPerUnit;
    _banner->setContentSize(qe::Size(size.width, h));
    _banner->setPosition(origin);
    if (qe::Node* text = _banner->getChildByName("text"))
      text->setPosition(size.width / 2.0f, h / 2.0f);
  }

  _appButtons->setVisible(v.appButtonsShown);
  _appButtons->setPosition(origin.x + v.appButtonsX, origin.y + v.appButtonsY);

  _toast->setVisible(!v.toasts.empty());
  if (!v.toasts.empty()) {
    _toast->setString("NOTIFICATION: " + v.toasts.back());
    _toast->setPosition(origin.x + size.width / 2.0f, origin.y + size.height - 16.0f);
  }

  _board->setVisible(v.leaderboardShown >= 0);
  // The board's text is read from the database once each time it opens.
  const bool boardOpened = v.leaderboardShown >= 0 && v.leaderboardShown != _boardShown;
  _boardShown = v.leaderboardShown;
  if (boardOpened) {
    _board->setContentSize(qe::Size(size.width - 40.0f, size.height - 160.0f));
    _board->setPosition(origin.x + 20.0f, origin.y + 80.0f);
    std::string text;
    for (int lb = 0; lb < 2; ++lb) {
      if (v.leaderboardShown != 2 && v.leaderboardShown != lb) continue;
      text += lb == 0 ? "NORMAL\n" : "EXTREME\n";
      if (auto best = _sdk->database().bestScore(lb)) {
        std::snprintf(line, sizeof(line), "%s  %lld\n", _sdk->settings().playerName.c_str(),
                      static_cast<long long>(best->score));
        text += line;
      }
      for (const SdkFriend& f : _sdk->database().friends(lb)) {
        std::snprintf(line, sizeof(line), "%s  %lld\n", f.name.c_str(),
                      static_cast<long long>(f.score));
        text += line;
      }
      text += "\n";
    }
    _boardText->setString(text + "(tap to close)");
    _boardText->setPosition((size.width - 40.0f) / 2.0f, (size.height - 160.0f) / 2.0f);
  }

  _adCard->setVisible(v.ad != SdkStandIn::View::Ad::None);
  if (v.ad != SdkStandIn::View::Ad::None) {
    _adCard->setContentSize(size);
    _adCard->setPosition(origin);
    const int seconds = static_cast<int>(std::ceil(v.adRemaining));
    std::snprintf(
        line, sizeof(line),
        v.ad == SdkStandIn::View::Ad::Video ? "REWARDED VIDEO\n%d" : "INTERSTITIAL AD\n%d",
        seconds);
    _adLabel->setString(line);
    _adLabel->setPosition(size.width / 2.0f, size.height / 2.0f);
  }

  _alertBox->setVisible(!v.alerts.empty());
  if (!v.alerts.empty()) {
    const qe::Size box(size.width - 60.0f, 90.0f);
    _alertBox->setContentSize(box);
    _alertBox->setPosition(origin.x + 30.0f, origin.y + (size.height - box.height) / 2.0f);
    _alertTitle->setString(v.alerts.front().title);
    _alertTitle->setPosition(box.width / 2.0f, box.height - 22.0f);
    _alertMessage->setString(v.alerts.front().message + "\n\n(tap to close)");
    _alertMessage->setPosition(box.width / 2.0f, box.height / 2.0f - 12.0f);
  }

  _quitBox->setVisible(v.quitAsked);
  if (v.quitAsked) {
    const qe::Size box(size.width - 60.0f, 90.0f);
    _quitBox->setContentSize(box);
    _quitBox->setPosition(origin.x + 30.0f, origin.y + (size.height - box.height) / 2.0f);
    if (qe::Node* question = _quitBox->getChildByName("question"))
      question->setPosition(box.width / 2.0f, box.height - 24.0f);
    const qe::Size button(80.0f, 28.0f);
    _quitYes->setPosition(box.width / 2.0f - button.width - 10.0f, 14.0f);
    _quitNo->setPosition(box.width / 2.0f + 10.0f, 14.0f);
    for (qe::LayerColor* b : {_quitYes, _quitNo}) {
      b->setContentSize(button);
      if (qe::Node* label = b->getChildByName("label"))
        label->setPosition(button.width / 2.0f, button.height / 2.0f);
    }
  }
}
