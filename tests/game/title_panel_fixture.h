// TitlePanelFixture: the whole game booted headless for the tests of the
// panels opened from the title screen (the shop, the coins panel): a spring
// day outside the seasonal presets, a scripted SDK peer recording what
// reaches the platform, coins and other saved values prepared before the
// launch, and taps through the engine's touch path.
// Depends on: tests/support (GameHarness, ScriptedSdkPeer), game data and scene.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "game/data/SaveHelper.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/ScriptedSdkPeer.h"

class TitlePanelFixture : public ::testing::Test {
 protected:
  // 2026-03-02 12:00 UTC: outside both seasonal presets.
  static constexpr std::time_t kSpring = 1772452800;

  void TearDown() override {
    _peer.reset();
    _harness.reset();
  }

  // Boots the game with coins saved; prepare runs on the store before the launch.
  void bootGame(int coins, const std::function<void()>& prepare = {}) {
    qe::test::GameHarnessOptions options;
    options.now = kSpring;
    options.launch = false;
    _harness = std::make_unique<qe::test::GameHarness>(options);
    _peer = std::make_unique<qe::test::ScriptedSdkPeer>();
    if (coins) SaveHelper::getInstance()->setNumberOfCoins(coins);
    if (prepare) prepare();
    _harness->launch();
    layer = _harness->layer();
    ASSERT_NE(layer, nullptr);
    step();
  }

  void step(int frames = 1) { _harness->step(frames); }
  void stepSeconds(float seconds) { _harness->stepSeconds(seconds); }
  // A whole tap on the centre of node, delivered in the next frame.
  void tapOn(const qe::Node* node) {
    _harness->tap(centreOf(node));
    step();
  }
  static qe::Vec2 centreOf(const qe::Node* node) {
    const qe::Size size = node->getContentSize();
    return node->convertToWorldSpace(qe::Vec2(size.width / 2, size.height / 2));
  }
  // How many messages named name the game sent to the platform.
  std::size_t sent(const std::string& name) const { return _peer->receivedNamed(name).size(); }

  GameLayer* layer = nullptr;
  std::unique_ptr<qe::test::GameHarness> _harness;
  std::unique_ptr<qe::test::ScriptedSdkPeer> _peer;
};
