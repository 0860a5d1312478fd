// HTTP client against a real server on 127.0.0.1: answers, HTTP errors, a
// refused connection, a server that never answers (frames go on and the
// time-out fires), and delivery on the engine's thread.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/app/Director.h"
#include "engine/base/Limits.h"
#include "engine/net/HttpClient.h"
#include "engine/net/curl/CurlHttpBackend.h"
#include "tests/support/HostilePeers.h"

using namespace std::chrono_literals;

namespace {

// A bare reference-counted object, so that a test can watch how many references a request holds on
// its callback target.
class Target : public qe::Ref {};

// Each test gets its own server, port and server thread. The client and the director are shared by
// the whole process, so SetUp configures them anew and TearDown clears them for the next test.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::Director::getInstance()->purge();
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server.Get("/broken",
               [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // Holds its answer back until TearDown sets releaseHang, for 5 s at most. That is far longer
    // than the client's time-outs of 500 and 400 ms, so the client gives up first.
    server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(hangMutex);
      hangCv.wait_for(lock, 5s, [this] { return releaseHang; });
      res.set_content("late", "text/plain");
    });
    // The system picks a free port. Binding happens before the thread starts, so the port is known
    // to this thread without any synchronization.
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() is lost on a server that has not started listening yet.
    while (!server.is_running()) std::this_thread::sleep_for(1ms);
    qe::HttpClient::getInstance()->setBackend(std::make_unique<qe::CurlHttpBackend>());
    // Short enough for a time-out to be seen well within the 3 s that tickUntil waits by default.
    qe::HttpClient::getInstance()->setTimeoutsMs(500, 400);
  }
  void TearDown() override {
    {
      // The flag changes under the lock, or a handler between its check and its sleep could miss
      // the notification.
      std::lock_guard<std::mutex> lock(hangMutex);
      releaseHang = true;
    }
    hangCv.notify_all();
    // The client goes first, so no callback can run after the test's Got objects are gone. The
    // waiting handler has been released above; otherwise join() could wait on it for the rest of
    // its 5 s.
    qe::HttpClient::destroyInstance();
    server.stop();
    thread.join();
    qe::Director::getInstance()->purge();
  }

  std::string url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // What a callback saw, copied out so that a test can check it after the response is gone. The
  // code starts at -1 because a failed request reports 0, and the two must be told apart.
  struct Got {
    bool called = false;
    bool succeed = false;
    long code = -1;
    std::string body, error, tag;
    std::thread::id thread;
  };

  // The callback holds got by reference, so got must live until the callback has run or the client
  // is destroyed. The tag is built from the URL, which lets a test match an answer to its request.
  void get(const std::string& u, Got& got, qe::Ref* target = nullptr) {
    qe::HttpRequest* r = qe::HttpRequest::create();
    r->setUrl(u);
    r->setTag("tag:" + u);
    r->setResponseCallback(target, [&got](qe::HttpClient*, qe::HttpResponse* resp) {
      got.called = true;
      got.succeed = resp->isSucceed();
      got.code = resp->getResponseCode();
      got.body = resp->getResponseDataString();
      got.error = resp->getErrorBuffer();
      got.tag = resp->getHttpRequest()->getTag();
      got.thread = std::this_thread::get_id();
    });
    qe::HttpClient::getInstance()->send(r);
  }

  // Ticks the director until done() or the deadline; returns the ticks run.
  template <class F>
  int tickUntil(F done, std::chrono::milliseconds deadline = 3s) {
    // Reaching the deadline is no failure here: the function just returns, so a caller has to
    // check its condition again afterwards.
    auto end = std::chrono::steady_clock::now() + deadline;
    int ticks = 0;
    // The condition is checked before the first tick, so the result is 0 when it already holds.
    while (!done() && std::chrono::steady_clock::now() < end) {
      qe::Director::getInstance()->tick();
      ++ticks;
      // Gives the transfer time to progress and keeps the count meaningful: a wait of 400 ms is at
      // most about 400 ticks.
      std::this_thread::sleep_for(1ms);
    }
    return ticks;
  }

  // The server thread uses this object, so TearDown must join the thread before the members are
  // destroyed.
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex hangMutex;
  std::condition_variable hangCv;
  // Guarded by hangMutex, since the test thread writes it and a server thread reads it.
  bool releaseHang = false;
};

}  // namespace

TEST_F(HttpClientTest, AnswersArriveOnTheEngineThreadWithStatusBodyAndTag) {
  struct Case {
    const char* path;
    bool succeed;
    long code;
    const char* body;
    const char* error;
  };
  // An error status is still a complete answer: its code and body arrive, but it does not count as
  // a success and the error text is made from the status.
  const Case cases[] = {
      {"/ok", true, 200, "hello", ""},
      {"/missing", false, 404, "no such page", "HTTP status 404"},
      {"/broken", false, 500, "", "HTTP status 500"},
  };
  for (const Case& c : cases) {
    Got got;
    get(url(c.path), got);
    // No tick has run since send(), so even an answer that arrives at once has to wait for one.
    EXPECT_FALSE(got.called) << "never inside send()";
    tickUntil([&] { return got.called; });
    ASSERT_TRUE(got.called) << c.path;
    EXPECT_EQ(got.succeed, c.succeed) << c.path;
    EXPECT_EQ(got.code, c.code) << c.path;
    EXPECT_EQ(got.body, c.body) << c.path;
    EXPECT_EQ(got.error, c.error) << c.path;
    EXPECT_EQ(got.tag, "tag:" + url(c.path));
    EXPECT_EQ(got.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(qe::HttpClient::getInstance()->pendingCount(), 0u);
}

TEST_F(HttpClientTest, RefusedConnectionAndBadUrlFailWithErrorText) {
  // A port that was just free: bind a listener, note its port, close it.
  httplib::Server closed;
  int deadPort = closed.bind_to_any_port("127.0.0.1");
  closed.stop();
  Got refused, bad, scheme;
  get("http://127.0.0.1:" + std::to_string(deadPort) + "/x", refused);
  get("not a url at all", bad);
  get("file:///etc/passwd", scheme);
  tickUntil([&] { return refused.called && bad.called && scheme.called; });
  // No HTTP status was received in these three cases, so the code is 0 rather than the -1 of an
  // untouched Got.
  for (Got* g : {&refused, &bad, &scheme}) {
    ASSERT_TRUE(g->called);
    EXPECT_FALSE(g->succeed);
    EXPECT_EQ(g->code, 0);
    EXPECT_FALSE(g->error.empty());
  }
  EXPECT_TRUE(scheme.body.empty()) << "only http and https are fetched";
}

TEST_F(HttpClientTest, SilentServerTimesOutWhileFramesGoOnAndOthersAreServed) {
  // The hanging request is sent first, so a client that handled one request at a time would keep
  // the quick one waiting behind it.
  Got hung, quick;
  get(url("/hang"), hung);
  get(url("/ok"), quick);
  auto start = std::chrono::steady_clock::now();
  int ticks = tickUntil([&] { return quick.called; });
  EXPECT_TRUE(quick.called) << "a silent server must not hold up other requests";
  EXPECT_FALSE(hung.called);
  // Adds the ticks of the second wait to those of the first, so the total covers the whole life of
  // the hanging request.
  ticks += tickUntil([&] { return hung.called; });
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(hung.called);
  EXPECT_FALSE(hung.succeed);
  EXPECT_EQ(hung.code, 0);
  EXPECT_NE(hung.error.find("timed out"), std::string::npos) << hung.error;
  EXPECT_GT(ticks, 20) << "frames kept running while the request waited";
  // Well under the 5 s for which the server holds its answer, so it was the client that ended the
  // wait.
  EXPECT_LT(waited, 2s);
}

TEST_F(HttpClientTest, OnlyACompleteTransferIsAnAnswerWhateverStatusCameFirst) {
  using Mode = qe::test::HostileHttpServer::Mode;
  struct Case {
    Mode mode;
    const char* error;
  } cases[] = {
      {Mode::HugeBody, "larger than the limit"},
      {Mode::EndlessBody, "larger than the limit"},
      {Mode::HugeHeaders, "headers larger than the limit"},
      {Mode::Reset, ""},
      {Mode::Hang, "timed out"},
  };
  // A new hostile server for each case, while the client stays the same, so a failed transfer must
  // not spoil the next one.
  for (const Case& c : cases) {
    qe::test::HostileHttpServer hostile(c.mode);
    SCOPED_TRACE(c.error);
    ASSERT_GT(hostile.port(), 0);
    Got got;
    get(hostile.baseUrl() + "/product/generic/timestamp.php", got);
    tickUntil([&] { return got.called; });
    ASSERT_TRUE(got.called);
    EXPECT_FALSE(got.succeed);
    EXPECT_EQ(got.code, 0) << "a status line alone is no answer";
    EXPECT_EQ(got.body, "");
    EXPECT_NE(got.error.find(c.error), std::string::npos) << got.error;
    // Aborted near the limit: nowhere near the 100 MB on offer.
    EXPECT_LT(hostile.bytesSent(), 8u * 1024 * 1024);
  }
  // The counterpart to the failures: the same client, after all of them, still accepts a complete
  // answer.
  qe::test::HostileHttpServer good(Mode::Good);
  Got got;
  get(good.baseUrl() + "/", got);
  tickUntil([&] { return got.called; });
  EXPECT_TRUE(got.succeed);
  EXPECT_EQ(got.code, 200);
  EXPECT_EQ(got.body, "1767225600\n");
}

TEST_F(HttpClientTest, TargetIsRetainedUntilTheCallbackAndDestroyAbandonsPending) {
  auto* target = new Target();
  Got got;
  get(url("/ok"), got, target);
  // One reference is the test's own from new, the other is held for the pending request.
  EXPECT_EQ(target->getReferenceCount(), 2u);
  tickUntil([&] { return got.called; });
  qe::Director::getInstance()->tick();  // drains the autorelease pool
  EXPECT_EQ(target->getReferenceCount(), 1u);

  Got abandoned;
  get(url("/hang"), abandoned, target);
  // Destroyed while the server still holds its answer back. The callback must never run after
  // this, and the target's reference must be dropped all the same. TearDown destroys the instance
  // a second time.
  qe::HttpClient::destroyInstance();
  tickUntil([&] { return abandoned.called; }, 100ms);
  EXPECT_FALSE(abandoned.called);
  EXPECT_EQ(target->getReferenceCount(), 1u) << "the abandoned request let its target go";
  // Gives up the test's own reference, the last one left.
  target->release();
}

TEST_F(HttpClientTest, NullBackendFailsEveryRequest) {
  // Replaces the backend that SetUp installed. The request still ends in its callback, with an
  // error text, so callers need no separate path for a client without a network.
  qe::HttpClient::getInstance()->setBackend(nullptr);
  Got got;
  get(url("/ok"), got);
  tickUntil([&] { return got.called; });
  ASSERT_TRUE(got.called);
  EXPECT_FALSE(got.succeed);
  EXPECT_EQ(got.error, "network disabled");
}
