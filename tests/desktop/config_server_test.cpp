// The desktop configuration server: both paths, the configuration file
// (re-read on each request, default when unreadable), the server-time modes,
// and RemoteConfig loading from it end to end.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>  // Required for: mkfifo

#include "desktop/configserver/ConfigServer.h"
#include "desktop/configserver/ServerTime.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Limits.h"
#include "engine/net/HttpClient.h"
#include "engine/net/curl/CurlHttpBackend.h"
#include "engine/store/Store.h"
#include "game/platform/RemoteConfig.h"

using desktop::ConfigServer;
using desktop::ServerTime;

using namespace std::chrono_literals;

TEST(ServerTime, ParsesEveryForm) {
  // Dates are read in local time, so the expected numbers hold only with the zone fixed to UTC.
  qe::Clock::setTimeZone("UTC");
  struct Case {
    const char* text;
    ServerTime::Mode mode;
    long long value;
  };
  // The value's meaning follows the mode: a Unix time for Fixed, a signed shift in seconds for
  // Offset. "+2d" is 2 * 86400 = 172800. A date alone means noon: 2027-01-05 begins at 1799107200,
  // and 43200 more gives 1799150400, while T08:30:00 adds 30600 instead.
  const Case cases[] = {
      {"now", ServerTime::Mode::System, 0},
      {"1767225600", ServerTime::Mode::Fixed, 1767225600},
      {"+3600", ServerTime::Mode::Offset, 3600},
      {"-90s", ServerTime::Mode::Offset, -90},
      {"+2d", ServerTime::Mode::Offset, 172800},
      {"-1h", ServerTime::Mode::Offset, -3600},
      {"+5m", ServerTime::Mode::Offset, 300},
      {"2027-01-05", ServerTime::Mode::Fixed, 1799150400},  // local noon
      {"2027-01-05T08:30:00", ServerTime::Mode::Fixed, 1799137800},
      {"2028-02-29", ServerTime::Mode::Fixed, 1835438400},  // a leap day
  };
  for (const Case& c : cases) {
    ServerTime t;
    ASSERT_TRUE(ServerTime::parse(c.text, t)) << c.text;
    EXPECT_EQ(t.mode(), c.mode) << c.text;
    EXPECT_EQ(t.value(), c.value) << c.text;
  }
  // Covers signs without digits, unknown units, digits followed by a stray letter, missing leading
  // zeros and a number beyond 64 bits. Days such as 2026-02-30 and the second 60 need a check of
  // their own, because mktime would quietly roll them over into the next month or minute.
  for (const char* bad : {"", "+", "+d", "tomorrow", "12x", "2027-13-01", "2027-01-05T25:00:00",
                          "2027-1-5", "99999999999999999999", "+1y", "2026-02-30", "2027-02-29",
                          "2027-04-31", "2027-12-31T23:59:60"}) {
    ServerTime t;
    std::string error;
    EXPECT_FALSE(ServerTime::parse(bad, t, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // Read before now() is called, so a second that ticks over in between can only make the result
  // larger and the comparison still holds.
  std::time_t before = std::time(nullptr);
  EXPECT_GE(ServerTime::offset(86400).now(), before + 86400);
  EXPECT_EQ(ServerTime::fixed(42).now(), 42);
}

namespace {

// Gives each test a file path that does not exist yet; a test that wants a file writes it. The
// process id keeps test processes running side by side apart, while tests within one process reuse
// the path one after another.
class ConfigServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() /
           ("quillo-config-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
  }
  void TearDown() override { std::filesystem::remove(file); }
  // Makes a new client for each request. The result is empty when no answer came at all, so it has
  // to be tested before its status or body is read.
  static httplib::Result get(int port, const char* path) {
    httplib::Client client("127.0.0.1", port);
    return client.Get(path);
  }
  std::filesystem::path file;
};

}  // namespace

TEST_F(ConfigServerTest, AnswersBothPaths) {
  ConfigServer server({"", ServerTime::fixed(1767225600)});
  // The port is known only from this return value, and the requests below are built with it.
  int port = server.start();
  ASSERT_GT(port, 0);
  EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(port));

  auto config = get(port, "/product/QL/config.php?os=and");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->status, 200);
  EXPECT_EQ(config->body, ConfigServer::kDefaultConfig);
  EXPECT_EQ(config->get_header_value("Content-Type"), "application/json");

  auto time = get(port, "/product/generic/timestamp.php");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->status, 200);
  EXPECT_EQ(time->body, "1767225600");

  // The configuration path alone, or with another os value, is not found: the query is part of the
  // match.
  for (const char* other :
       {"/product/QL/config.php", "/product/QL/config.php?os=ios", "/", "/product/generic/x.php"}) {
    auto r = get(port, other);
    ASSERT_TRUE(r) << other;
    EXPECT_EQ(r->status, 404) << other;
  }
  server.stop();
  EXPECT_FALSE(get(port, "/product/generic/timestamp.php")) << "stopped";
}

TEST_F(ConfigServerTest, ServesTheWebVersionsFilesBesideBothPaths) {
  // A directory beside the fixture's file. TearDown removes only the file, so the test deletes
  // this one itself.
  const std::filesystem::path root = file.string() + ".web";
  std::filesystem::create_directories(root);
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the server reads it.
  std::ofstream(root / "index.html") << "<!doctype html>page";
  std::ofstream(root / "quillo.wasm") << "wasm";
  ConfigServer server({"", ServerTime::fixed(1767225600)});
  // A missing directory is refused, and the same server still accepts a good one afterwards.
  EXPECT_FALSE(server.serveFiles((root / "missing").string()));
  ASSERT_TRUE(server.serveFiles(root.string()));
  int port = server.start();
  ASSERT_GT(port, 0);
  auto page = get(port, "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, "<!doctype html>page");
  auto wasm = get(port, "/quillo.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm")
      << "browsers compile WebAssembly as it streams in only with this type";
  EXPECT_EQ(get(port, "/product/generic/timestamp.php")->body, "1767225600");
  EXPECT_EQ(get(port, "/product/QL/config.php?os=and")->body, ConfigServer::kDefaultConfig);
  // Goes up and comes back into the same directory: with process id 123 it is
  // /../quillo-config-123.json.web/index.html. That names a file that exists, so a server that
  // followed the dots would answer 200.
  const std::string outside = "/../" + root.filename().string() + "/index.html";
  EXPECT_NE(get(port, outside.c_str())->status, 200) << "nothing outside the directory";
  server.stop();
  std::filesystem::remove_all(root);
}

// One server runs through all the steps while the file is missing, written and then overwritten,
// so an answer kept from an earlier request would show.
TEST_F(ConfigServerTest, ServesTheFileAsItIsNow) {
  ConfigServer server({file.string(), ServerTime::system()});
  int port = server.start();
  ASSERT_GT(port, 0);
  EXPECT_EQ(get(port, "/product/QL/config.php?os=and")->body, ConfigServer::kDefaultConfig)
      << "missing file: default";
  std::ofstream(file) << R"({"status":"KO"})";
  EXPECT_EQ(get(port, "/product/QL/config.php?os=and")->body, R"({"status":"KO"})");
  std::ofstream(file) << "not even json";
  EXPECT_EQ(get(port, "/product/QL/config.php?os=and")->body, "not even json")
      << "served as is, for testing the game";
  long long now = std::stoll(get(port, "/product/generic/timestamp.php")->body);
  // Five seconds of slack cover the time between the server reading its clock and the test reading
  // its own.
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(std::time(nullptr)), 5.0);
}

TEST_F(ConfigServerTest, OnlyARegularFileWithinTheLimitIsServed) {
  const std::filesystem::path fifo = file.string() + ".fifo";
  // mkfifo fails if the name already exists, so anything left at this path has to go first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Exactly as many bytes as the limit allows, so the last case below must still be served in
  // full.
  const std::string largest(qe::limits::kMaxConfigFileBytes, ' ');
  // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end, so a plain
  // read of either would hang the request. The directory is the third path that is no regular
  // file.
  struct Case {
    std::string path;
    std::string body;
  } cases[] = {
      {fifo.string(), ConfigServer::kDefaultConfig},  // nobody writes it: no wait
      {"/dev/zero", ConfigServer::kDefaultConfig},    // endless: not read
      {std::filesystem::temp_directory_path().string(), ConfigServer::kDefaultConfig},
      {file.string(), largest},
  };
  std::ofstream(file) << largest;
  // The path is given at construction, so each case needs a server of its own.
  for (const Case& c : cases) {
    ConfigServer server({c.path, ServerTime::system()});
    int port = server.start();
    ASSERT_GT(port, 0);
    auto r = get(port, "/product/QL/config.php?os=and");
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->body, c.body) << c.path;
  }
  // Together with the last case this fixes the boundary: the limit itself is served, one byte more
  // gives the default.
  std::ofstream(file) << largest << "}";  // one byte too many
  ConfigServer server({file.string(), ServerTime::system()});
  int port = server.start();
  EXPECT_EQ(get(port, "/product/QL/config.php?os=and")->body, ConfigServer::kDefaultConfig);
  std::filesystem::remove(fifo);
}

// The first server has to stay alive while the second asks for its port; the failure comes back as
// -1 from start.
TEST_F(ConfigServerTest, APortInUseIsReported) {
  ConfigServer first({"", ServerTime::system()});
  int port = first.start();
  ASSERT_GT(port, 0);
  ConfigServer second({"", ServerTime::system()});
  EXPECT_EQ(second.start("127.0.0.1", port), -1);
}

TEST_F(ConfigServerTest, RemoteConfigLoadsFromIt) {
  std::ofstream(file) << R"({"status":"OK","pre_loading_delay":1.5,"post_loading_delay":2})";
  ConfigServer server({file.string(), ServerTime::fixed(1767225600)});
  ASSERT_GT(server.start(), 0);
  qe::Director::getInstance()->purge();
  qe::Store::openMemory();
  // The address contains the port, so it can be set only after the server has started, and it must
  // be set before the two requests go out.
  RemoteConfig::setServerBaseUrl(server.baseUrl());
  qe::HttpClient::getInstance()->setBackend(std::make_unique<qe::CurlHttpBackend>());
  RemoteConfig* rc = RemoteConfig::getInstance();
  // RemoteConfig is a single shared instance, so a state left by an earlier test is reset before
  // loading.
  rc->state = RemoteConfig::kStateNotLoaded;
  rc->loadRemoteConfig(false);
  int timestamp = 0;
  // The callback writes to a local variable by reference, so the loop below has to deliver the
  // response before this test ends.
  RemoteConfig::sendTimestampRequest(nullptr, [&](qe::HttpClient*, qe::HttpResponse* r) {
    RemoteConfig::readTimestampResponse(r, timestamp);
  });
  auto end = std::chrono::steady_clock::now() + 3s;
  // Ticking the Director lets the requests finish. The loop ends when none is pending or after
  // three seconds, so a lost answer fails the checks below instead of hanging.
  while (qe::HttpClient::getInstance()->pendingCount() > 0 &&
         std::chrono::steady_clock::now() < end) {
    qe::Director::getInstance()->tick();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(rc->state, RemoteConfig::kStateLoaded);
  EXPECT_FLOAT_EQ(qe::Store::getInstance().getFloatForKey("pre_loading_delay"), 1.5f);
  EXPECT_EQ(timestamp, 1767225600);
  // Drops the client together with the curl backend set above, so later tests do not inherit it.
  qe::HttpClient::destroyInstance();
  qe::Director::getInstance()->purge();
}
