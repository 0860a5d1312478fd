/*
 * Builds one scene that exercises buttons, a menu item and a clipped, scrolling list. The touch
 * handlers report through a single status label, which setStatus() finds by name in the scene and
 * widgetDemoStatus() reads back, so a caller can see what a touch did. The sprite sheets are
 * loaded first because the widgets name their images by sprite frame.
 */
#include "desktop/DemoScene.h"

#include <string>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Menu.h"

namespace desktop {

using namespace qe;
using ui::Button;
using ui::Widget;

namespace {

constexpr const char* kFont = "Minecraftia.ttf";

Label* text(const std::string& s, float size) {
  Label* label = Label::createWithTTF(s, kFont, size);
  label->setTextColor(Color4B::WHITE);
  return label;
}

// The cast is unchecked, so the status name must belong to a Label alone. Null when the scene has
// no such child, and setStatus() then does nothing.
Label* statusOf(Scene* scene) {
  return static_cast<Label*>(scene->getChildByName(DemoNames::status));
}

void setStatus(Scene* scene, const std::string& s) {
  if (Label* label = statusOf(scene)) label->setString(s);
}

}  // namespace

Scene* createWidgetDemoScene() {
  auto* frames = SpriteFrameCache::getInstance();
  for (const char* sheet : {"textures.plist", "daily.plist", "foregrounds.plist"})
    frames->addSpriteFramesWithFile(sheet);

  Scene* scene = Scene::create();
  const Size visible = Director::getInstance()->getVisibleSize();
  const float W = visible.width, H = visible.height;
  scene->addChild(LayerColor::create(Color4B(24, 36, 60, 255)), -1);

  Label* title = text("Widget demo", 16);
  // Heights are counted down from the top edge, so the header and buttons keep their spacing on
  // any screen height, while the list region takes up the difference.
  title->setPosition(Vec2(W * 0.5f, H - 24));
  scene->addChild(title);
  Label* status = text("Click a button or drag the list", 10);
  status->setName(DemoNames::status);
  status->setPosition(Vec2(W * 0.5f, H - 48));
  scene->addChild(status);

  // Two buttons: play toggles the retry button between bright and dimmed.
  Button* retry =
      Button::create("button_retry_mission_up.png", "button_retry_mission_down.png",
                     "button_retry_mission_disabled.png", Widget::TextureResType::PLIST);
  retry->setName(DemoNames::retryButton);
  retry->setPosition(Vec2(W * 0.5f, H - 130));
  scene->addChild(retry);
  Button* play = Button::create("button_play_mission_up.png", "button_play_mission_down.png", "",
                                Widget::TextureResType::PLIST);
  play->setName(DemoNames::playButton);
  play->setPosition(Vec2(W * 0.5f, H - 80));
  scene->addChild(play);
  int plays = 0, retries = 0;
  // The counter is copied into the handler and lives there between calls, which is why the lambda
  // is mutable; the local variable stays 0. The scene and button are held as plain pointers, which
  // works because the widgets belong to the scene that the handler changes.
  play->addTouchEventListener([scene, retry, plays](Ref*, Widget::TouchEventType type) mutable {
    // A touch also reports its beginning, moves and cancellation; acting on the end alone gives
    // one count per tap.
    if (type != Widget::TouchEventType::ENDED) return;
    retry->setBright(!retry->isBright());
    setStatus(scene, "play " + std::to_string(++plays) + ": retry is " +
                         (retry->isBright() ? "bright" : "dimmed"));
  });
  retry->addTouchEventListener([scene, retries](Ref*, Widget::TouchEventType type) mutable {
    if (type == Widget::TouchEventType::ENDED)
      setStatus(scene, "retry tapped " + std::to_string(++retries));
    // A touch that is cancelled leaves the retry count as it was.
    if (type == Widget::TouchEventType::CANCELED) setStatus(scene, "retry released outside");
  });

  // A menu item that enables and disables the retry button.
  auto* item = MenuItemSprite::create(
      Sprite::createWithSpriteFrameName("hud_btn_shop.png"),
      Sprite::createWithSpriteFrameName("hud_btn_shop_h.png"), [scene, retry](Ref*) {
        retry->setEnabled(!retry->isEnabled());
        setStatus(scene,
                  std::string("menu item: retry ") + (retry->isEnabled() ? "enabled" : "disabled"));
      });
  item->setName(DemoNames::menuItem);
  item->setPosition(Vec2(W * 0.5f, H - 178));
  scene->addChild(Menu::create({item}), 1);

  // A list of rows inside a clipping rectangle; the frame shows the region.
  const Rect region(20, 24, W - 40, H - 240);
  // Four units larger than the region and shifted by two, which leaves a border two units wide on
  // each side. The clip is added at z order 1, so the list covers the rest of this rectangle.
  auto* frame =
      LayerColor::create(Color4B(90, 110, 150, 255), region.size.width + 4, region.size.height + 4);
  frame->setPosition(Vec2(region.origin.x - 2, region.origin.y - 2));
  scene->addChild(frame);
  auto* clip = ClippingRectangleNode::create(region);
  clip->setName(DemoNames::clip);
  scene->addChild(clip, 1);
  auto* list = ui::ListView::create();
  list->setName(DemoNames::list);
  list->setDirection(ui::ListView::Direction::VERTICAL);
  // Dragging stops at the first and last row instead of running past them.
  list->setBounceEnabled(false);
  list->setContentSize(region.size);
  // The clipping node itself stays at the origin, so the region's scene coordinates also serve as
  // the list's position inside it.
  list->setPosition(region.origin);
  clip->addChild(list);
  // Each row takes 36 units plus margins of 2 above and below, so sixteen need 640. On a screen
  // 480 high the region has 240, and the list has to scroll.
  for (int i = 0; i < 16; ++i) {
    auto* row = ui::Layout::create();
    row->setContentSize(Size(region.size.width, 36));
    row->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    row->setBackGroundColor(i % 2 ? Color3B(40, 60, 90) : Color3B(50, 75, 110));
    auto* parameter = ui::LinearLayoutParameter::create();
    parameter->setGravity(ui::LinearLayoutParameter::LinearGravity::LEFT);
    parameter->setMargin(ui::Margin(0, 2, 0, 2));
    row->setLayoutParameter(parameter);
    Label* name = text("Row " + std::to_string(i + 1), 10);
    // Anchored at its left edge, so "Row 1" and "Row 16" both start at x 10; y 18 is half the
    // row's height.
    name->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    name->setPosition(Vec2(10, 18));
    row->addChild(name);
    Button* buy = Button::create("shop_item_button_buy.png", "shop_item_button_buy_h.png", "",
                                 Widget::TextureResType::PLIST);
    // Places the centre so that the right edge stays 6 units inside the row whatever the image's
    // width. In a row 280 wide, a button 40 wide is centred at 254 and ends at 274.
    buy->setPosition(Vec2(region.size.width - 6 - buy->getContentSize().width * 0.5f, 18));
    // The index is captured by value, so each row's handler keeps its own number after the loop
    // has moved on.
    buy->addTouchEventListener([scene, i](Ref*, Widget::TouchEventType type) {
      if (type == Widget::TouchEventType::ENDED)
        setStatus(scene, "row " + std::to_string(i + 1) + " tapped");
    });
    row->addChild(buy);
    list->pushBackCustomItem(row);
  }
  return scene;
}

std::string widgetDemoStatus(Scene* scene) {
  // A null scene or a missing label gives an empty string.
  Label* label = scene ? statusOf(scene) : nullptr;
  return label ? label->getString() : std::string();
}

}  // namespace desktop
