// Quillo desktop host: parses the command line, prepares the engine (seed,
// assets, saved data, resolution), creates the game's application object and
// runs the frames — headless (as fast as possible, fixed 1/60 s steps) or in
// a window.
#include <cstdio>
#include <cstdlib>     // Required for: getenv
#include <filesystem>  // Required for: create_directories
#include <memory>
#include <string>

#include "desktop/AttractMode.h"
#include "desktop/DailyTools.h"
#include "desktop/DemoScene.h"
#include "desktop/FrameLoop.h"
#include "desktop/GlProbe.h"
#include "desktop/Options.h"
#include "desktop/PlayerKeys.h"
#include "desktop/sdk/PlatformHost.h"
#include "engine/app/Application.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/mixer/MixerAudio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/TrueTypeFont.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"

#include "desktop/GameSession.h"
#include "game/app/QuilloApp.h"
#include "game/scene/GameLayer.h"
#include "game/ui/LogoNode.h"

namespace {

constexpr long long kDefaultFrames = 600;

// --data-dir, else $XDG_DATA_HOME/quillo, else ~/.local/share/quillo ("" when none can be named).
std::string dataDirectory(const desktop::Options& options) {
  if (options.has("--data-dir")) return options.getString("--data-dir");
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::string(xdg) + "/quillo";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/quillo";
  return std::string();
}

void openStore(const desktop::Options& options) {
  std::string dir = dataDirectory(options);
  std::error_code ec;
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  if (dir.empty() || ec) {
    QE_LOGW("STORE: cannot use the data directory '%s' (%s); this run is not saved", dir.c_str(),
            ec ? ec.message().c_str() : "no home directory");
    qe::Store::openMemory();
    return;
  }
  qe::SqliteStore::openFile(dir + "/quillo.db");
}

// An installed game (PREFIX/bin/quillo) keeps its assets in PREFIX/share/quillo/assets;
// "" when this program is not installed so (it runs from the build).
std::string installedAssetDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::string();
  const std::filesystem::path assets = self.parent_path().parent_path() / "share/quillo/assets";
  return std::filesystem::is_directory(assets / "Images", ec) ? assets.string() : std::string();
}

// --asset-dir, else $QUILLO_ASSET_DIR, else the installed assets beside the program, else the
// build's.
void setAssetRoot(const desktop::Options& options) {
  std::string root = options.getString("--asset-dir");
  if (root.empty()) {
    const char* env = std::getenv("QUILLO_ASSET_DIR");
    root = env && *env ? env : installedAssetDir();
  }
  if (root.empty()) root = QUILLO_ASSET_DIR;
  qe::FileUtils::getInstance()->setAssetRoot(root);
}

// The frame before a window opens, and of runs without one, in pixels.
constexpr float kDefaultFrameWidth = 640.0f;
constexpr float kDefaultFrameHeight = 960.0f;

void reportFirstFrame() {
  std::fputs("first-frame\n", stdout);
  std::fflush(stdout);
}

int runFrames(const desktop::RunSettings& run, const std::string& screenshot, bool headless) {
  if (!screenshot.empty()) return desktop::runScreenshot(run, screenshot);
  return headless ? desktop::runHeadless(run) : desktop::runWindowed(run);
}

// Every way out of main ends the engine's services the same way: the running
// scene ends, the sound back end goes, the store is flushed and closed.
struct EngineShutdown {
  EngineShutdown() = default;
  EngineShutdown(const EngineShutdown&) = delete;
  EngineShutdown& operator=(const EngineShutdown&) = delete;
  ~EngineShutdown() {
    qe::Director::getInstance()->purge();
    qe::AudioEngine::setInstance(nullptr);
    qe::Store::close();
  }
};

}  // namespace

int main(int argc, char** argv) {
  desktop::Options options;
  std::string error;
  if (!options.parse(argc, argv, error)) {
    std::fprintf(stderr, "quillo: %s\n(quillo --help lists the options)\n", error.c_str());
    return 2;
  }
  if (options.has("--help")) {
    std::fputs(desktop::Options::helpText().c_str(), stdout);
    return 0;
  }
  if (options.has("--version")) {
    std::printf("quillo %s\n", QUILLO_VERSION);
    return 0;
  }

  if (options.has("--probe-gl")) return desktop::runGlProbe();
  if (options.has("--serve-config") || options.has("--serve-web"))
    return desktop::PlatformHost::serveConfig(options);
  if (options.has("--serve-sdk"))
    return desktop::PlatformHost::serveSdk(options, dataDirectory(options));

  // The title's first frame shows TrueType text: its library loads meanwhile.
  qe::preloadTrueType();
  if (options.has("--seed")) qe::Random::seed(static_cast<std::uint32_t>(options.getInt("--seed")));
  setAssetRoot(options);
  // The daily level tools run the game on a memory store of their own.
  if (options.has("--daily-preview")) return desktop::runDailyPreview(options);
  if (options.has("--verify-daily")) return desktop::runVerifyDaily(options);
  // The launch's images decode, and its atlases parse, on worker threads while
  // the saved data and the platform open.
  if (!options.has("--demo-widgets")) QuilloApp::prefetchStartupAssets();
  openStore(options);
  EngineShutdown shutdown;

  const std::string screenshot = options.getString("--screenshot");
  const bool headless = options.has("--headless") || !screenshot.empty();
  desktop::RunSettings run;
  run.frames = options.getInt("--frames", !screenshot.empty() ? 1 : headless ? kDefaultFrames : -1);
  run.draw = headless && options.has("--draw");
  run.realtime = headless && options.has("--realtime");
  if (options.has("--report-first-frame")) run.firstFrame = reportFirstFrame;
  run.interpolate = !options.has("--no-interpolation");
  if (options.has("--renderer") &&
      !desktop::parseWindowBackEnd(options.getString("--renderer"), run.backEnd)) {
    std::fprintf(stderr, "quillo: --renderer: auto, gpu or software, not %s\n",
                 options.getString("--renderer").c_str());
    return 2;
  }
  if (options.has("--window") &&
      !desktop::parseWindowSize(options.getString("--window"), run.windowWidth, run.windowHeight)) {
    std::fprintf(stderr, "quillo: --window: WIDTHxHEIGHT, each from 100 to 8192, not %s\n",
                 options.getString("--window").c_str());
    return 2;
  }
  // --frame-height gives runs without a window another screen shape; a window
  // takes its own, known before the game lays itself out for it.
  if (!headless && run.windowWidth > 0)
    qe::Director::getInstance()->setFrameSize(static_cast<float>(run.windowWidth),
                                              static_cast<float>(run.windowHeight));
  else
    qe::Director::getInstance()->setFrameSize(
        kDefaultFrameWidth, static_cast<float>(options.getInt(
                                "--frame-height", static_cast<long long>(kDefaultFrameHeight))));
  // The host chooses the sound back end: the mixer, or silence when headless or without a device.
  qe::AudioEngine::setInstance(headless ? nullptr : qe::MixerAudio::open());
  if (!desktop::applyComfortOptions(options, error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    qe::Store::close();
    return 2;
  }

  if (options.has("--demo-widgets")) {
    qe::FileUtils::getInstance()->addSearchPath("Images");
    qe::Director* director = qe::Director::getInstance();
    director->setDesignResolutionSize(320.0f, 480.0f, qe::ResolutionPolicy::FIXED_WIDTH);
    director->setContentScaleFactor(0.5f);
    director->runWithScene(desktop::createWidgetDemoScene());
    return runFrames(run, screenshot, headless);
  }

  desktop::PlatformHost platform;
  run.quitRequested = [&platform] { return platform.quitRequested(); };
  if (!platform.start(options, dataDirectory(options), error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }

  int status = 0;
  {
    desktop::SessionSettings settings;
    settings.autoplay = options.has("--autoplay");
    settings.autoplayGiveUpAtScore = static_cast<int>(options.getInt("--autoplay-give-up"));
    settings.recordFile = options.getString("--record");
    settings.replayFile = options.getString("--replay");
    settings.dumpState = options.has("--dump-state");
    settings.hasSeed = options.has("--seed");
    settings.seed = static_cast<std::uint32_t>(options.getInt("--seed"));
    settings.attractIdleSeconds =
        headless ? 0
                 : static_cast<int>(options.getInt("--attract-after",
                                                   desktop::AttractMode::kDefaultIdleSeconds));
    settings.frameClock = headless || !settings.recordFile.empty() || !settings.replayFile.empty();
    desktop::GameSession session(settings);
    if (std::string sessionError; !session.beforeLaunch(sessionError)) {
      std::fprintf(stderr, "quillo: %s\n", sessionError.c_str());
      return 2;
    }
    if (session.frameLimit() >= 0 && !options.has("--frames")) run.frames = session.frameLimit();
    QuilloApp app;
    app.initSurfaceAttributes();
    if (!app.applicationDidFinishLaunching()) {
      std::fprintf(stderr, "quillo: the game did not start\n");
      status = 1;
    }
    session.afterLaunch();
    // --open: the title menu's own button handlers open the panel (and set the play state).
    if (const std::string panel = options.getString("--open"); !panel.empty() && status == 0) {
      GameLayer* game = desktop::GameSession::runningLayer();
      if (panel != "shop" && panel != "coins") {
        std::fprintf(stderr, "quillo: --open: shop or coins, not %s\n", panel.c_str());
        status = 2;
      } else if (game && game->_logo) {
        if (panel == "shop")
          game->_logo->didTapShop();
        else
          game->_logo->didTapFreeCoins();
      }
    }
    if (status == 0) status = runFrames(run, screenshot, headless);
    std::string report;
    const int sessionStatus = session.finish(report);
    if (!report.empty()) std::fputs(report.c_str(), stderr);
    if (settings.dumpState) std::printf("%s\n", session.stateJson().c_str());
    if (status == 0) status = sessionStatus;
    qe::Store::getInstance().flush();
    platform.stop();
    qe::Director::getInstance()->purge();  // the scene ends while the app and session it uses live
  }
  return status;
}
