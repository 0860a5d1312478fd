// Quillo web host: the game in a browser page (WebAssembly). The page turns
// its query string into the desktop host's command line (?seed=7&autoplay
// becomes --seed 7 --autoplay) and calls main with it; main prepares the
// engine the way the desktop host does (seed, assets, saved data, HTTP, the
// bridge to the page's SDK stand-in), launches the game, opens the canvas
// through the desktop's Window and input mapper, and hands the frames to the
// browser: one callback per display refresh (requestAnimationFrame) that runs
// the desktop window's frame step (desktop/FrameLoop.h): fixed 1/60 s ticks,
// so 60, 120 and 144 Hz displays play at the same speed, and every refresh
// drawn between the last two ticks (?no-interpolation: only after a tick).
// main returns while the runtime stays up.
//
// The page reads the game through exported functions: quillo_state_json()
// (the desktop's --dump-state object), quillo_frame_stats() and
// quillo_flush() (called when the page is left). The page hidden or shown is
// the app going to the background or coming back.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "desktop/FrameLoop.h"
#include "desktop/GameSession.h"
#include "desktop/InputMapper.h"
#include "desktop/Options.h"
#include "desktop/PlayerKeys.h"
#include "desktop/Window.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/mixer/MixerAudio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/net/HttpClient.h"
#include "engine/net/fetch/FetchHttpBackend.h"
#include "engine/store/Store.h"
#include "engine/store/browser/BrowserStorage.h"
#include "engine/store/keyvalue/KeyValueStore.h"
#include "game/app/QuilloApp.h"
#include "game/platform/RemoteConfig.h"
#include "web/PageSdk.h"

namespace {

// The local storage item that holds the saved game.
constexpr const char* kStoreItem = "quillo.store";

struct WebHost {
  std::unique_ptr<desktop::GameSession> session;
  std::unique_ptr<QuilloApp> app;
  std::unique_ptr<desktop::Window> window;
  std::unique_ptr<desktop::InputMapper> input;
  std::unique_ptr<desktop::FrameStep> step;  // made once the game runs
  bool stopped = false;
  std::vector<float> frameMs;  // CPU milliseconds of each drawn frame
};

WebHost* gHost = nullptr;

void stopRunning() {
  if (gHost->stopped) return;
  gHost->stopped = true;
  qe::Store::getInstance().flush();
  EM_ASM({
    if (globalThis.QuilloPage) QuilloPage.finished();
  });
}

void frame() {
  WebHost& host = *gHost;
  if (host.stopped) return;
  const double start = emscripten_get_now();
  host.window->pollEvents();
  if (host.window->quitRequested()) {
    stopRunning();
    return;
  }
  if (host.step->run(start / 1000.0, [&host] { host.window->drawFrame(); }))
    host.frameMs.push_back(static_cast<float>(emscripten_get_now() - start));
  if (host.step->finished()) stopRunning();
}

// The screen shapes the game lays itself out for: from 427 to 693 design
// points high on its 320-point width (640 x 854 to 640 x 1386 pixels).
constexpr double kWidestShape = 854.0 / 640.0;  // height over width
constexpr double kTallestShape = 1386.0 / 640.0;

// The frame the game draws into, in CSS pixels: the page's size when its
// shape is one of the game's, else the largest such rectangle inside it.
void frameSizeOfPage(int& width, int& height) {
  double w = EM_ASM_DOUBLE({ return window.innerWidth; });
  double h = EM_ASM_DOUBLE({ return window.innerHeight; });
  if (w < 1 || h < 1) {
    w = QuilloApp::kFrameWidth;
    h = QuilloApp::kFrameHeight;
  }
  if (h < w * kWidestShape) w = h / kWidestShape;
  if (h > w * kTallestShape) h = w * kTallestShape;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

// The page hidden (another tab, the phone's home screen, a locked screen) or
// shown again is the window minimised or restored: the window runs the
// application's background or foreground steps at once (the frames stop
// while a page is hidden, so they cannot wait for the next one), the
// player's signs follow, and the saved game is written before the browser
// may discard the page. The time spent hidden is not played.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  WebHost& host = *gHost;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(host.window->sdlWindow());
  e.window.event = event->hidden ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
  host.window->handleEvent(e);
  if (event->hidden)
    qe::Store::getInstance().flush();
  else
    host.step->skipTo(emscripten_get_now() / 1000.0);
  return EM_TRUE;
}

}  // namespace

extern "C" {

// The game's state as the desktop's --dump-state prints it (the text stays
// valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* quillo_state_json() {
  static std::string text;
  text = gHost && gHost->session ? gHost->session->stateJson() : "{}";
  return text.c_str();
}

// {"frames":N,"ticks":T,"medianMs":..,"p99Ms":..,"maxMs":..} over the drawn frames so far.
EMSCRIPTEN_KEEPALIVE const char* quillo_frame_stats() {
  static std::string text;
  std::vector<float> ms = gHost ? gHost->frameMs : std::vector<float>();
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) {
    return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * ms.size()))];
  };
  char buffer[160];
  std::snprintf(buffer, sizeof buffer,
                "{\"frames\":%zu,\"ticks\":%lld,\"medianMs\":%.3f,\"p99Ms\":%.3f,\"maxMs\":%.3f}",
                ms.size(), gHost && gHost->step ? gHost->step->ticks() : 0, at(0.5), at(0.99),
                ms.empty() ? 0.0 : ms.back());
  text = buffer;
  return text.c_str();
}

// Writes the saved game now (the page calls it when it is left).
EMSCRIPTEN_KEEPALIVE void quillo_flush() { qe::Store::getInstance().flush(); }
}

int main(int argc, char** argv) {
  desktop::Options options;
  std::string error;
  if (!options.parse(argc, argv, error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }
  if (options.has("--seed")) qe::Random::seed(static_cast<std::uint32_t>(options.getInt("--seed")));
  qe::FileUtils::getInstance()->setAssetRoot("/assets");
  qe::Store::setInstance(
      std::make_unique<qe::KeyValueStore>(std::make_unique<qe::BrowserStorage>(kStoreItem)));
  if (options.has("--offline"))
    qe::HttpClient::getInstance()->setBackend(nullptr);
  else
    qe::HttpClient::getInstance()->setBackend(std::make_unique<qe::FetchHttpBackend>());
  // The page's own origin serves the configuration's two paths (no cross-origin rules).
  std::string configUrl = options.getString("--config-server");
  while (!configUrl.empty() && configUrl.back() == '/') configUrl.pop_back();
  RemoteConfig::setServerBaseUrl(configUrl);
  web::PageSdk::install();

  // The game lays itself out at launch for the frame's shape: the page's.
  desktop::WindowConfig config;
  config.fitScreen = false;
  frameSizeOfPage(config.width, config.height);
  qe::Director* director = qe::Director::getInstance();
  director->setFrameSize(static_cast<float>(config.width), static_cast<float>(config.height));
  qe::AudioEngine::setInstance(qe::MixerAudio::open());
  // The player's saved comfort choices (muted, reduced motion), or those asked for.
  if (!desktop::applyComfortOptions(options, error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }

  gHost = new WebHost();
  desktop::SessionSettings settings;
  settings.autoplay = options.has("--autoplay");
  settings.autoplayGiveUpAtScore = static_cast<int>(options.getInt("--autoplay-give-up"));
  settings.dumpState = true;
  settings.hasSeed = options.has("--seed");
  settings.seed = static_cast<std::uint32_t>(options.getInt("--seed"));
  // A run of a fixed number of frames follows frames only, as a headless desktop run does.
  settings.frameClock = options.has("--frames");
  gHost->session = std::make_unique<desktop::GameSession>(settings);
  if (!gHost->session->beforeLaunch(error)) {
    std::fprintf(stderr, "quillo: %s\n", error.c_str());
    return 2;
  }
  gHost->app = std::make_unique<QuilloApp>();
  gHost->app->initSurfaceAttributes();
  if (!gHost->app->applicationDidFinishLaunching()) {
    std::fprintf(stderr, "quillo: the game did not start\n");
    return 1;
  }
  gHost->session->afterLaunch();

  if (options.has("--renderer") &&
      !desktop::parseWindowBackEnd(options.getString("--renderer"), config.backEnd)) {
    std::fprintf(stderr, "quillo: --renderer: auto, gpu or software, not %s\n",
                 options.getString("--renderer").c_str());
    return 2;
  }
  // The engine's rasteriser draws into the canvas through SDL's window
  // surface, which has the page's CSS pixels, not the device's.
  config.highDpi = config.backEnd != qe::WindowBackEnd::Software;
  // The canvas takes the frame's size until the page has the game started; it
  // then fills the page, where the renderer letterboxes the frame.
  emscripten_set_element_css_size("#canvas", config.width, config.height);
  gHost->window = desktop::Window::open(config);
  if (!gHost->window) {
    std::fprintf(stderr, "quillo: the canvas has no renderer\n");
    return 1;
  }
  director->setFrameSize(static_cast<float>(gHost->window->frameWidth()),
                         static_cast<float>(gHost->window->frameHeight()));
  gHost->input = std::make_unique<desktop::InputMapper>();
  gHost->input->setWindowSize(gHost->window->frameWidth(), gHost->window->frameHeight());
  gHost->window->addEventCallback(
      [](const SDL_Event& event) { return gHost->input->handleEvent(event); });
  gHost->window->addEventCallback(desktop::handlePlayerKey);
  // A run of --frames ticks ends there; the frame that ends it shows its last tick as it is.
  gHost->step = std::make_unique<desktop::FrameStep>(options.getInt("--frames", -1),
                                                     !options.has("--no-interpolation"));
  // The page's visibility is this host's to map (SDL's own handler would
  // deliver it only with the next frame, after the page is shown again).
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);

  EM_ASM({
    if (globalThis.QuilloPage) QuilloPage.started();
  });
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
