// The stand-in behind a Unix-domain socket, driven by the game's helper over
// SocketBridgeTransport: answers come back through the real socket.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "desktop/sdk/SdkSocketServer.h"
#include "engine/app/Director.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SocketBridgeTransport.h"
#include "game/platform/VelmoFWHelper.h"

using namespace std::chrono_literals;
using qe::Value;

TEST(SdkSocket, StandInAnswersOverTheSocket) {
  qe::Director::getInstance()->purge();
  qe::MessageBridge::getInstance()->reset();
  qe::NotificationCenter::getInstance()->removeAll();
  const std::string path = "/tmp/quillo-sdk-" + std::to_string(::getpid()) + ".sock";
  SdkSettings settings;
  settings.canShowAdsDelay = 0.05f;
  settings.videoDuration = 0.1f;
  SdkSocketServer server(settings, "");
  std::thread serving([&] { server.run(path); });
  while (!server.isListening()) std::this_thread::sleep_for(1ms);

  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  qe::SocketBridgeTransport* t = transport.get();
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  VelmoFWHelper helper;
  helper.initCallbacks();
  std::vector<std::string> events;
  qe::NotificationCenter::getInstance()->addObserver(&events, "unityAdsRewardCallback",
                                                     [&](qe::Ref*) { events.push_back("reward"); });
  qe::NotificationCenter::getInstance()->addObserver(&events, "unityAdsDidHide",
                                                     [&](qe::Ref*) { events.push_back("hide"); });

  auto end = std::chrono::steady_clock::now() + 3s;
  while (!t->isConnected() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(t->isConnected());
  helper.canShowAds(
      [&](qe::Ref*, const Value& v) {
        events.push_back("canShowAds " + v["canShowAds"].asString());
      },
      nullptr);
  helper.showIncentVideo();
  while (events.size() < 3 && std::chrono::steady_clock::now() < end) {
    qe::Director::getInstance()->tick();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"canShowAds true", "reward", "hide"}));
  EXPECT_FALSE(helper.checkAppInstallation("x")) << "direct calls do not cross the socket";

  qe::MessageBridge::getInstance()->reset();  // disconnects
  server.stop();
  serving.join();
  qe::NotificationCenter::getInstance()->removeAll();
  qe::Director::getInstance()->purge();
}
