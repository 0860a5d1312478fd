// The bridge over a Unix-domain socket: line framing, both directions with a
// raw peer, oversize lines, and reconnection after the peer goes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "engine/app/Director.h"
#include "engine/base/Limits.h"
#include "engine/base/Log.h"
#include "engine/bridge/LineReader.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SocketBridgeTransport.h"
#include "tests/support/HostilePeers.h"

using namespace std::chrono_literals;
using qe::Value;

// Exercises the message bridge from line framing up to a live Unix-domain socket. LineReader is
// fed by hand with a limit of eight characters, while the socket tests run SocketBridgeTransport
// against a peer in the same process, which reads, writes, floods or hangs up. Incoming envelopes
// wait as posted tasks until the Director ticks, so tests tick until a condition holds or time
// runs out. Bridge and Director are singletons, and the fixture therefore resets both before and
// after a test.
TEST(LineReader, SplitsAcrossFeedsAndDropsOverlongLines) {
  qe::LineReader r(8);
  EXPECT_TRUE(r.feed("abc", 3).empty());
  // Completes the "abc" kept from the feed before, drops the carriage return before a newline, and
  // reports an empty line as an empty string. The x has no newline yet and stays waiting.
  EXPECT_EQ(r.feed("de\nfg\r\n\nx", 9), (std::vector<std::string>{"abcde", "fg", ""}));
  EXPECT_EQ(r.feed("yyyyyyyyyyyyyyyy", 16), std::vector<std::string>{});  // x + 16 y: too long
  // The zz still belongs to the overlong line and is thrown away with it; reading resumes after
  // the newline.
  EXPECT_EQ(r.feed("zz\nok\n", 6), std::vector<std::string>{"ok"});
  // Nine characters are one too many, while eight are exactly allowed.
  EXPECT_EQ(r.feed("123456789\n12345678\n", 19), std::vector<std::string>{"12345678"});
  // The line that ran over two feeds counts once, and the nine-character one makes two.
  EXPECT_EQ(r.overlongCount(), 2u);
}

namespace {

// A raw platform side: listens on a path and accepts one connection.
class RawPeer {
 public:
  // Listens as soon as it is built, so a transport can connect before accept is called. A socket
  // file left at the path is removed first, because bind fails when the path exists.
  explicit RawPeer(const std::string& path) : _path(path) {
    ::unlink(path.c_str());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    _listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(_listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    EXPECT_EQ(::listen(_listener, 1), 0);
  }
  ~RawPeer() {
    closeClient();
    ::close(_listener);
    ::unlink(_path.c_str());
  }
  // Blocks until a connection is there, so call it only once a transport is trying to connect.
  void accept() { _client = ::accept(_listener, nullptr, nullptr); }
  void write(const std::string& s) {
    // MSG_NOSIGNAL turns a closed connection into a failed check instead of a signal that would
    // end the test program.
    ASSERT_EQ(::send(_client, s.data(), s.size(), MSG_NOSIGNAL), static_cast<ssize_t>(s.size()));
  }
  // Reads until n newlines have arrived, or nothing more came for 3 s.
  std::string readLines(int n) {
    std::string got;
    char buf[4096];
    while (std::count(got.begin(), got.end(), '\n') < n) {
      pollfd readable{_client, POLLIN, 0};
      // The three seconds apply to each wait and not to the whole read. Text past the n-th newline
      // is returned too if it came in the same read.
      if (::poll(&readable, 1, 3000) <= 0) break;
      ssize_t k = ::read(_client, buf, sizeof(buf));
      if (k <= 0) break;
      got.append(buf, static_cast<std::size_t>(k));
    }
    return got;
  }
  void closeClient() {
    if (_client >= 0) ::close(_client);
    // Makes a second call harmless, as the destructor closes the client again.
    _client = -1;
  }

 private:
  std::string _path;
  int _listener = -1;
  int _client = -1;
};

class SocketBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qe::Director::getInstance()->purge();
    qe::MessageBridge::getInstance()->reset();
    // The process id keeps test programs running side by side off each other's socket.
    path = "/tmp/quillo-bridge-" + std::to_string(::getpid()) + ".sock";
    // The callback captures this fixture, so it must not be called once the fixture is gone;
    // TearDown resets the bridge for that reason.
    qe::MessageBridge::getInstance()->addCallback(
        "G", "cb", [this](qe::Ref*, const Value& v) { got.push_back(v); }, nullptr,
        qe::MessageBridge::Lifetime::Standing);
  }
  void TearDown() override {
    qe::MessageBridge::getInstance()->reset();
    qe::Director::getInstance()->purge();
  }
  template <class F>
  bool tickUntil(F done) {
    // Ticks for up to three seconds, with short sleeps that give the I/O thread time to run. The
    // condition is tested again at the end, so it is evaluated repeatedly and must bear that.
    auto end = std::chrono::steady_clock::now() + 3s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      qe::Director::getInstance()->tick();
      std::this_thread::sleep_for(1ms);
    }
    return done();
  }
  std::string path;
  std::vector<Value> got;
};

}  // namespace

TEST_F(SocketBridgeTest, EnvelopesTravelAsLinesBothWays) {
  RawPeer peer(path);
  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  // Ownership moves to the bridge on the next line; this plain pointer is good only while the
  // bridge keeps the transport.
  qe::SocketBridgeTransport* t = transport.get();
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  peer.accept();
  ASSERT_TRUE(tickUntil([&] { return t->isConnected(); }));

  qe::MessageBridge::getInstance()->sendMessage(
      "a", Value(qe::ValueMap{{"text", Value("line\nbreak")}}));
  qe::MessageBridge::getInstance()->sendMessage("b");
  // The line break inside the text travels escaped, so an envelope stays on one line. A message
  // sent without a value has no params key at all.
  EXPECT_EQ(
      peer.readLines(2),
      "{\"calling_method_name\":\"a\",\"calling_method_params\":{\"text\":\"line\\nbreak\"}}\n"
      "{\"calling_method_name\":\"b\"}\n");

  // The second envelope is cut in the middle of a key and completed by the next write, so the
  // transport has to join the pieces.
  peer.write("{\"calling_method_name\":\"cb\",\"calling_method_params\":1}\n{\"calling_method_na");
  peer.write("me\":\"cb\",\"calling_method_params\":2}\r\n");
  peer.write(std::string(qe::MessageBridge::kMaxEnvelopeBytes + 100, 'x') + "\n");
  peer.write("not json\n{\"calling_method_name\":\"cb\",\"calling_method_params\":3}\n");
  ASSERT_TRUE(tickUntil([&] { return got.size() >= 3; }));
  // The oversize line and the one that is not JSON reach no callback, and the connection survives
  // both.
  EXPECT_EQ(got, (std::vector<Value>{Value(1), Value(2), Value(3)}));
}

// A peer that listens before the game starts hears the game's first words,
// sent before the I/O thread has had any time to run.
TEST_F(SocketBridgeTest, APeerListeningAtTheStartHearsWhatIsSentAtOnce) {
  RawPeer peer(path);
  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  EXPECT_TRUE(transport->isConnected());
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  qe::MessageBridge::getInstance()->sendMessage("first");
  // Accepting after the send works because the system completes the connection and buffers the
  // data while it waits in the listen queue.
  peer.accept();
  EXPECT_EQ(peer.readLines(1), "{\"calling_method_name\":\"first\"}\n");
}

TEST_F(SocketBridgeTest, DropsWhileNobodyListensAndReconnects) {
  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  qe::SocketBridgeTransport* t = transport.get();
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  qe::MessageBridge::getInstance()->sendMessage("lost");  // no peer: dropped, no block
  {
    RawPeer peer(path);
    peer.accept();
    ASSERT_TRUE(tickUntil([&] { return t->isConnected(); }));
    qe::MessageBridge::getInstance()->sendMessage("first");
    // Also shows that "lost" was dropped and not queued, or it would arrive ahead of "first".
    EXPECT_EQ(peer.readLines(1), "{\"calling_method_name\":\"first\"}\n");
  }
  ASSERT_TRUE(tickUntil([&] { return !t->isConnected(); }));
  RawPeer again(path);
  again.accept();
  ASSERT_TRUE(tickUntil([&] { return t->isConnected(); }));
  qe::MessageBridge::getInstance()->sendMessage("second");
  EXPECT_EQ(again.readLines(1), "{\"calling_method_name\":\"second\"}\n");
}

namespace {

// Guards gLog, since log lines can come from the transport's I/O thread as well as from the test.
std::mutex gLogMutex;
std::vector<std::string> gLog;
void captureLog(qe::LogLevel, const std::string& line) {
  std::lock_guard<std::mutex> lock(gLogMutex);
  gLog.push_back(line);
}

}  // namespace

TEST_F(SocketBridgeTest, AFloodIsReadAtTheEnginesPaceAndNothingIsLost) {
  using qe::test::HostileSdkPeer;
  HostileSdkPeer::Flood flood;
  flood.envelopes = 600;
  flood.bytes = 4096;
  flood.callback = "flood";
  HostileSdkPeer peer(HostileSdkPeer::Mode::Flood, path, flood);
  ASSERT_TRUE(peer.listening());
  std::vector<int> seen;
  qe::MessageBridge::getInstance()->addCallback(
      "G", "flood", [&](qe::Ref*, const Value& v) { seen.push_back(v["n"].asInt()); }, nullptr,
      qe::MessageBridge::Lifetime::Standing);
  auto transport = std::make_unique<qe::SocketBridgeTransport>(path);
  qe::SocketBridgeTransport* t = transport.get();
  qe::MessageBridge::getInstance()->setTransport(std::move(transport));
  qe::Director* director = qe::Director::getInstance();

  // With no frame running, reading stops once the waiting bound is reached
  // (give or take the envelopes of one read).
  const std::size_t bound = qe::limits::kMaxIncomingEnvelopesWaiting;
  auto end = std::chrono::steady_clock::now() + 3s;
  while (director->postedCount() < bound && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  // Leaves time for reading to run past the bound, if it were going to, before the count is
  // checked.
  std::this_thread::sleep_for(200ms);
  EXPECT_GE(director->postedCount(), bound);
  // One read is taken as at most 65536 bytes, which at 4096 bytes an envelope allows 16 beyond the
  // bound.
  EXPECT_LE(director->postedCount(), bound + 65536 / flood.bytes);
  EXPECT_TRUE(t->isConnected());

  // Frames take their share each; everything arrives, in order.
  ASSERT_TRUE(tickUntil([&] {
    // The condition runs a tick of its own and measures just that one, so the limit per frame is
    // checked apart from the tick in tickUntil.
    const std::size_t before = seen.size();
    director->tick();
    EXPECT_LE(seen.size() - before, qe::limits::kMaxPostedTasksPerFrame);
    return seen.size() >= flood.envelopes;
  }));
  ASSERT_EQ(seen.size(), flood.envelopes);
  // Envelopes are numbered from 0 by the peer, so a lost, doubled or reordered one shows up here.
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<int>(i));
}

TEST_F(SocketBridgeTest, APeerThatClosesAtOnceIsRetriedWithBackOffAndFewLogLines) {
  gLog.clear();
  qe::setLogSink(&captureLog);
  {
    qe::test::HostileSdkPeer peer(qe::test::HostileSdkPeer::Mode::Slam, path);
    ASSERT_TRUE(peer.listening());
    qe::MessageBridge::getInstance()->setTransport(
        std::make_unique<qe::SocketBridgeTransport>(path));
    // Attempts at 0, 250, 750 ms (then 1750): three or so, not thousands.
    std::this_thread::sleep_for(1300ms);
    // Ends the attempts before they are counted. The bounds of 2 and 4 leave one either way for
    // uneven timing.
    qe::MessageBridge::getInstance()->reset();
    EXPECT_GE(peer.connections(), 2);
    EXPECT_LE(peer.connections(), 4);
  }
  qe::setLogSink(nullptr);
  std::lock_guard<std::mutex> lock(gLogMutex);
  EXPECT_LE(gLog.size(), 3u) << ::testing::PrintToString(gLog);
}
