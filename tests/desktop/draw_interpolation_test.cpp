// Drawing between ticks: a frame shows each changed node blended between its
// two last ticks and the tick's own values come back right after; a new node
// or one that jumped is drawn where it is; and a whole autopilot session
// ticks exactly the same with a blended frame drawn after every tick as
// without any.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "desktop/Autopilot.h"
#include "engine/app/Director.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/DrawInterpolation.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "game/scene/GameLayer.h"
#include "game/world/Column.h"
#include "game/world/Fish.h"
#include "tests/support/GameHarness.h"

namespace {

TEST(DrawInterpolation, BlendsChangedNodesForTheDrawOnlyAndLeavesNewOrJumpingOnes) {
  qe::Director::getInstance();  // the scene host that nodes need
  qe::RefPtr<qe::Node> root(qe::Node::create());
  qe::Node* moving = qe::Node::create();
  qe::Node* jumping = qe::Node::create();
  root->addChild(moving);
  root->addChild(jumping);
  moving->setOpacity(100);
  qe::DrawInterpolation interpolation;
  interpolation.recordTick(root.get());
  moving->setPosition(10.0f, -4.0f);
  moving->setRotation(20.0f);
  moving->setScale(2.0f);
  moving->setOpacity(200);
  jumping->setPosition(500.0f, 0.0f);
  qe::Node* born = qe::Node::create();
  born->setPosition(30.0f, 30.0f);
  root->addChild(born);
  interpolation.recordTick(root.get());
  EXPECT_EQ(interpolation.size(), 4u);

  bool drawn = false;
  interpolation.drawBetween(0.25f, [&] {
    drawn = true;
    EXPECT_FLOAT_EQ(moving->getPositionX(), 2.5f);
    EXPECT_FLOAT_EQ(moving->getPositionY(), -1.0f);
    EXPECT_FLOAT_EQ(moving->getRotation(), 5.0f);
    EXPECT_FLOAT_EQ(moving->getScaleX(), 1.25f);
    EXPECT_EQ(moving->getOpacity(), 125);
    EXPECT_EQ(jumping->getPosition(), qe::Vec2(500.0f, 0.0f));
    EXPECT_EQ(born->getPosition(), qe::Vec2(30.0f, 30.0f));
  });
  EXPECT_TRUE(drawn);
  EXPECT_EQ(moving->getPosition(), qe::Vec2(10.0f, -4.0f));
  EXPECT_EQ(moving->getRotation(), 20.0f);
  EXPECT_EQ(moving->getScaleY(), 2.0f);
  EXPECT_EQ(moving->getOpacity(), 200);
  // A node gone from the tree is forgotten at the next tick.
  root->removeChild(born, true);
  interpolation.recordTick(root.get());
  EXPECT_EQ(interpolation.size(), 3u);
  qe::AutoreleasePool::getInstance().clear();  // no frame drains the nodes made here
}

// Every tick's world, as text: the fish, the columns, the score and the coins.
std::string tickLine(GameLayer* game) {
  char line[160];
  std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f %s %s|", game->_gameState,
                static_cast<double>(game->_fish->getPositionX()),
                static_cast<double>(game->_fish->getPositionY()),
                static_cast<double>(game->_fish->getRotation()), game->_scoreText.c_str(),
                game->_coinsText.c_str());
  std::string out = line;
  for (Column* column : game->_columns) {
    std::snprintf(line, sizeof line, "%.4f,%.4f;", static_cast<double>(column->getPositionX()),
                  static_cast<double>(column->getPositionY()));
    out += line;
  }
  return out;
}

std::string session(bool drawBetweenTicks) {
  qe::test::GameHarnessOptions options;
  options.seed = 7;
  qe::test::GameHarness h(options);
  GameLayer* game = h.layer();
  desktop::Autopilot::Settings settings;
  settings.giveUpAtScore = 6;  // runs end and restart
  desktop::Autopilot pilot(settings);
  qe::DrawInterpolation interpolation;
  auto renderer = qe::SoftwareRenderer::create(320, 480);
  std::string ticks;
  for (int tick = 0; tick < 2400; ++tick) {
    h.step(1);
    pilot.update(game);
    if (drawBetweenTicks) {
      interpolation.recordTick(qe::Director::getInstance()->getRunningScene());
      interpolation.drawBetween(0.5f, [&] { qe::drawRunningScene(*renderer); });
    }
    ticks += tickLine(game);
  }
  EXPECT_GT(pilot.taps(), 30u) << "the session played";
  return std::to_string(std::hash<std::string>{}(ticks)) + " " + std::to_string(ticks.size());
}

TEST(DrawInterpolation, ASessionTicksTheSameWithFramesDrawnBetweenTicks) {
  const std::string plain = session(false);
  const std::string blended = session(true);
  EXPECT_EQ(plain, blended);
}

}  // namespace
