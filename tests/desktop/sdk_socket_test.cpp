// The stand-in behind a Unix-domain socket, driven by the game's helper over
// SocketBridgeTransport: answers come back through the real socket.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/sdk/SdkSocketServer.h"
#include "engine/app/Director.h"
#include "engine/base/NotificationCenter.h"
#include "engine/bridge/Envelope.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SocketBridgeTransport.h"
#include "game/platform/VelmoFWHelper.h"

using desktop::SdkSettings;
using desktop::SdkSocketServer;

using namespace std::chrono_literals;
using qe::Value;

// The server runs in a second thread and the game's side in the first, and the answers pass
// between them over the socket. The director, the bridge and the notification centre are shared by
// the whole process, so they are cleared before and after.
TEST(SdkSocket, StandInAnswersOverTheSocket) {
  qe::Director::getInstance()->purge();
  qe::MessageBridge::getInstance()->reset();
  qe::NotificationCenter::getInstance()->removeAll();
  const std::string path = "/tmp/quillo-sdk-" + std::to_string(::getpid()) + ".sock";
  SdkSettings settings;
  // The two times are short and apart: the canShowAds answer is due after 0.05 s and the video
  // ends after 0.1 s, which gives the order of events checked below.
  settings.canShowAdsDelay = 0.05f;
  settings.videoDuration = 0.1f;
  SdkSocketServer server(settings, "");
  std::thread serving([&] { server.run(path); });
  while (!server.isListening()) std::this_thread::sleep_for(1ms);

  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  // The bridge takes over the transport, so this plain pointer serves only to watch the connection
  // and must not be used after the final reset().
  qe::SocketBridgeTransport* t = transport.get();
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  VelmoFWHelper helper;
  helper.initCallbacks();
  std::vector<std::string> events;
  qe::NotificationCenter::getInstance()->addObserver(&events, "unityAdsRewardCallback",
                                                     [&](qe::Ref*) { events.push_back("reward"); });
  qe::NotificationCenter::getInstance()->addObserver(&events, "unityAdsDidHide",
                                                     [&](qe::Ref*) { events.push_back("hide"); });

  // One deadline of 3 s covers both the wait for the connection and the wait for the events, so a
  // lost answer ends in a failed comparison and not in an endless loop.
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
  // stop() makes run() return, and the thread must be joined before server, which it refers to,
  // goes out of scope.
  server.stop();
  serving.join();
  qe::NotificationCenter::getInstance()->removeAll();
  qe::Director::getInstance()->purge();
}

// A peer of our own on the socket, as a platform would be: once the game
// connects it says the banner is up, and it answers every canShowAds. A
// headless run paced at 60 frames a second is still there to hear it.
TEST(SdkSocket, ARealtimeHeadlessRunHearsAPeerOnTheSocket) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quillo-realtime-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "sdk.sock").string();
  const std::string log = (dir / "bridge.log").string();
  // The socket is bound and listening before the game starts, so a connection can wait in the
  // queue until the peer reaches accept().
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 1), 0);

  std::atomic<bool> done{false};
  std::thread peer([&] {
    // If nothing connects within 10 s the peer gives up, so that the join() below can finish.
    pollfd wait{listener, POLLIN, 0};
    if (::poll(&wait, 1, 10000) <= 0) return;
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    auto send = [fd](const std::string& name, const Value& params) {
      const std::string line = qe::encodeEnvelope(name, params) + "\n";
      (void)!::write(fd, line.data(), line.size());
    };
    send("bannerLoadCallback", Value(qe::ValueMap{{"h", Value(0.0f)}}));
    // A socket is a stream of bytes, so a read may end inside a line or hold several. After one
    // line and half of the next, the loop handles the first and keeps the half until the rest
    // arrives.
    std::string pending;
    char buffer[4096];
    while (!done) {
      pollfd readable{fd, POLLIN, 0};
      // The limit of 50 ms lets the loop look at done again while the game is silent.
      if (::poll(&readable, 1, 50) <= 0) continue;
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        qe::Envelope e;
        // The reply goes out under the method name that the request carries in "callback"; other
        // lines are dropped unanswered.
        if (qe::decodeEnvelope(pending.substr(0, end), e) && e.name == "canShowAds")
          send(e.params["callback"].asString(), Value(qe::ValueMap{{"canShowAds", Value(true)}}));
        pending.erase(0, end + 1);
      }
    }
    ::close(fd);
  });

  const auto start = std::chrono::steady_clock::now();
  const std::string command = std::string(QUILLO_BINARY_DIR) +
                              "/quillo --headless --realtime --frames 90 --offline --sdk-socket " +
                              path + " --bridge-log " + log + " --data-dir " + dir.string() +
                              " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  done = true;
  peer.join();
  ::close(listener);
  EXPECT_EQ(status, 0);
  // 90 / 60 is 1.5 s, and 1.4 leaves a little slack. The time measured includes starting the
  // program, so only a lower limit is tested.
  EXPECT_GE(seconds, 1.4) << "90 frames at 60 a second";

  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("sdk->game {\"calling_method_name\":\"bannerLoadCallback\""),
            std::string::npos)
      << text.str();
  // The closing quote is left off, unlike in the check above, so a name that goes on after
  // canShowAdsCallback matches too.
  EXPECT_NE(text.str().find("sdk->game {\"calling_method_name\":\"canShowAdsCallback"),
            std::string::npos)
      << "an answer to the game's own question came back in time";
  std::filesystem::remove_all(dir);
}
