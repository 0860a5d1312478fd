/*
 * Builds one scene that exercises batched sprites, running actions and both kinds of label.
 * createTestScene first sets the search paths and the design resolution, because loading and
 * layout depend on them, then loads four sheets through loadSheet. Each group of sprites is built
 * only if its sheet loaded; background and ground fall back to plain colour layers, while the
 * labels are added in any case. Scene z-orders run from background 0 through foreground 4, labels
 * 10 and title 11 to the fish at 12.
 */
#include "tests/support/TestScene.h"

#include <algorithm>  // Required for: std::max
#include <string>

#include "engine/actions/Actions.h"
#include "engine/actions/Animate.h"
#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"

namespace qe::test {
namespace {

using namespace qe;

// True only when both the frame list and its texture loaded; a failed list returns before the
// image is tried.
bool loadSheet(const char* plist, const char* png, bool aliased) {
  if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist)) return false;
  Texture* texture = TextureCache::getInstance()->addImage(png);
  if (texture && aliased) texture->setAliasTexParameters();
  return texture != nullptr;
}

Sprite* frame(const char* name) { return Sprite::createWithSpriteFrameName(name); }

}  // namespace

Scene* createTestScene() {
  FileUtils* files = FileUtils::getInstance();
  files->addSearchPath("Sounds", true);
  files->addSearchPath("Images", true);
  // Set up like the game: 320 x 480 design units, fixed width, half-size art.
  Director* director = Director::getInstance();
  // Has to precede getWinSize below, whose result places most of the scene. With fixed width the
  // height follows the window's shape: a 640 x 960 window gives 320 x 480.
  director->setDesignResolutionSize(320.0f, 480.0f, ResolutionPolicy::FIXED_WIDTH);
  director->setContentScaleFactor(0.5f);
  Scene* scene = Scene::create();
  const Size win = director->getWinSize();

  const bool fish = loadSheet("fish.plist", "fish.png", true);
  const bool backgrounds = loadSheet("backgrounds.plist", "backgrounds.png", true);
  const bool foregrounds = loadSheet("foregrounds.plist", "foregrounds.png", true);
  const bool textures = loadSheet("textures.plist", "textures.png", true);

  if (backgrounds) {
    SpriteBatchNode* batch = SpriteBatchNode::create("backgrounds.png");
    Sprite* bg = frame("basebg.png");
    // Stretches the picture to the window, separately in x and y. The max with 1 avoids a division
    // by zero for an empty frame.
    bg->setScale(win.width / std::max(bg->getContentSize().width, 1.0f),
                 win.height / std::max(bg->getContentSize().height, 1.0f));
    bg->setPosition(win.width / 2, win.height / 2);
    batch->addChild(bg);
    // Scales run 0.5, 0.6, 0.7, 0.8, 0.9, 0.5 and x goes from 40 to 290 in steps of 50. (i * 3) %
    // 5 gives 0, 3, 1, 4, 2, 0, so the heights are 170, 305, 215, 350, 260, 170 and neighbours do
    // not line up.
    for (int i = 0; i < 6; ++i) {
      Sprite* small = frame("basefishes.png");
      small->setScale(0.5f + 0.1f * static_cast<float>(i % 5));
      small->setPosition(40.0f + 50.0f * static_cast<float>(i),
                         170.0f + 45.0f * static_cast<float>((i * 3) % 5));
      batch->addChild(small);
    }
    Sprite* city = frame("basecity.png");
    // Puts the lower edge 40 units below the window's bottom.
    city->setPosition(win.width / 2, city->getContentSize().height / 2 - 40);
    batch->addChild(city);
    scene->addChild(batch, 0);
  } else {
    scene->addChild(LayerColor::create(Color4B(40, 110, 170, 255)), 0);
  }

  if (foregrounds) {
    SpriteBatchNode* batch = SpriteBatchNode::create("foregrounds.png");
    Sprite* up = frame("basecolumn_up.png");
    up->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    up->setPosition(230, 300);
    batch->addChild(up, 4);
    Sprite* down = frame("basecolumn_up.png");
    down->setAnchorPoint(Vec2::ANCHOR_MIDDLE_BOTTOM);
    // The flip works about the bottom anchor, so this column hangs down from 194 while the other
    // rises from 300. The gap is 106 units, and the coin at 247 sits in its middle.
    down->setScaleY(-1);
    down->setPosition(230, 194);
    batch->addChild(down, 4);
    Sprite* coin = frame("gamecoin_1.png");
    coin->setPosition(230, 247);
    RefPtr<Animation> spin = Animation::create();
    for (int i = 1; i <= 6; ++i)
      spin->addSpriteFrameWithName("gamecoin_" + std::to_string(i) + ".png");
    // Six frames of 0.1125 s make one turn last 0.675 s.
    spin->setDelayPerUnit(0.1125f);
    coin->runAction(RepeatForever::create(Animate::create(spin.get())));
    batch->addChild(coin, 4);
    for (int i = 0; i < 2; ++i) {
      Sprite* sand = frame("basesand.png");
      // The second tile starts at width - 1, overlapping the first by one unit so that no seam
      // shows between them.
      sand->setPosition(
          sand->getContentSize().width * (0.5f + static_cast<float>(i)) - static_cast<float>(i),
          sand->getContentSize().height / 2 - 40);
      // 8 ranks the sand above the columns and coin inside this batch; against the rest of the
      // scene the batch's own 4 counts.
      batch->addChild(sand, 8);
    }
    scene->addChild(batch, 4);
  } else {
    scene->addChild(LayerColor::create(Color4B(200, 170, 90, 255), win.width, 67.5f), 4);
  }

  if (fish) {
    SpriteBatchNode* batch = SpriteBatchNode::create("fish.png");
    // The parts get no position of their own, so they lie on top of each other and move as one
    // with the batch.
    for (const char* part : {"prop_baseskin_1.png", "prop_basefin_1.png", "prop_basehat.png",
                             "prop_baseglasses.png"}) {
      batch->addChild(frame(part));
    }
    batch->setPosition(90, 260);
    // Up 24 units and down 24 again in 1.2 s; the moves cancel out, so the endless repeat does not
    // drift.
    batch->runAction(RepeatForever::create(
        Sequence::create(EaseSineInOut::create(MoveBy::create(0.6f, Vec2(0, 24))),
                         EaseSineInOut::create(MoveBy::create(0.6f, Vec2(0, -24))))));
    scene->addChild(batch, 12);
  }

  if (textures) {
    Sprite* title = frame("title@2x.png");
    title->setPosition(win.width / 2, win.height - 150);
    scene->addChild(title, 11);
    Sprite* tap = frame("tap_to_start.png");
    // With the anchor on the right edge, x = win.width makes the sprite end flush with the
    // window's side.
    tap->setAnchorPoint(Vec2::ANCHOR_MIDDLE_RIGHT);
    tap->setPosition(win.width, win.height - 270);
    scene->addChild(tap, 11);
  }

  Label* score = Label::createWithBMFont("MinerCraftory30.fnt", " 42");
  score->setPosition(65, win.height - 29);
  scene->addChild(score, 10);
  Label* message = Label::createWithBMFont("RidozIdavirad18.ivu", "TAP TO RESTART");
  message->setScale(0.5f);
  message->setPosition(win.width / 2, 120);
  scene->addChild(message, 10);
  // Laid out at size 120 and scaled by 0.1, the text shows at about 12 units and its outline of 8
  // at about 0.8.
  Label* name = Label::createWithTTF("drawing test", "Minecraftia.ttf", 120, Size::ZERO,
                                     TextHAlignment::CENTER);
  name->setScale(0.1f);
  name->enableOutline(Color4B(0, 0, 0, 255), 8);
  name->setPosition(90, 300);
  scene->addChild(name, 10);
  return scene;
}

}  // namespace qe::test
