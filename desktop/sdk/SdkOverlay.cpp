#include "desktop/sdk/SdkOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/sdk/SdkStandIn.h"
#include "engine/app/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {
const char* const kFont = "Minecraftia.ttf";
constexpr float kAppButtonSize = 24.0f;
constexpr float kAppButtonGap = 6.0f;
// Text sizes: the face's pixels fall on whole design units at multiples of 8.
constexpr float kSmallText = 8.0f, kLargeText = 16.0f;
// The toast's height, and its gap above the bottom edge or the banner.
constexpr float kToastHeight = 30.0f, kToastGap = 28.0f;

// Gives a box a light frame and a drop shadow, drawn before the box itself.
void frameBox(qe::Node* box, const qe::Color4B& frame) {
  // Both parts are plain children with names, because sizeBox() finds them by name later. The
  // negative orders put the shadow lowest and the frame between it and the box.
  qe::LayerColor* shadow = qe::LayerColor::create(qe::Color4B(0, 0, 0, 120));
  shadow->setName("shadow");
  box->addChild(shadow, -2);
  qe::LayerColor* border = qe::LayerColor::create(frame);
  border->setName("frame");
  box->addChild(border, -1);
}

// Sizes a framed box, its 2 unit frame and its shadow (3 units down and right).
void sizeBox(qe::Node* box, const qe::Size& size) {
  // Positions are relative to the box's lower left corner. A 28 by 20 box gets a 32 by 24 frame at
  // (-2, -2), and the shadow of equal size sits at (1, -5), which is the frame moved by 3 and -3.
  // Boxes without these children just get the size.
  box->setContentSize(size);
  const qe::Size outer(size.width + 4.0f, size.height + 4.0f);
  if (qe::Node* border = box->getChildByName("frame")) {
    border->setContentSize(outer);
    border->setPosition(-2.0f, -2.0f);
  }
  if (qe::Node* shadow = box->getChildByName("shadow")) {
    shadow->setContentSize(outer);
    shadow->setPosition(1.0f, -5.0f);
  }
}

// Compares p with the box's own position, so both must be in the same coordinates; it suits direct
// children of the overlay. The edges count as inside, the frame around the box does not, and a
// hidden box contains nothing.
bool inside(const qe::Node* box, const qe::Vec2& p) {
  if (!box->isVisible()) return false;
  const qe::Vec2 at = box->getPosition();
  const qe::Size size = box->getContentSize();
  return p.x >= at.x && p.y >= at.y && p.x <= at.x + size.width && p.y <= at.y + size.height;
}
}  // namespace

// Returns null when a step fails, after deleting the half-built object. On success the overlay is
// autoreleased, so the caller has to hold a reference to keep it.
SdkOverlay* SdkOverlay::create(SdkStandIn* sdk) {
  auto* overlay = new SdkOverlay(sdk);
  if (!overlay->init() || !overlay->_build()) {
    delete overlay;
    return nullptr;
  }
  overlay->autorelease();
  return overlay;
}

// Boxes start hidden and without a size; refresh() shows and sizes them.
qe::LayerColor* SdkOverlay::_box(const qe::Color4B& color) {
  qe::LayerColor* box = qe::LayerColor::create(color);
  box->setVisible(false);
  addChild(box);
  return box;
}

// The centre anchor means that setPosition() places the middle of the text. The label has no
// parent yet, so the caller must add it to a box.
qe::Label* SdkOverlay::_text(float size) {
  qe::Label* label = qe::Label::createWithTTF(
      "", kFont, size, qe::Size::ZERO, qe::TextHAlignment::CENTER, qe::TextVAlignment::CENTER);
  label->setAnchorPoint(qe::Vec2(0.5f, 0.5f));
  return label;
}

// Builds the node tree in one go and keeps pointers to the parts that refresh() changes often; the
// rest are found by name.
bool SdkOverlay::_build() {
  setName(kName);
  _banner = _box(qe::Color4B(40, 40, 48, 255));
  // The fixed texts are set when their box first shows (refresh): a run that
  // shows none of them draws no TrueType text and loads no font.
  qe::Label* bannerText = _text(kSmallText);
  bannerText->setName("text");
  _banner->addChild(bannerText);
  // Three promoted-app tiles, each a framed, shadowed square with its number,
  // so they read as the platform's buttons and not as part of the game. The
  // container spans the row, so its box is where the tiles take taps.
  _appButtons = _box(qe::Color4B(0, 0, 0, 0));
  // Three tiles of 24 and two gaps of 6 make the row 84 wide and 24 high. The size matters
  // although the box is transparent, because _covers() tests taps against it.
  _appButtons->setContentSize(qe::Size(3 * kAppButtonSize + 2 * kAppButtonGap, kAppButtonSize));
  const qe::Color4B tileColors[3] = {{70, 140, 220, 255}, {230, 110, 70, 255}, {90, 180, 90, 255}};
  // Frames stand at x 0, 30 and 60. Each holds a 20 by 20 tile inset by 2, which leaves a white
  // border of 2 around it.
  for (int i = 0; i < 3; ++i) {
    qe::LayerColor* frame =
        qe::LayerColor::create(qe::Color4B(255, 255, 255, 255), kAppButtonSize, kAppButtonSize);
    frame->setPosition(i * (kAppButtonSize + kAppButtonGap), 0.0f);
    qe::LayerColor* shadow =
        qe::LayerColor::create(qe::Color4B(0, 0, 0, 120), kAppButtonSize, kAppButtonSize);
    shadow->setPosition(frame->getPositionX() + 2.0f, -3.0f);
    // Added before its frame, and to the row rather than the frame, so that it lies behind.
    _appButtons->addChild(shadow);
    qe::LayerColor* tile =
        qe::LayerColor::create(tileColors[i], kAppButtonSize - 4.0f, kAppButtonSize - 4.0f);
    tile->setPosition(2.0f, 2.0f);
    frame->addChild(tile);
    _appNumbers[i] = _text(kLargeText);
    _appNumbers[i]->setPosition(kAppButtonSize / 2.0f, kAppButtonSize / 2.0f);
    // Order 1 keeps the number above the tile, which is added with the default order.
    frame->addChild(_appNumbers[i], 1);
    _appButtons->addChild(frame);
  }
  // The toast: light text on a dark framed card near the bottom, clear of the
  // game's top buttons.
  _toastBox = _box(qe::Color4B(30, 34, 48, 255));
  frameBox(_toastBox, qe::Color4B(200, 205, 220, 255));
  _toast = _text(kSmallText);
  _toastBox->addChild(_toast);
  _board = _box(qe::Color4B(10, 30, 60, 255));
  frameBox(_board, qe::Color4B(200, 215, 240, 255));
  _boardText = _text(kSmallText);
  // The fixed name lets other code find this label in the tree.
  _boardText->setName(kBoardTextName);
  _board->addChild(_boardText);
  // Ads cover the whole screen, opaque, so nothing of the game shows through;
  // the countdown stands in a framed chip at the top right, the ad's name in
  // the middle.
  _adCard = _box(qe::Color4B(0, 0, 0, 255));
  _adLabel = _text(kLargeText);
  _adCard->addChild(_adLabel);
  _adCountdown = qe::LayerColor::create(qe::Color4B(40, 40, 50, 255));
  frameBox(_adCountdown, qe::Color4B(220, 220, 230, 255));
  // A child of the ad card, so it appears and disappears with the card and is placed relative to
  // it.
  _adCard->addChild(_adCountdown);
  _adSeconds = _text(kSmallText);
  _adCountdown->addChild(_adSeconds);
  _alertBox = _box(qe::Color4B(235, 235, 240, 255));
  frameBox(_alertBox, qe::Color4B(60, 60, 75, 255));
  _alertTitle = _text(kLargeText);
  _alertTitle->setColor(qe::Color3B(20, 20, 30));
  _alertMessage = _text(kSmallText);
  _alertMessage->setColor(qe::Color3B(40, 40, 50));
  _alertBox->addChild(_alertTitle);
  _alertBox->addChild(_alertMessage);

  _quitBox = _box(qe::Color4B(235, 235, 240, 255));
  frameBox(_quitBox, qe::Color4B(60, 60, 75, 255));
  qe::Label* question = _text(kLargeText);
  question->setColor(qe::Color3B(20, 20, 30));
  question->setName("question");
  _quitBox->addChild(question);
  // No size is given here; refresh() sets it, and the tap test in onTouchEnded reads that size.
  _quitYes = qe::LayerColor::create(qe::Color4B(60, 60, 80, 255));
  _quitNo = qe::LayerColor::create(qe::Color4B(60, 60, 80, 255));
  for (qe::LayerColor* button : {_quitYes, _quitNo}) {
    qe::Label* label = _text(kSmallText);
    label->setName("label");
    button->addChild(label);
    _quitBox->addChild(button);
  }

  auto* listener = qe::EventListenerTouchOneByOne::create();
  // A touch that this listener claims does not go on to the game beneath.
  listener->setSwallowTouches(true);
  // Claims the touch only where the overlay covers it. coversPoint below uses the same test, so
  // the two cannot disagree.
  listener->onTouchBegan = [this](qe::Touch* touch, qe::Event*) {
    return _covers(touch->getLocation());
  };
  listener->coversPoint = [this](const qe::Vec2& p) { return _covers(p); };
  // Acts when the finger lifts and handles one thing per tap: the quit question first, then the
  // front alert, then the leaderboard. While the quit question is up, a tap beside its buttons
  // does nothing. No branch asks for an ad to end, so a tap is not what closes one.
  listener->onTouchEnded = [this](qe::Touch* touch, qe::Event*) {
    // The buttons are nested in _quitBox, so the point is converted to each button's own space
    // rather than compared with positions as inside() does.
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
    // Shows the result of the tap at once instead of waiting for the next frame.
    refresh();
  };
  qe::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, this);
  return true;
}

// Cheap to call each frame: it returns at once when no scene is running or the overlay is already
// in the running one.
void SdkOverlay::attach() {
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  if (!scene || getParent() == scene) return;
  retain();  // keeps this alive while it moves between scenes
  // Removed without cleanup because the same node goes straight into the next scene and must keep
  // working there.
  removeFromParentAndCleanup(false);
  scene->addChild(this, kZOrder);
  release();
}

// A modal state covers the whole screen. Otherwise just the toast and the tile row take touches;
// the banner is not tested, so a tap on it is left to the game.
bool SdkOverlay::_covers(const qe::Vec2& point) const {
  return isModal() || inside(_toastBox, point) || inside(_appButtons, point);
}

// True while an ad, an alert, a leaderboard or the quit question is up. leaderboardShown is
// negative when no board is open.
bool SdkOverlay::isModal() const {
  const SdkStandIn::View& v = _sdk->view();
  return v.ad != SdkStandIn::View::Ad::None || !v.alerts.empty() || v.leaderboardShown >= 0 ||
         v.quitAsked;
}

// Collects the values that decide what refresh() draws. A new visible value has to be added here
// and to Shown, or a change in it alone will not cause a redraw.
SdkOverlay::Shown SdkOverlay::_nowShowing() const {
  qe::Director* director = qe::Director::getInstance();
  const SdkStandIn::View& v = _sdk->view();
  Shown shown;
  shown.size = director->getVisibleSize();
  shown.origin = director->getVisibleOrigin();
  shown.pixelsPerUnit = director->getScaleY();
  shown.banner = v.bannerShown;
  shown.bannerHeight = v.bannerHeight;
  shown.appButtons = v.appButtonsShown;
  shown.appButtonsX = v.appButtonsX;
  shown.appButtonsY = v.appButtonsY;
  shown.toastShown = !v.toasts.empty();
  // The newest toast is shown, whereas alerts are taken from the front, oldest first.
  if (shown.toastShown) shown.toast = v.toasts.back();
  shown.leaderboard = v.leaderboardShown;
  shown.ad = static_cast<int>(v.ad);
  // Whole seconds rounded up, so a running ad causes one redraw per second and not one per frame:
  // 4.2 and 4.9 both give 5.
  if (v.ad != SdkStandIn::View::Ad::None)
    shown.adSeconds = static_cast<int>(std::ceil(v.adRemaining));
  shown.alertShown = !v.alerts.empty();
  if (shown.alertShown) {
    shown.alertTitle = v.alerts.front().title;
    shown.alertMessage = v.alerts.front().message;
  }
  shown.quitAsked = v.quitAsked;
  return shown;
}

// Runs each frame and after taps, and returns early while nothing visible has changed. Past that
// point it lays out each visible box again, apart from the leaderboard, whose text needs database
// reads.
void SdkOverlay::refresh() {
  Shown shown = _nowShowing();
  if (_shown == shown) return;
  _shown = std::move(shown);
  qe::Director* director = qe::Director::getInstance();
  const qe::Size size = director->getVisibleSize();
  const qe::Vec2 origin = director->getVisibleOrigin();
  const SdkStandIn::View& v = _sdk->view();
  char line[160];

  // Banner: its height comes in screen pixels.
  const float pixelsPerUnit = director->getScaleY() > 0.0f ? director->getScaleY() : 1.0f;
  _banner->setVisible(v.bannerShown);
  if (v.bannerShown) {
    // Screen pixels become scene units by dividing by the scale: 100 pixels at a scale of 2 are 50
    // units. A scale of zero or less counts as 1, which avoids a division by zero.
    const float h = v.bannerHeight / pixelsPerUnit;
    _banner->setContentSize(qe::Size(size.width, h));
    _banner->setPosition(origin);
    if (auto* text = dynamic_cast<qe::Label*>(_banner->getChildByName("text"))) {
      text->setString("BANNER AD");
      text->setPosition(size.width / 2.0f, h / 2.0f);
    }
  }

  _appButtons->setVisible(v.appButtonsShown);
  // Texts are set inside the visible branches, so a hidden box does not cause its font to load.
  if (v.appButtonsShown) {
    for (int i = 0; i < 3; ++i) _appNumbers[i]->setString(std::to_string(i + 1));
  }
  _appButtons->setPosition(origin.x + v.appButtonsX, origin.y + v.appButtonsY);

  _toastBox->setVisible(!v.toasts.empty());
  if (!v.toasts.empty()) {
    // Set before the measuring below, since the box takes its size from the text.
    _toast->setString(v.toasts.back());
    const float width =
        std::min(size.width - 20.0f, std::max(120.0f, _toast->getContentSize().width + 16.0f));
    // At least 30 high, growing with the text plus 10. The width above is the text plus 16, at
    // least 120, but never more than the screen less 20: on a 320 wide screen a 60 wide text gives
    // 120 and a 400 wide one gives 300.
    const float height = std::max(kToastHeight, _toast->getContentSize().height + 10.0f);
    sizeBox(_toastBox, qe::Size(width, height));
    // Lifts the toast clear of the banner: a banner of 50 units puts its lower edge at 78 above
    // the origin, and without one it is at 28.
    const float above = v.bannerShown ? v.bannerHeight / pixelsPerUnit : 0.0f;
    _toastBox->setPosition(origin.x + (size.width - width) / 2.0f, origin.y + above + kToastGap);
    _toast->setPosition(width / 2.0f, height / 2.0f);
  }

  _board->setVisible(v.leaderboardShown >= 0);
  // The board's text is read from the database once each time it opens.
  const bool boardOpened = v.leaderboardShown >= 0 && v.leaderboardShown != _boardShown;
  // Recorded on closing too, when the value is negative, so opening the same board again counts as
  // an opening and reads fresh scores.
  _boardShown = v.leaderboardShown;
  if (boardOpened) {
    // Leaves 20 units free at each side and 80 above and below: 280 by 320 on a 320 by 480 screen.
    sizeBox(_board, qe::Size(size.width - 40.0f, size.height - 160.0f));
    _board->setPosition(origin.x + 20.0f, origin.y + 80.0f);
    std::string text;
    for (int lb = 0; lb < 2; ++lb) {
      // 0 and 1 select a single board, and 2 shows both, one after the other.
      if (v.leaderboardShown != 2 && v.leaderboardShown != lb) continue;
      text += lb == 0 ? "NORMAL\n" : "EXTREME\n";
      // The player among the friends, ranked by score (the player first on a tie).
      std::vector<std::pair<std::string, long long>> rows;
      // A player without a stored score has no row. This row goes in before the friends, and the
      // stable sort depends on that for the tie rule.
      if (auto best = _sdk->database().bestScore(lb))
        rows.emplace_back(_sdk->settings().playerName, static_cast<long long>(best->score));
      for (const SdkFriend& f : _sdk->database().friends(lb))
        rows.emplace_back(f.name, static_cast<long long>(f.score));
      std::stable_sort(rows.begin(), rows.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      for (const auto& [name, score] : rows) {
        std::snprintf(line, sizeof(line), "%s  %lld\n", name.c_str(), score);
        text += line;
      }
      text += "\n";
    }
    _boardText->setString(text + "(tap to close)");
    _boardText->setPosition((size.width - 40.0f) / 2.0f, (size.height - 160.0f) / 2.0f);
  }

  // The card takes the full visible size. Its children are placed from its own corner, so the
  // origin is added for the card alone.
  _adCard->setVisible(v.ad != SdkStandIn::View::Ad::None);
  if (v.ad != SdkStandIn::View::Ad::None) {
    _adCard->setContentSize(size);
    _adCard->setPosition(origin);
    // Rounded up in the same way as in _nowShowing(), so the number drawn matches the one that
    // triggered the redraw, and 1 stays until the time has run out.
    const int seconds = static_cast<int>(std::ceil(v.adRemaining));
    _adLabel->setString(v.ad == SdkStandIn::View::Ad::Video ? "REWARDED VIDEO" : "INTERSTITIAL AD");
    _adLabel->setPosition(size.width / 2.0f, size.height * 0.7f);
    std::snprintf(line, sizeof(line), "%d", seconds);
    _adSeconds->setString(line);
    const qe::Size chip(28.0f, 20.0f);
    sizeBox(_adCountdown, chip);
    // The chip's lower left corner, 12 units in from the top and right edges: (280, 448) on a 320
    // by 480 screen.
    _adCountdown->setPosition(size.width - chip.width - 12.0f, size.height - chip.height - 12.0f);
    _adSeconds->setPosition(chip.width / 2.0f, chip.height / 2.0f);
  }

  _alertBox->setVisible(!v.alerts.empty());
  // One alert is drawn at a time; a later one is shown when it has become the front of the list.
  if (!v.alerts.empty()) {
    const qe::Size box(size.width - 60.0f, 90.0f);
    sizeBox(_alertBox, box);
    // Margins of 30 at the sides and centred in height: on a 320 by 480 screen the box is 260 by
    // 90 at (30, 195).
    _alertBox->setPosition(origin.x + 30.0f, origin.y + (size.height - box.height) / 2.0f);
    _alertTitle->setString(v.alerts.front().title);
    _alertTitle->setPosition(box.width / 2.0f, box.height - 22.0f);
    _alertMessage->setString(v.alerts.front().message + "\n\n(tap to close)");
    _alertMessage->setPosition(box.width / 2.0f, box.height / 2.0f - 12.0f);
  }

  _quitBox->setVisible(v.quitAsked);
  if (v.quitAsked) {
    const qe::Size box(size.width - 60.0f, 90.0f);
    sizeBox(_quitBox, box);
    _quitBox->setPosition(origin.x + 30.0f, origin.y + (size.height - box.height) / 2.0f);
    if (auto* question = dynamic_cast<qe::Label*>(_quitBox->getChildByName("question"))) {
      question->setString(SdkStandIn::kQuitQuestion);
      question->setPosition(box.width / 2.0f, box.height - 24.0f);
    }
    const qe::Size button(80.0f, 28.0f);
    // The buttons stand 10 units either side of the middle. In a 260 wide box Yes begins at 40 and
    // ends at 120, and No begins at 140.
    _quitYes->setPosition(box.width / 2.0f - button.width - 10.0f, 14.0f);
    _quitNo->setPosition(box.width / 2.0f + 10.0f, 14.0f);
    for (qe::LayerColor* b : {_quitYes, _quitNo}) {
      // This size is also the tap area that onTouchEnded tests.
      b->setContentSize(button);
      if (auto* label = dynamic_cast<qe::Label*>(b->getChildByName("label"))) {
        label->setString(b == _quitYes ? "Yes" : "No");
        label->setPosition(button.width / 2.0f, button.height / 2.0f);
      }
    }
  }
}

}  // namespace desktop
