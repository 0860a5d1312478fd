// The desktop host's wiring of the configuration server and the SDK: what each
// option starts, and the options it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/Options.h"
#include "desktop/sdk/PlatformHost.h"
#include "desktop/sdk/SdkStandIn.h"
#include "engine/base/Clock.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SocketBridgeTransport.h"
#include "game/platform/RemoteConfig.h"
#include "game/platform/VelmoFWHelper.h"

using desktop::PlatformHost;

namespace {

desktop::Options parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quillo");
  desktop::Options o;
  std::string error;
  EXPECT_TRUE(o.parse(static_cast<int>(args.size()), args.data(), error)) << error;
  return o;
}

}  // namespace

TEST(PlatformHost, DefaultsStartTheLocalServerAndTheStandIn) {
  PlatformHost host;
  std::string error;
  ASSERT_TRUE(host.start(parse({"--friends", "Zed:3", "--no-ads"}), "", error)) << error;
  EXPECT_EQ(host.configServerUrl().rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(RemoteConfig::getServerBaseUrl(), host.configServerUrl());
  ASSERT_NE(host.standIn(), nullptr);
  EXPECT_FALSE(host.standIn()->settings().adsAllowed);
  ASSERT_EQ(host.standIn()->database().friends(0).size(), 1u);
  EXPECT_EQ(host.standIn()->database().friends(0)[0].name, "Zed");
  EXPECT_NE(
      dynamic_cast<qe::InProcessBridgeTransport*>(qe::MessageBridge::getInstance()->getTransport()),
      nullptr);
  VelmoFWHelper helper;
  EXPECT_FALSE(
      helper.checkAppInstallation("org.example.none"));  // the proxy answers (false: not installed)
  host.stop();
  EXPECT_NE(
      dynamic_cast<qe::NullBridgeTransport*>(qe::MessageBridge::getInstance()->getTransport()),
      nullptr);
}

TEST(PlatformHost, OtherServerAndSocketReplaceTheBuiltInOnes) {
  PlatformHost host;
  std::string error;
  ASSERT_TRUE(host.start(parse({"--config-server", "http://example.test:81/", "--sdk-socket",
                                "/tmp/quillo-none.sock"}),
                         "", error));
  EXPECT_EQ(host.configServerUrl(), "http://example.test:81");
  EXPECT_EQ(RemoteConfig::getServerBaseUrl(), "http://example.test:81");
  EXPECT_EQ(host.standIn(), nullptr);
  EXPECT_NE(
      dynamic_cast<qe::SocketBridgeTransport*>(qe::MessageBridge::getInstance()->getTransport()),
      nullptr);
}

// --server-time moves the game's own clock with the server's, so the
// countdown and the seasons follow the day played; stop() puts it back.
TEST(PlatformHost, ServerTimeMovesTheGamesClockByTheSameAmount) {
  struct Case {
    const char* time;
    std::time_t expectedOffset;  // from the system clock, within a second or two
  } cases[] = {{"+3d", 3 * 86400}, {"-2h", -7200}, {"now", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    PlatformHost host;
    std::string error;
    ASSERT_TRUE(host.start(parse({"--server-time", c.time}), "", error)) << error;
    EXPECT_NEAR(static_cast<double>(qe::Clock::now() - std::time(nullptr)),
                static_cast<double>(c.expectedOffset), 2.0);
    host.stop();
    EXPECT_EQ(qe::Clock::nowOffset(), 0);
  }
  // A fixed time: the game's clock starts there and runs on.
  PlatformHost host;
  std::string error;
  ASSERT_TRUE(host.start(parse({"--server-time", "1767225600"}), "", error)) << error;
  EXPECT_NEAR(static_cast<double>(qe::Clock::now()), 1767225600.0, 2.0);
  host.stop();
}

TEST(PlatformHost, RefusesUnusableOptions) {
  // A malformed address, server time or friends list is refused by the
  // command line already (options_test); what remains is found at start.
  const std::vector<std::vector<const char*>> cases = {
      {"--sdk-config", "/nonexistent/quillo-sdk.conf"},
      {"--bridge-log", "/nonexistent/dir/log"},
  };
  for (const auto& args : cases) {
    PlatformHost host;
    std::string error;
    EXPECT_FALSE(host.start(parse(args), "", error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}
