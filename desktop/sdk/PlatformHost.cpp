#include "desktop/sdk/PlatformHost.h"

#include <atomic>
#include <csignal>
#include <thread>

#include <SDL.h>  // Required for: SDL_PushEvent (quitting a window run)

#include "desktop/Options.h"
#include "desktop/configserver/ConfigServer.h"
#include "desktop/sdk/SdkOverlay.h"
#include "desktop/sdk/SdkSocketServer.h"
#include "desktop/sdk/SdkStandIn.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/bridge/MessageBridge.h"
#include "engine/bridge/SocketBridgeTransport.h"
#include "engine/net/HttpClient.h"
#include "engine/net/curl/CurlHttpBackend.h"
#include "game/platform/RemoteConfig.h"

namespace desktop {

namespace {

// Used by serveConfig() when --port is not given; start() asks for port 0 instead, so a game run
// does not compete for this one.
constexpr int kDefaultConfigPort = 8765;

// Shared by start() and serveConfig(), so both read the options alike. Without --server-time the
// time in out keeps its default. On false, out may be half filled and error names the option.
bool configServerSettings(const desktop::Options& options, ConfigServer::Settings& out,
                          std::string& error) {
  out.configFile = options.getString("--config-file");
  if (options.has("--server-time")) {
    std::string why;
    if (!ServerTime::parse(options.getString("--server-time"), out.time, &why)) {
      error = "--server-time: " + why;
      return false;
    }
  }
  return true;
}

// Blocks SIGINT and SIGTERM in this thread (and the threads it starts), then
// waits for one of them: the serve-only modes stop cleanly on Ctrl-C.
void blockStopSignals(sigset_t& set) {
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace

PlatformHost::PlatformHost() = default;
PlatformHost::~PlatformHost() { stop(); }

// Fills a local copy and moves it to out at the end, so a failed read leaves out untouched. The
// file is loaded first and the flags are applied over it, so a flag wins over the file.
bool PlatformHost::readSdkSettings(const desktop::Options& options, SdkSettings& out,
                                   std::string& error) {
  SdkSettings s;
  if (options.has("--sdk-config") && !s.loadFile(options.getString("--sdk-config"), error))
    return false;
  // These two flags work one way: they can switch off what the file allows, but leaving them out
  // does not switch anything back on.
  if (options.has("--no-ads")) s.adsAllowed = false;
  if (options.has("--video-no-reward")) s.videoPays = false;
  if (options.has("--banner")) {
    s.banner = true;
    s.bannerHeight = static_cast<float>(options.getInt("--banner"));
  }
  if (options.has("--friends") &&
      !SdkSettings::parseFriends(options.getString("--friends"), s.friends, error)) {
    // parseFriends() wrote its reason into error, and the option's name is put in front of it
    // here.
    error = "--friends: " + error;
    return false;
  }
  out = std::move(s);
  return true;
}

// A false return can leave some parts running, such as the HTTP back end or the configuration
// server; stop() or the destructor takes them down.
bool PlatformHost::start(const desktop::Options& options, const std::string& dataDir,
                         std::string& error) {
  _started = true;  // stop() undoes whatever part of the start happened
  // HTTP and the configuration server.
  // The host chooses the HTTP back end: curl, or none when offline.
  qe::HttpClient::getInstance()->setBackend(
      options.has("--offline") ? nullptr : std::make_unique<qe::CurlHttpBackend>());
  if (options.has("--config-server")) {
    // With an outside server the local settings are not read, so --config-file and --server-time
    // have no effect in this branch.
    _configUrl = options.getString("--config-server");
    while (!_configUrl.empty() && _configUrl.back() == '/') _configUrl.pop_back();
    if (_configUrl.rfind("http://", 0) != 0 && _configUrl.rfind("https://", 0) != 0) {
      error = "--config-server: expected an http:// or https:// address";
      return false;
    }
  } else {
    ConfigServer::Settings settings;
    if (!configServerSettings(options, settings, error)) return false;
    // The device clock moves with the server's, so the game plays that day
    // through (its countdown, its reminders, the seasons) and not just its level.
    if (options.has("--server-time")) {
      _movedClock = true;
      // The offset is the difference from the real clock in seconds: a server time one day ahead
      // gives 86400.
      qe::Clock::setNowOffset(settings.time.now() - std::time(nullptr));
    }
    // An offline run asks nothing of any server: none is started.
    if (!options.has("--offline")) {
      _configServer = makeConfigServer(settings, error);
      if (!_configServer) return false;
      // Port 0 lets the system pick a free port, which is why baseUrl() is read after the start
      // and not before.
      if (_configServer->start("127.0.0.1", 0) < 0) {
        error = "cannot start the configuration server on 127.0.0.1";
        return false;
      }
      _configUrl = _configServer->baseUrl();
    }
  }
  // An offline run without --config-server has no address, and RemoteConfig then keeps the one it
  // had.
  if (!_configUrl.empty()) RemoteConfig::setServerBaseUrl(_configUrl);

  // The bridge.
  qe::MessageBridge* bridge = qe::MessageBridge::getInstance();
  if (options.has("--bridge-log")) {
    std::string path = options.getString("--bridge-log");
    // "-" logs to stderr, which this object does not own and must not close; a path is opened for
    // appending, so earlier logs stay.
    _bridgeLog = path == "-" ? stderr : std::fopen(path.c_str(), "a");
    _ownsBridgeLog = path != "-";
    if (!_bridgeLog) {
      error = "--bridge-log: cannot write " + path;
      return false;
    }
    // The tap keeps its own copy of the FILE pointer, so it has to be removed before the file is
    // closed. Each line starts with the frame count and is flushed at once, so it survives a crash
    // of the process.
    bridge->setEnvelopeTap([log = _bridgeLog](bool outgoing, const std::string& text) {
      std::fprintf(log, "%6llu %s %s\n",
                   static_cast<unsigned long long>(qe::Director::getInstance()->getTotalFrames()),
                   outgoing ? "game->sdk" : "sdk->game", text.c_str());
      std::fflush(log);
    });
  }
  if (options.has("--sdk-socket")) {
    bridge->setTransport(
        std::make_unique<qe::SocketBridgeTransport>(options.getString("--sdk-socket")));
    return true;
  }
  SdkSettings settings;
  if (!readSdkSettings(options, settings, error)) return false;
  _sdk = std::make_unique<SdkStandIn>(settings, dataDir, &qe::MessageBridge::postFromPlatform);
  // Sets the flag and posts the event together, because the two kinds of run watch different
  // things.
  _sdk->setQuitHandler([this] {
    _quit = true;
    // A window run ends on the quit event; a headless run checks quitRequested().
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  _sdk->offerProxy();
  bridge->setTransport(std::make_unique<qe::InProcessBridgeTransport>(
      [sdk = _sdk.get()](const std::string& text) { sdk->onEnvelope(text); }));
  _frameHook = qe::Director::getInstance()->addFrameHook(qe::FramePhase::Input, [this](float dt) {
    _sdk->update(dt);
    if (!_overlay) _overlay = SdkOverlay::create(_sdk.get());
    if (_overlay) {
      _overlay->attach();
      _overlay->refresh();
    }
  });
  return true;
}

void PlatformHost::stop() {
  if (!_started) return;
  _started = false;
  // 0 means no hook was added, as after an early failure or with --sdk-socket.
  if (_frameHook) qe::Director::getInstance()->removeFrameHook(_frameHook);
  _frameHook = 0;
  qe::MessageBridge::getInstance()->setTransport(nullptr);
  // Must come before the fclose below, since the tap writes to that file.
  qe::MessageBridge::getInstance()->setEnvelopeTap(nullptr);
  if (_overlay) _overlay->removeFromParent();
  _overlay = nullptr;
  _sdk.reset();
  qe::HttpClient::destroyInstance();  // before the server: no exchange is left half done
  if (_configServer) _configServer->stop();
  _configServer.reset();
  if (_bridgeLog && _ownsBridgeLog) std::fclose(_bridgeLog);
  _bridgeLog = nullptr;
  if (_movedClock) qe::Clock::setNowOffset(0);
  _movedClock = false;
}

// Returns 2 for an unusable option, 1 when the server cannot be made or started, and 0 after a
// stop signal.
int PlatformHost::serveConfig(const desktop::Options& options) {
  ConfigServer::Settings settings;
  std::string error;
  if (!configServerSettings(options, settings, error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }
  // Blocked before the server starts, so that threads it creates inherit the mask and the signal
  // stays pending for sigwait() instead of ending the process.
  sigset_t signals;
  blockStopSignals(signals);
  const std::string webRoot = options.getString("--serve-web");
  std::unique_ptr<ConfigService> made = makeConfigServer(settings, error);
  if (!made) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 1;
  }
  ConfigService& server = *made;
  // An empty web root means configuration only.
  if (!webRoot.empty() && !server.serveFiles(webRoot)) {
    std::fprintf(stderr, "quillo: --serve-web: %s is not a directory (make web builds build-web)\n",
                 webRoot.c_str());
    return 2;
  }
  const int port = static_cast<int>(options.getInt("--port", kDefaultConfigPort));
  const std::string host = options.getString("--bind", "127.0.0.1");
  if (server.start(host, port) < 0) return 1;
  if (webRoot.empty())
    std::printf("quillo: configuration server on %s (Ctrl-C stops it)\n", server.baseUrl().c_str());
  else
    std::printf("quillo: the web version of %s on %s/ (Ctrl-C stops it)\n", webRoot.c_str(),
                server.baseUrl().c_str());
  // sigwait() blocks next, and a piped stdout would otherwise hold the address back in its buffer.
  std::fflush(stdout);
  int received = 0;
  sigwait(&signals, &received);
  server.stop();
  return 0;
}

// The server runs on a second thread while this one waits for the signal. Exit statuses: 2 for bad
// settings, 1 when run() returned false, 0 otherwise.
int PlatformHost::serveSdk(const desktop::Options& options, const std::string& dataDir) {
  SdkSettings settings;
  std::string error;
  if (!readSdkSettings(options, settings, error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }
  sigset_t signals;
  blockStopSignals(signals);
  SdkSocketServer server(settings, dataDir);
  // Starts true, so the loop below does not take a server that is still running for a failed one.
  std::atomic<bool> ok{true};
  std::thread serving([&] { ok.store(server.run(options.getString("--serve-sdk"))); });
  // Wait for a stop signal, or for the server to give up on its socket.
  while (true) {
    // 50 million nanoseconds, so a failed server is noticed within about 50 ms. A timeout returns
    // -1 and a caught signal its positive number.
    timespec poll{0, 50 * 1000 * 1000};
    if (sigtimedwait(&signals, nullptr, &poll) > 0) break;
    if (!ok.load()) break;
  }
  // The thread refers to server, ok and options by reference, so it must be joined before this
  // function returns.
  server.stop();
  serving.join();
  return ok.load() ? 0 : 1;
}

}  // namespace desktop
