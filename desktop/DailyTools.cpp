/*
 * Runs one of two command-line tools on a game booted by ToolGame and returns a process status: 0
 * for success, 1 when the work failed, 2 for bad arguments. The preview sets the game's server
 * time, has the level generated, draws all its columns, adds trails and bands, then photographs
 * the scene one screen at a time into a single picture. The verification walks the calendar from
 * one day to another and hands each new list of sequences to the DailyVerifier, whose flights
 * advance through ToolGame::step(). Both read days with parseDay() and print them with dayText().
 * The game must be booted before its layer is asked for.
 */
#include "desktop/DailyTools.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "desktop/DailyVerifier.h"
#include "desktop/Options.h"
#include "desktop/configserver/ServerTime.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/net/HttpClient.h"
#include "engine/render/software/SoftwareRenderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRenderer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/Store.h"
#include "game/app/QuilloApp.h"
#include "game/daily/SpecialPlatform.h"
#include "game/scene/GameLayer.h"
#include "game/ui/HUDNode.h"
#include "game/ui/LogoNode.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

// Pixels of one tile of the strip. With 320 design units across the screen, a unit is two pixels
// wide.
constexpr float kFrameWidth = 640.0f;
constexpr float kFrameHeight = 960.0f;
// writeStrip() moves the level by this much per tile, so it must equal the width one tile shows,
// or neighbouring tiles would overlap or leave a gap.
constexpr float kScreenWidth = 320.0f;  // the visible width in design units

// Faint copies along a swing: at these fractions of its way out.
constexpr float kTrailSteps[] = {0.25f, 0.5f, 0.75f, 1.0f};
// Out of 255, so a copy is a little over a quarter opaque.
constexpr std::uint8_t kTrailOpacity = 70;

}  // namespace

// ----- the game for a tool -------------------------------------------------------------

ToolGame::ToolGame() = default;

// The director is purged while the app, the audio setting and the store still exist, and the store
// closes last, so that scene and app teardown can still reach what boot() set up before them.
ToolGame::~ToolGame() {
  qe::Director::getInstance()->purge();
  _app.reset();
  qe::AudioEngine::setInstance(nullptr);
  qe::Store::close();
}

// The store, audio, network and frame size are set before the app is created, so that its launch
// already meets the replacements. False means that the launch failed or that no GameLayer is in
// the running scene afterwards.
bool ToolGame::boot() {
  qe::Store::openMemory();
  qe::AudioEngine::setInstance(nullptr);  // silent
  qe::HttpClient::getInstance()->setBackend(nullptr);
  qe::Director::getInstance()->setFrameSize(kFrameWidth, kFrameHeight);
  _app = std::make_unique<QuilloApp>();
  _app->initSurfaceAttributes();
  if (!_app->applicationDidFinishLaunching()) return false;
  step(2);  // the scene runs
  return layer() != nullptr;
}

// Looks the layer up afresh on each call, because the running scene can change. Null when no scene
// runs, or when the tagged child is missing or of another type.
GameLayer* ToolGame::layer() const {
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::kLayerTag)) : nullptr;
}

void ToolGame::step(int frames) {
  qe::Director* director = qe::Director::getInstance();
  for (int i = 0; i < frames; ++i) director->tick();
}

// ----- dates ---------------------------------------------------------------------------

bool parseDay(const std::string& text, std::time_t& out, std::string& error) {
  ServerTime time;
  if (!ServerTime::parse(text, time, &error)) return false;
  // The parser also takes forms that do not name a fixed time. Those are refused here, and `out`
  // is written only on success.
  if (time.mode() != ServerTime::Mode::Fixed) {
    error = "a day is a date (YYYY-MM-DD) or seconds since 1970, not " + text;
    return false;
  }
  out = time.value();
  return true;
}

// Year first and zero-padded, so for four-digit years comparing two texts as strings orders them
// as days; runVerifyDaily() relies on this to end its loop.
std::string dayText(std::time_t t) {
  const std::tm local = qe::Clock::localTime(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

namespace {

// Noon of the local day after t's.
std::time_t nextDay(std::time_t t) {
  std::tm local = qe::Clock::localTime(t);
  // The day may run past the month's end: the 31st becomes a 32nd, which the conversion back to a
  // time carries into the next month.
  local.tm_mday += 1;
  // Noon keeps the result well away from clock changes around midnight, and adding a calendar day
  // rather than 24 hours keeps days of 23 or 25 hours from shifting it. The -1 below leaves it to
  // the conversion to find out whether daylight saving applies.
  local.tm_hour = 12;
  local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return qe::Clock::makeLocalTime(local);
}

// ----- the preview ---------------------------------------------------------------------

// A faint copy of a column sprite, drawn where a swing takes it.
void addTrailCopy(qe::Node* parent, const qe::Sprite* column, const std::string& frame,
                  const qe::Vec2& at) {
  // `at` is in the parent's coordinates, like the column's own position. The column's vertical
  // scale is taken over so that the copy has the same shape, and z order -1 puts it behind the
  // column.
  qe::Sprite* copy = qe::Sprite::createWithSpriteFrameName(frame);
  copy->setScaleY(column->getScaleY());
  copy->setPosition(at);
  copy->setOpacity(kTrailOpacity);
  parent->addChild(copy, -1);
}

// Stops every swing of the level (the strip shows each pair where it starts)
// and draws its path as faint copies.
void drawTrails(SpecialPlatform* level) {
  // Default-constructed only to read the swing distances it holds.
  const SpecialPlatform::platformType swings;
  for (qe::Node* sequence : level->_levelNode->getChildren()) {
    for (qe::Node* holder : sequence->getChildren()) {
      // Stays zero for a holder without a tagged swing, and then no holder trail is drawn.
      qe::Vec2 holderWay;
      if (holder->getActionByTag(SpecialPlatform::kSlideActionTag))
        holderWay = qe::Vec2(static_cast<float>(swings.slideFirst), 0.0f);
      if (holder->getActionByTag(SpecialPlatform::kElevateActionTag))
        holderWay = qe::Vec2(0.0f, static_cast<float>(swings.elevateFirst));
      // The actions have to be looked up before this call, since stopping them removes the only
      // sign of which swing the holder had. The same order holds for each column below.
      holder->stopAllActions();
      // Collected first because addTrailCopy() adds children to this same holder, which must not
      // happen while its child list is being iterated.
      std::vector<qe::Sprite*> columns;
      for (qe::Node* child : holder->getChildren())
        if (child->getTag() == SpecialPlatform::kColumnTag)
          columns.push_back(static_cast<qe::Sprite*>(child));
      for (qe::Sprite* column : columns) {
        // The column named "UP" opens upwards and its partner downwards, hence the sign.
        qe::Vec2 openWay;
        if (column->getActionByTag(SpecialPlatform::kCloseActionTag))
          openWay = qe::Vec2(
              0.0f,
              static_cast<float>(column->getName() == "UP" ? swings.closeUp : -swings.closeDown));
        column->stopAllActions();
        // A way of 40 points gives copies 10, 20, 30 and 40 points from the start. Holder and
        // opening swings are drawn separately from the column's resting place, not added together.
        for (float f : kTrailSteps) {
          if (holderWay != qe::Vec2::ZERO)
            addTrailCopy(holder, column, level->_columnImage,
                         column->getPosition() + holderWay * f);
          if (openWay != qe::Vec2::ZERO)
            addTrailCopy(holder, column, level->_columnImage, column->getPosition() + openWay * f);
        }
      }
    }
  }
}

// A tinted band behind each entry of the list, numbered with its sequence.
void drawSpaces(SpecialPlatform* level, float height) {
  // Entry i of the spaces and entry i of the sequence list describe the same stretch, so the list
  // must be at least as long as the spaces.
  for (std::size_t i = 0; i < level->_spaces.size(); ++i) {
    const SpecialPlatform::_spaceFinder& space = level->_spaces[i];
    const qe::Color4B tint = i % 2 ? qe::Color4B(255, 255, 255, 34) : qe::Color4B(0, 0, 60, 34);
    qe::LayerColor* band = qe::LayerColor::create(tint, static_cast<float>(space.width), height);
    // The container sits at mid-screen height, so half the height below its origin is the bottom
    // edge and the band fills the screen vertically.
    band->setPosition(static_cast<float>(space.start), -height / 2.0f);
    level->_levelNode->addChild(band, -2);
    char text[48];
    std::snprintf(text, sizeof text, "%zu: #%d", i + 1, level->_sequence[i]);
    qe::Label* label = qe::Label::createWithBMFont("quillo_pixel.fnt", text);
    label->setAnchorPoint(qe::Vec2(0.0f, 1.0f));
    label->setPosition(static_cast<float>(space.start) + 6.0f, height / 2.0f - 8.0f);
    level->_levelNode->addChild(label, 5);
  }
}

// Draws the scene once per screen width along the level and joins the pictures.
bool writeStrip(GameLayer* game, float levelEnd, const std::string& file) {
  qe::Node* container = game->_dailyContainer;
  const float startX = container->getPositionX();
  // Counts the screens from the left edge to 60 points past the level's end, rounded up. With
  // startX 160 and an end at 1000, 1220 / 320 is 3.8, so four tiles are drawn.
  const int tiles = static_cast<int>(std::ceil((startX + levelEnd + 60.0f) / kScreenWidth));
  const int tileWidth = static_cast<int>(kFrameWidth);
  const int tileHeight = static_cast<int>(kFrameHeight);
  SDL_Surface* strip = nullptr;
  bool ok = true;
  for (int k = 0; k < tiles && ok; ++k) {
    // Always measured from startX, so tile k shows the level from k screens further on and no
    // rounding builds up.
    container->setPositionX(startX - kScreenWidth * static_cast<float>(k));
    // The fish does not scroll with the container and would otherwise appear in every tile.
    game->_fish->setVisible(k == 0);
    auto renderer = qe::SoftwareRenderer::create(tileWidth, tileHeight);
    if (!renderer) return false;
    qe::drawRunningScene(*renderer);
    qe::SurfaceOwner tile = renderer->readPixels();
    if (!tile) return false;
    // Created once the first tile is there, to take over its pixel format.
    if (!strip)
      strip = SDL_CreateRGBSurfaceWithFormat(0, tileWidth * tiles, tileHeight, 32,
                                             tile->format->format);
    if (!strip) return false;
    SDL_Rect to{tileWidth * k, 0, tileWidth, tileHeight};
    ok = SDL_BlitSurface(tile.get(), nullptr, strip, &to) == 0;
  }
  // The scene is put back as it was before the picture is written.
  container->setPositionX(startX);
  game->_fish->setVisible(true);
  ok = ok && qe::writePng(strip, file);
  SDL_FreeSurface(strip);
  return ok;
}

}  // namespace

int runDailyPreview(const Options& options) {
  std::time_t day = 0;
  std::string error;
  if (!parseDay(options.getString("--daily-preview"), day, error)) {
    std::fprintf(stderr, "quillo: --daily-preview: %s\n", error.c_str());
    return 2;
  }
  const std::string file = options.getString("--out", "daily-" + dayText(day) + ".png");

  ToolGame tool;
  if (!tool.boot()) {
    std::fprintf(stderr, "quillo: the game did not start\n");
    return 1;
  }
  GameLayer* game = tool.layer();
  // Set before the level is generated, because the day's list is derived from the server time the
  // game holds.
  game->_remoteTimestamp = static_cast<int>(day);
  const GameLayer::DailyDressing dressing = game->_dailyDressing();
  game->_dailyRandomizer();
  game->_clearGroundItems();
  // Ends any motion still running on the fish, so that it stands at its start in the picture.
  game->_fish->stopAllActions();
  game->_fish->setPosition(game->_fishStartPosition);
  if (game->_logo) game->_logo->setVisible(false);
  if (game->_hud) {
    game->_hud->hideHudButtons();
    game->_hud->setScoreElementsOpacity(0);
  }
  SpecialPlatform* level = game->_specialPlatform;
  // Fills the list of spaces that the column loop, drawSpaces() and the printed report read.
  const int length = level->generateDailyLevel(0);
  // Puts level x 0 at the middle of the screen; writeStrip() takes this place as its starting
  // point.
  game->_dailyContainer->setPosition(game->_visibleSize.width / 2.0f,
                                     game->_visibleSize.height / 2.0f);
  for (int i = 0; i < static_cast<int>(level->_spaces.size()); ++i) level->_drawSequenceColumn(i);
  // Has to follow the column loop, as it finds the swings on the columns and holders already
  // drawn.
  drawTrails(level);
  drawSpaces(level, game->_visibleSize.height);

  // Printed before the picture is written, so the day's facts appear even when the file cannot be
  // created.
  std::printf("date        %s\n", dayText(day).c_str());
  std::printf("day value   %u\n", SpecialPlatform::getDayValue(game->_remoteTimestamp));
  std::printf("sequences   %s\n", sequenceText(level->_sequence).c_str());
  std::printf("length      %d\n", length);
  std::printf("columns     %s\n", level->_columnImage.c_str());
  std::printf("themes      background %s, foreground %s\n", dressing.background.c_str(),
              dressing.foreground.c_str());
  std::printf("fish        skin %s, hat %s, fin %s, glasses %s\n", dressing.skin.c_str(),
              dressing.hat.c_str(), dressing.fin.c_str(), dressing.glasses.c_str());
  if (!writeStrip(game, static_cast<float>(length), file)) {
    std::fprintf(stderr, "quillo: cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("picture     %s\n", file.c_str());
  return 0;
}

// ----- the verifier ----------------------------------------------------------------------

int runVerifyDaily(const Options& options) {
  // Both days arrive as one value, split at its first space. Without a space nothing is parsed,
  // the error stays empty, and the message falls back to "two days are needed".
  const std::string range = options.getString("--verify-daily");
  const std::size_t space = range.find(' ');
  std::time_t from = 0, to = 0;
  std::string error;
  if (space == std::string::npos || !parseDay(range.substr(0, space), from, error) ||
      !parseDay(range.substr(space + 1), to, error)) {
    std::fprintf(stderr, "quillo: --verify-daily FROM TO: %s\n",
                 error.empty() ? "two days are needed" : error.c_str());
    return 2;
  }
  if (to < from) {
    std::fprintf(stderr, "quillo: --verify-daily: %s comes before %s\n", dayText(to).c_str(),
                 dayText(from).c_str());
    return 2;
  }

  ToolGame tool;
  if (!tool.boot()) {
    std::fprintf(stderr, "quillo: the game did not start\n");
    return 1;
  }
  // The step refers to `tool`, which is declared earlier and so outlives the verifier.
  DailyVerifier verifier(tool.layer(), [&tool] { tool.step(); });
  const auto started = std::chrono::steady_clock::now();
  // Flights by list: days that share a list share one flight.
  std::map<std::vector<int>, DailyFlight> flown;
  int days = 0, failed = 0;
  DailyFlight worst;  // the extremes over the range
  // Starts far above any real distance so that the first flight replaces it; the two maxima start
  // from zero.
  worst.closestApproach = 1e9f;
  std::string closestDay, highestDay, fastestDay;
  // Compares days, not seconds. If both ends were midnights, nextDay() would reach the last day at
  // noon, later than `to`, and a comparison of times would skip it.
  for (std::time_t t = from; dayText(t) <= dayText(to); t = nextDay(t)) {
    ++days;
    const std::vector<int> sequence = verifier.sequenceFor(t);
    auto it = flown.find(sequence);
    if (it == flown.end()) it = flown.emplace(sequence, verifier.fly(t)).first;
    const DailyFlight& f = it->second;
    // Counts days, so one failing level that occurs on three days adds three.
    if (!f.passed) ++failed;
    std::printf("%s  day %4d  %-24s  %s\n", dayText(t).c_str(), f.dayValue,
                sequenceText(sequence).c_str(), describeFlight(f).c_str());
    // Strictly less, so the earliest of several equal days is named; the two tests below do the
    // same.
    if (f.closestApproach < worst.closestApproach) {
      worst.closestApproach = f.closestApproach;
      closestDay = dayText(t);
    }
    if (f.highestPoint > worst.highestPoint) {
      worst.highestPoint = f.highestPoint;
      highestDay = dayText(t);
    }
    if (f.peakTapsPerSecond > worst.peakTapsPerSecond) {
      worst.peakTapsPerSecond = f.peakTapsPerSecond;
      fastestDay = dayText(t);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "%d days, %zu distinct levels, %d days failed; closest approach %.1f (%s), highest "
      "point %.0f (%s), most taps in a second %.0f (%s); %.1f s\n",
      days, flown.size(), failed, static_cast<double>(worst.closestApproach), closestDay.c_str(),
      static_cast<double>(worst.highestPoint), highestDay.c_str(),
      static_cast<double>(worst.peakTapsPerSecond), fastestDay.c_str(), seconds);
  return failed == 0 ? 0 : 1;
}

}  // namespace desktop
