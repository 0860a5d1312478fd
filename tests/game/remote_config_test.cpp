// RemoteConfig and the server time against a real HTTP server on 127.0.0.1:
// every outcome of the configuration answer with its log lines and state, the
// forced and unforced loads, and the timestamp answer.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/net/HttpBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/net/curl/CurlHttpBackend.h"
#include "engine/store/Store.h"
#include "game/platform/RemoteConfig.h"
#include "game/scene/GameLayer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/HostilePeers.h"

using namespace std::chrono_literals;

namespace {

// A plain global, because the log sink is a bare function pointer and has no way to reach the
// fixture. SetUp empties it before each test.
std::vector<std::string> gLog;
// The level is dropped on purpose of comparison: tests look at the text of the lines and their
// order.
void captureLog(qe::LogLevel, const std::string& line) { gLog.push_back(line); }

// Runs a real HTTP server on its own thread while the test thread drives the client by ticking the
// director. The handlers answer with whatever answer() set last, so a test sets the answer, starts
// a load, calls settle() and then looks at state, store and log.
class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Director, notification center, store and client are singletons that outlive a test, so
    // leftovers of the previous one are cleared before anything is set up.
    qe::Director::getInstance()->purge();
    qe::NotificationCenter::getInstance()->removeAll();
    qe::Store::openMemory();
    gLog.clear();
    qe::setLogSink(&captureLog);
    server.Get("/product/QL/config.php",
               [this](const httplib::Request& req, httplib::Response& res) {
                 // Handlers run on the server's threads while the test thread reads this counter,
                 // hence the atomic.
                 ++configHits;
                 lastQuery = req.get_param_value("os");
                 // Held while status and body are copied into the response, so an answer() call
                 // cannot change one between the two reads.
                 std::lock_guard<std::mutex> lock(mutex);
                 res.status = status;
                 res.set_content(body, "application/json");
               });
    server.Get("/product/generic/timestamp.php",
               [this](const httplib::Request&, httplib::Response& res) {
                 std::lock_guard<std::mutex> lock(mutex);
                 // 600 ms is twice the 300 ms client limits set below, so a hanging answer comes
                 // after the client has given up. The mutex stays locked during the sleep, so an
                 // answer() call made meanwhile would wait.
                 if (hang) std::this_thread::sleep_for(600ms);
                 res.status = status;
                 res.set_content(body, "text/plain");
               });
    // The system picks a free port, which keeps parallel runs apart. Binding here and listening
    // later makes the number known before the thread starts.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // listen_after_bind() blocks until the server is stopped, so it needs a thread of its own.
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet.
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
    RemoteConfig::setServerBaseUrl("http://127.0.0.1:" + std::to_string(port));
    // The singleton keeps its state between tests. A leftover Loaded or Disabled state would make
    // an unforced load send nothing.
    RemoteConfig::getInstance()->state = RemoteConfig::kStateNotLoaded;
    qe::HttpClient::getInstance()->setBackend(std::make_unique<qe::CurlHttpBackend>());
    // Short limits keep the timeout tests quick and stay below the 600 ms of a hanging handler.
    qe::HttpClient::getInstance()->setTimeoutsMs(300, 300);
    // The lambda captures this fixture, so TearDown has to remove the observer before the fixture
    // is destroyed.
    qe::NotificationCenter::getInstance()->addObserver(this, RemoteConfig::kLoadedNotification,
                                                       [this](qe::Ref*) { ++loadedPosts; });
  }
  void TearDown() override {
    // The client goes first, then the server: stop() makes listen_after_bind() return, and without
    // that the join would wait forever.
    qe::HttpClient::destroyInstance();
    server.stop();
    thread.join();
    // The sink is detached so that log lines printed after this test no longer land in gLog.
    qe::setLogSink(nullptr);
    qe::NotificationCenter::getInstance()->removeAll();
    qe::Director::getInstance()->purge();
  }

  // Sets status and body under one lock, so a handler never pairs a new status with an old body.
  void answer(int s, std::string b) {
    std::lock_guard<std::mutex> lock(mutex);
    status = s;
    body = std::move(b);
  }
  // Ticks until nothing is pending (or a deadline).
  void settle() {
    // Three seconds is ten times the client limits. A request that never finishes therefore ends
    // in a failed expectation and not in an endless loop.
    auto end = std::chrono::steady_clock::now() + 3s;
    while (qe::HttpClient::getInstance()->pendingCount() > 0 &&
           std::chrono::steady_clock::now() < end) {
      // Answers are handed over while the director ticks, so sleeping alone would never bring the
      // pending count down.
      qe::Director::getInstance()->tick();
      std::this_thread::sleep_for(1ms);
    }
  }
  // The log lines the load printed, without the body echo's details.
  std::vector<std::string> configLines() const {
    // rfind(prefix, 0) can match at position 0 alone, which makes it a "starts with" test. A line
    // is kept when it starts with neither prefix, and the order of the lines is kept too.
    std::vector<std::string> out;
    for (const std::string& l : gLog)
      if (l.rfind("HTTP", 0) != 0 && l.rfind("STORE", 0) != 0) out.push_back(l);
    return out;
  }

  httplib::Server server;
  std::thread thread;
  int port = 0;
  // Guards status and body, which the test thread writes and the handlers read.
  std::mutex mutex;
  int status = 200;
  std::string body;
  // Makes the timestamp handler sleep before it answers; set it before the request is sent.
  bool hang = false;
  std::atomic<int> configHits{0};
  std::string lastQuery;
  int loadedPosts = 0;
};

// Answers each path with the status and body set for it (unknown paths: 404),
// at once, like a server on the same machine.
class ScriptedBackend : public qe::HttpBackend {
 public:
  struct Answer {
    // A default Answer is what start() returns for a path that has no entry.
    long code = 404;
    std::string body;
  };
  // The map is shared, not copied: the test keeps its own pointer and can change answers after the
  // backend has been moved into the client.
  explicit ScriptedBackend(std::shared_ptr<std::map<std::string, Answer>> answers)
      : _answers(std::move(answers)) {}
  void start(qe::HttpJob job, Done done) override {
    const std::size_t host = job.url.find('/', job.url.find("//") + 2);
    const std::string path = host == std::string::npos ? job.url : job.url.substr(host);
    Answer a = _answers->count(path) ? _answers->at(path) : Answer();
    qe::HttpResult r;
    r.id = job.id;
    // A 404 is still a completed exchange; the code alone tells it from a good answer.
    r.completed = true;
    r.code = a.code;
    r.body.assign(a.body.begin(), a.body.end());
    // Called before start() returns, so no thread and no waiting are involved and a fixed number
    // of steps is enough in the scene test.
    done(std::move(r));
  }

 private:
  std::shared_ptr<std::map<std::string, Answer>> _answers;
};

}  // namespace

// Follows values from an answer into the fields of a running GameLayer, using the full game
// harness and scripted answers in place of the server fixture.
TEST(RemoteConfigScene, TheSceneTakesTheLoadedDelaysAndEachGoodServerTime) {
  qe::test::GameHarnessOptions options;
  // 0.8 differs from the 0.5 that readDelays() gives on an empty store, so seeing it in the layer
  // proves that it came from this key.
  options.prepareStore = [] {
    qe::Store::getInstance().setFloatForKey("vm_interstitialDelay", 0.8f);
  };
  qe::test::GameHarness h(options);
  GameLayer* layer = h.layer();
  ASSERT_NE(layer, nullptr);
  h.step(2);  // the offline answers of the launch
  EXPECT_FLOAT_EQ(layer->_preLoadingDelay, 0.0f);
  EXPECT_FLOAT_EQ(layer->_interstitialDelay, 0.8f);
  EXPECT_EQ(layer->_remoteTimestamp, 0);

  // The keys must match path and query exactly, so the configuration entry carries "?os=and".
  auto answers = std::make_shared<std::map<std::string, ScriptedBackend::Answer>>();
  (*answers)["/product/QL/config.php?os=and"] = {
      200, R"({"status":"OK","pre_loading_delay":1.5,"post_loading_delay":2})"};
  (*answers)["/product/generic/timestamp.php"] = {200, "1767225600"};
  qe::HttpClient::getInstance()->setBackend(std::make_unique<ScriptedBackend>(answers));
  // Forced, so the load is sent whatever state the launch left behind.
  RemoteConfig::getInstance()->loadRemoteConfig(true);
  layer->getRemoteTimestamp();
  h.step(2);
  EXPECT_FLOAT_EQ(layer->_preLoadingDelay, 1.5f);
  EXPECT_FLOAT_EQ(layer->_interstitialDelay, 0.8f) << "the SDK's key is only read";
  EXPECT_EQ(layer->_remoteTimestamp, 1767225600);

  struct Case {
    long code;
    const char* body;
    int expected;
  };
  // The cases build on each other because the layer is kept. The 404 leaves the 1767225600 from
  // above, the next 200 replaces it with 1767225800, and "abc" with status 200 counts as an answer
  // whose number is 0.
  const Case cases[] = {
      {404, "1767225700", 1767225600}, {200, "1767225800", 1767225800}, {200, "abc", 0}};
  for (const Case& c : cases) {
    (*answers)["/product/generic/timestamp.php"] = {c.code, c.body};
    layer->getRemoteTimestamp();
    h.step(2);
    EXPECT_EQ(layer->_remoteTimestamp, c.expected) << c.code << " " << c.body;
  }
}

TEST_F(RemoteConfigTest, GoodAnswerStoresBothDelaysAndPosts) {
  // This key is separate from post_loading_delay. The answer below brings a 2 for the latter, and
  // readDelays() must still report 0.8.
  qe::Store::getInstance().setFloatForKey("vm_interstitialDelay", 0.8f);
  answer(200, R"({"status":"OK","pre_loading_delay":1.5,"post_loading_delay":2})");
  RemoteConfig* rc = RemoteConfig::getInstance();
  rc->loadRemoteConfig(false);
  // The state changes inside the call, before any tick, so a load under way can be seen at once.
  EXPECT_EQ(rc->state, RemoteConfig::kStateLoading);
  settle();
  EXPECT_EQ(rc->state, RemoteConfig::kStateLoaded);
  EXPECT_EQ(lastQuery, "and");
  EXPECT_EQ(loadedPosts, 1);
  qe::Store& s = qe::Store::getInstance();
  // The fallback of -1 tells a missing key from a stored 0.
  EXPECT_FLOAT_EQ(s.getFloatForKey("pre_loading_delay", -1), 1.5f);
  EXPECT_FLOAT_EQ(s.getFloatForKey("post_loading_delay", -1), 2.0f);
  float pre = 0, inter = 0;
  RemoteConfig::readDelays(pre, inter);
  EXPECT_FLOAT_EQ(pre, 1.5f);
  EXPECT_FLOAT_EQ(inter, 0.8f) << "the SDK's key is only read";
  EXPECT_EQ(
      configLines(),
      (std::vector<std::string>{
          "REMOTE CONFIG LOADED",
          R"(remoteConfig: {"status":"OK","pre_loading_delay":1.5,"post_loading_delay":2})"}));
  // Loaded: an unforced load sends nothing.
  rc->loadRemoteConfig(false);
  // Checked right after the call with no tick between, so a queued request would still be counted.
  EXPECT_EQ(qe::HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(RemoteConfigTest, EveryFailedAnswerLeavesStateNotLoadedAndTheStoreAlone) {
  struct Case {
    int status;
    const char* body;
    std::vector<std::string> lines;
  };
  // Three ways to fail, told apart by their lines. A status other than 200 stops before the body
  // is echoed, even when the body says OK. Text that is not JSON gives a parse error. Valid JSON
  // without a known status string, including a number or an array, gives "unknown error".
  const Case cases[] = {
      {200,
       R"({"status":"FOO"})",
       {"REMOTE CONFIG LOADED", R"(remoteConfig: {"status":"FOO"})", "unknown error"}},
      {200,
       R"({"pre_loading_delay":3})",
       {"REMOTE CONFIG LOADED", R"(remoteConfig: {"pre_loading_delay":3})", "unknown error"}},
      {200,
       R"({"status":5})",
       {"REMOTE CONFIG LOADED", R"(remoteConfig: {"status":5})", "unknown error"}},
      {200, R"(["OK"])", {"REMOTE CONFIG LOADED", R"(remoteConfig: ["OK"])", "unknown error"}},
      {200,
       "<html>",
       {"REMOTE CONFIG LOADED", "remoteConfig: <html>", "parse error: Invalid value."}},
      {200, "", {"REMOTE CONFIG LOADED", "remoteConfig: ", "parse error: The document is empty."}},
      {404, R"({"status":"OK"})", {"REMOTE CONFIG LOADED", "response failed: HTTP status 404"}},
      {500, "", {"REMOTE CONFIG LOADED", "response failed: HTTP status 500"}},
  };
  for (const Case& c : cases) {
    // Store and log start fresh for each case, while loadedPosts and configHits add up over the
    // whole loop and are checked after it.
    qe::Store::openMemory();
    gLog.clear();
    answer(c.status, c.body);
    // Unforced on purpose: it reaches the server because the previous failure put the state back
    // to NotLoaded.
    RemoteConfig::getInstance()->loadRemoteConfig(false);
    settle();
    EXPECT_EQ(RemoteConfig::getInstance()->state, RemoteConfig::kStateNotLoaded) << c.body;
    EXPECT_EQ(configLines(), c.lines) << c.status << " " << c.body;
    EXPECT_FALSE(qe::Store::getInstance().hasKey("pre_loading_delay"));
  }
  EXPECT_EQ(loadedPosts, 0);
  EXPECT_EQ(configHits, 8) << "each failure allows the next unforced load";
}

TEST_F(RemoteConfigTest, ADelayThatIsNoSaneNumberOfSecondsKeepsTheStoredValue) {
  // Wrong types first, then numbers outside the range: below zero, far too large, and 60.5 just
  // above the limit of 60.
  const char* bad[] = {R"("3")", "[1]", "true", "null", "-5", "1.2e29", "60.5"};
  for (const char* value : bad) {
    SCOPED_TRACE(value);
    qe::Store& s = qe::Store::getInstance();
    // Both values are written again in each round, so 1.5 afterwards means that the bad delay was
    // refused, and 4 in place of 2.5 means that the good one beside it was still taken.
    s.setFloatForKey("pre_loading_delay", 1.5f);
    s.setFloatForKey("post_loading_delay", 2.5f);
    answer(200, std::string(R"({"status":"OK","post_loading_delay":4,"pre_loading_delay":)") +
                    value + "}");
    // Forced, because from the second round on the state is already Loaded.
    RemoteConfig::getInstance()->loadRemoteConfig(true);
    settle();
    EXPECT_EQ(RemoteConfig::getInstance()->state, RemoteConfig::kStateLoaded);
    EXPECT_FLOAT_EQ(s.getFloatForKey("pre_loading_delay", -1), 1.5f);
    EXPECT_FLOAT_EQ(s.getFloatForKey("post_loading_delay", -1), 4.0f);
  }
  // A missing delay keeps its value too; the edges of the range are taken.
  answer(200, R"({"status":"OK","pre_loading_delay":0})");
  RemoteConfig::getInstance()->loadRemoteConfig(true);
  settle();
  EXPECT_FLOAT_EQ(qe::Store::getInstance().getFloatForKey("pre_loading_delay", -1), 0.0f);
  // The 4.0 is left from the last round of the loop; this answer does not mention the key.
  EXPECT_FLOAT_EQ(qe::Store::getInstance().getFloatForKey("post_loading_delay", -1), 4.0f);
  answer(200, R"({"status":"OK","pre_loading_delay":60})");
  RemoteConfig::getInstance()->loadRemoteConfig(true);
  settle();
  EXPECT_FLOAT_EQ(qe::Store::getInstance().getFloatForKey("pre_loading_delay", -1), 60.0f);

  // gLog is not cleared between the loads, so this counts over all seven refused values. Each
  // comparison adds 0 or 1.
  int said = 0;
  for (const std::string& line : gLog)
    said += line.rfind("remoteConfig: pre_loading_delay is", 0) == 0;
  EXPECT_EQ(said, 1) << "said once";
}

TEST_F(RemoteConfigTest, KoDisablesUntilAForcedLoad) {
  // The delay of 9 lies within the accepted range, so its absence from the store below is due to
  // the KO status alone.
  answer(200, R"({"status":"KO","pre_loading_delay":9})");
  RemoteConfig* rc = RemoteConfig::getInstance();
  rc->loadRemoteConfig(false);
  settle();
  EXPECT_EQ(rc->state, RemoteConfig::kStateDisabled);
  EXPECT_EQ(configLines().back(), "remote data disable");
  EXPECT_FALSE(qe::Store::getInstance().hasKey("pre_loading_delay"));
  rc->loadRemoteConfig(false);
  settle();
  // Still one hit: a disabled configuration does not ask the server again by itself.
  EXPECT_EQ(configHits, 1);
  answer(200, R"({"status":"OK","pre_loading_delay":1})");
  rc->loadRemoteConfig(true);
  settle();
  EXPECT_EQ(configHits, 2);
  EXPECT_EQ(rc->state, RemoteConfig::kStateLoaded);
}

TEST_F(RemoteConfigTest, NoNetworkKeepsTheDefaults) {
  httplib::Server closed;  // a port that was just free: nobody listens there
  int deadPort = closed.bind_to_any_port("127.0.0.1");
  closed.stop();
  // Replaces the address of the fixture's server for this test; the next SetUp sets its own again.
  RemoteConfig::setServerBaseUrl("http://127.0.0.1:" + std::to_string(deadPort));
  RemoteConfig::getInstance()->loadRemoteConfig(false);
  settle();
  EXPECT_EQ(RemoteConfig::getInstance()->state, RemoteConfig::kStateNotLoaded);
  std::vector<std::string> lines = configLines();
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "REMOTE CONFIG LOADED");
  // The rest of the line is the transport's own error text, which can differ between systems, so
  // it is just required not to be empty.
  EXPECT_EQ(lines[1].rfind("response failed: ", 0), 0u) << lines[1];
  EXPECT_GT(lines[1].size(), std::string("response failed: ").size());
  // Starting from -1 shows that readDelays() writes both values even when the store has neither
  // key.
  float pre = -1, inter = -1;
  RemoteConfig::readDelays(pre, inter);
  EXPECT_FLOAT_EQ(pre, 0.0f);
  EXPECT_FLOAT_EQ(inter, 0.5f);
}

TEST_F(RemoteConfigTest, NoResponseOrAForeignTagIsAnError) {
  RemoteConfig* rc = RemoteConfig::getInstance();
  // The callback is called directly, without a request. Loading is set by hand so that the
  // NotLoaded afterwards is a real change.
  rc->state = RemoteConfig::kStateLoading;
  rc->onHttpRequestCompleted(nullptr, nullptr);
  EXPECT_EQ(rc->state, RemoteConfig::kStateNotLoaded);
  // Status and body are those of a good answer, so the tag is the one reason left for the refusal.
  // The second tag belongs to the timestamp request.
  for (const char* tag : {"", "GET remote timestamp"}) {
    qe::HttpRequest* req = qe::HttpRequest::create();
    req->setTag(tag);
    qe::HttpResponse* resp = qe::HttpResponse::create(req);
    resp->setSucceed(true);
    resp->setResponseCode(200);
    std::string b = R"({"status":"OK"})";
    resp->setResponseData(std::vector<char>(b.begin(), b.end()));
    rc->state = RemoteConfig::kStateLoading;
    rc->onHttpRequestCompleted(nullptr, resp);
    EXPECT_EQ(rc->state, RemoteConfig::kStateNotLoaded);
  }
  EXPECT_EQ(configLines(),
            (std::vector<std::string>{"CONNECTION ERROR", "ERROR LOADING REMOTE CONFIG",
                                      "ERROR LOADING REMOTE CONFIG"}));
  EXPECT_EQ(loadedPosts, 0);
  qe::Director::getInstance()->tick();
}

TEST_F(RemoteConfigTest, TimestampAnswers) {
  struct Case {
    int status;
    const char* body;
    bool taken;
    int value;
  };
  // The number is read from the leading digits: "42abc" gives 42, no digits give 0, and a value
  // too large for an int stops at 2147483647. With a status other than 200 the body is not read at
  // all.
  const Case cases[] = {
      {200, "1767225600", true, 1767225600},
      {200, "1767225600\n", true, 1767225600},
      {200, "abc", true, 0},
      {200, "", true, 0},
      {200, "42abc", true, 42},
      {200, "99999999999999999999", true, 2147483647},
      {404, "1767225600", false, 0},
      {500, "", false, 0},
  };
  for (const Case& c : cases) {
    answer(c.status, c.body);
    // 77 appears in no case, so it tells "not written" from a 0 that was taken.
    int timestamp = 77;
    bool called = false;
    // The lambda holds references to locals of this round, so the request has to finish in
    // settle() before they go out of scope.
    RemoteConfig::sendTimestampRequest(nullptr, [&](qe::HttpClient*, qe::HttpResponse* r) {
      called = true;
      EXPECT_EQ(r->getHttpRequest()->getTag(), "GET remote timestamp");
      RemoteConfig::readTimestampResponse(r, timestamp);
    });
    settle();
    ASSERT_TRUE(called);
    EXPECT_EQ(timestamp, c.taken ? c.value : 77) << c.status << " " << c.body;
  }
  int untouched = 3;
  EXPECT_FALSE(RemoteConfig::readTimestampResponse(nullptr, untouched));
  EXPECT_EQ(untouched, 3);
}

TEST_F(RemoteConfigTest, AServerTimeCutShortAfterStatus200IsNoAnswer) {
  using Mode = qe::test::HostileHttpServer::Mode;
  for (Mode mode : {Mode::Reset, Mode::HugeBody, Mode::HugeHeaders}) {
    qe::test::HostileHttpServer hostile(mode);
    RemoteConfig::setServerBaseUrl(hostile.baseUrl());
    int timestamp = 5;
    // Starts as true, so the false expected below also proves that the callback ran.
    bool taken = true;
    RemoteConfig::sendTimestampRequest(nullptr, [&](qe::HttpClient*, qe::HttpResponse* r) {
      taken = RemoteConfig::readTimestampResponse(r, timestamp);
    });
    settle();
    EXPECT_FALSE(taken) << static_cast<int>(mode);
    EXPECT_EQ(timestamp, 5) << static_cast<int>(mode);
  }
}

TEST_F(RemoteConfigTest, SilentTimestampServerTimesOutAndChangesNothing) {
  answer(200, "1767225600");
  hang = true;
  int timestamp = 5;
  bool called = false;
  RemoteConfig::sendTimestampRequest(nullptr, [&](qe::HttpClient*, qe::HttpResponse* r) {
    called = true;
    RemoteConfig::readTimestampResponse(r, timestamp);
  });
  // The loop is written out here because settle() does not count frames.
  int frames = 0;
  auto end = std::chrono::steady_clock::now() + 3s;
  while (!called && std::chrono::steady_clock::now() < end) {
    qe::Director::getInstance()->tick();
    ++frames;
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(called);
  EXPECT_EQ(timestamp, 5);
  // Shows that waiting does not block the frame. With 1 ms sleeps some hundred ticks fit into the
  // 300 ms limit, while a blocking request would leave very few; 20 allows for a slow machine.
  EXPECT_GT(frames, 20);
}
