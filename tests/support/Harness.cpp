/*
 * Gives a test a repeatable engine: fixed time, seed, screen and store, with simulated time moving
 * only as frames are stepped. The constructor clears the engine singletons before configuring
 * them, and the destructor clears them again before closing the store and removing the data
 * directory. Because that state is global, a flag allows one instance at a time. Input helpers
 * inject events straight into the dispatcher.
 */
#include "tests/support/Harness.h"

#include <cassert>
#include <cmath>       // Required for: std::ceil
#include <cstdlib>     // Required for: mkdtemp
#include <filesystem>  // Required for: remove_all

#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/FileUtils.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Random.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "engine/store/sqlite/SqliteStore.h"

namespace qe::test {

namespace {
bool g_active = false;

void resetEngine() {
  Director::getInstance()->purge();
  EventDispatcher::getInstance()->reset();
  NotificationCenter::getInstance()->removeAll();
  FileUtils::getInstance()->reset();
}
}  // namespace

Harness::Harness(const HarnessOptions& options) : _options(options) {
  assert(!g_active && "Harness: only one Harness may exist at a time");
  g_active = true;

  // mkdtemp fills in the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char tmpl[] = "/tmp/quillo-test-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  assert(dir && "Harness: cannot create a temporary directory under /tmp");
  _dataDir = dir ? dir : "/tmp";

  resetEngine();
  Clock::setTimeZone(options.timeZone);
  Clock::setNow(options.now);
  Clock::setMillis(options.millis);
  Random::seed(options.seed);
  if (options.fileStore)
    SqliteStore::openFile(_dataDir + "/quillo.db");
  else
    Store::openMemory();

  Director* director = Director::getInstance();
  director->setFrameSize(options.frameSize.width, options.frameSize.height);
  director->setDesignResolutionSize(320.0f, 480.0f, ResolutionPolicy::FIXED_WIDTH);
  director->setContentScaleFactor(options.contentScaleFactor);
  if (options.runScene) director->runWithScene(Scene::create());
}

Harness::~Harness() {
  resetEngine();
  // Closed before the directory is removed, since a file store keeps its database there.
  Store::close();
  Clock::clearNow();
  Clock::clearMillis();
  std::error_code ec;
  // The error_code overload reports failure without throwing, which matters inside a destructor.
  std::filesystem::remove_all(_dataDir, ec);
  g_active = false;
}

Scene* Harness::scene() const { return Director::getInstance()->getRunningScene(); }

void Harness::step(int frames) {
  Director* director = Director::getInstance();
  for (int i = 0; i < frames; ++i) {
    director->tick();
    // Milliseconds follow the frames exactly (carrying the fraction); "now"
    // moves on by a second each time the milliseconds cross one.
    _millisCarry += static_cast<double>(director->getAnimationInterval()) * 1000.0;
    // Only whole milliseconds move the clock. At 60 frames a second, 16.67 advances it by 16 and
    // carries 0.67; the next frame reaches 17.33 and advances it by 17.
    auto whole = static_cast<std::int64_t>(_millisCarry);
    _millisCarry -= static_cast<double>(whole);
    std::int64_t before = Clock::millis();
    Clock::advanceMillis(whole);
    // Compares whole seconds since the start before and after the frame: going from 990 to 1006 ms
    // gives 1 - 0, so "now" gains one second.
    std::int64_t seconds =
        (Clock::millis() - _options.millis) / 1000 - (before - _options.millis) / 1000;
    if (seconds > 0) Clock::advanceNow(static_cast<std::time_t>(seconds));
  }
}

void Harness::stepSeconds(float seconds) {
  float dt = Director::getInstance()->getAnimationInterval();
  // Rounds up to whole frames. The small subtraction absorbs float error, so 30.00001 stays 30
  // frames instead of becoming 31, while 30.6 still gives 31.
  step(static_cast<int>(std::ceil(seconds / dt - 1e-4f)));
}

void Harness::touchBegan(const Vec2& p, int id) {
  EventDispatcher::getInstance()->injectTouchBegan(id, p);
}
void Harness::touchMoved(const Vec2& p, int id) {
  EventDispatcher::getInstance()->injectTouchMoved(id, p);
}
void Harness::touchEnded(const Vec2& p, int id) {
  EventDispatcher::getInstance()->injectTouchEnded(id, p);
}

// Both events are injected with no frame between them, so the game sees the press and release
// before its next update.
void Harness::tap(const Vec2& p, int id) {
  touchBegan(p, id);
  touchEnded(p, id);
}

// A press is injected first, so the release arrives as the end of a full keystroke.
void Harness::keyReleased(EventKeyboard::KeyCode key) {
  EventDispatcher::getInstance()->injectKeyPressed(key);
  EventDispatcher::getInstance()->injectKeyReleased(key);
}

}  // namespace qe::test
