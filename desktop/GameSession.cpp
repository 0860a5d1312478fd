/*
 * Wraps a run of the game with recording, replaying or automatic play, and reports how it went.
 * beforeLaunch settles the seed, the saved values and the start time before the game can read
 * them; afterLaunch then creates the recorder and whichever driver applies, and hooks _afterFrame
 * to the director's render phase. That hook notes the frames in which runs end and, with the frame
 * clock, moves engine time on. finish puts these frames and the layer's texts into the recording
 * or compares them with it, so _recording links all the stages.
 */
#include "desktop/GameSession.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "desktop/AttractMode.h"
#include "desktop/Autopilot.h"
#include "desktop/PlayerKeys.h"
#include "engine/app/Director.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/store/Store.h"
#include "game/data/SaveHelper.h"
#include "game/data/ShopData.h"
#include "game/scene/GameLayer.h"
#include "game/ui/ShopNode.h"
#include "game/world/Fish.h"

namespace desktop {

namespace {

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Nine significant digits are enough to get a float back exactly.
std::string jsonNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

// Binary mode keeps line endings as they are in the file. An empty file succeeds with empty text;
// one that cannot be opened leaves text unchanged.
bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace

GameSession::GameSession(const SessionSettings& settings) : _settings(settings) {}

GameSession::~GameSession() {
  // The hook's lambda holds this, so it must not outlive the session. _hook is still 0 if
  // afterLaunch never ran.
  if (_hook) qe::Director::getInstance()->removeFrameHook(_hook);
}

// The cast also gives nullptr when the tagged child is missing or is of another class, so callers
// need just one null test.
GameLayer* GameSession::runningLayer() {
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  return scene ? dynamic_cast<GameLayer*>(scene->getChildByTag(GameLayer::kLayerTag)) : nullptr;
}

bool GameSession::beforeLaunch(std::string& error) {
  std::uint32_t seed = _settings.seed;
  bool seeded = _settings.hasSeed;
  if (!_settings.replayFile.empty()) {
    std::string text;
    if (!readFile(_settings.replayFile, text)) {
      error = "cannot read the replay file " + _settings.replayFile;
      return false;
    }
    if (!Recording::parse(text, _recording, error)) {
      error = _settings.replayFile + ": " + error;
      return false;
    }
    // The recorded seed wins over one given in the settings, because the replay has to draw the
    // same random numbers.
    seed = _recording.seed;
    seeded = true;
    // A replay never touches the saved game: it plays on a memory store with the recorded values.
    qe::Store::openMemory();
    // Has to follow openMemory, or the recorded values would go into the store that was open
    // before.
    applySavedValues(_recording.saved);
  }
  // A recording without a given seed takes one from the clock, keeping its low 32 bits. With
  // neither a seed, a replay nor a recording, the generator is left as it is.
  if (!seeded && !_settings.recordFile.empty()) {
    seed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    seeded = true;
  }
  if (seeded) qe::Random::seed(seed);
  // The clock at launch decides the seasonal presets: a replay starts at the recorded time.
  _startTime = !_settings.replayFile.empty() && _recording.startTime != 0
                   ? _recording.startTime
                   : static_cast<std::int64_t>(qe::Clock::now());
  if (_settings.frameClock) {
    // Sets the millisecond clock to its own current reading, the point from which _afterFrame
    // advances it by frames. Only a replay also fixes the calendar time.
    qe::Clock::setMillis(qe::Clock::millis());
    if (!_settings.replayFile.empty()) qe::Clock::setNow(static_cast<std::time_t>(_startTime));
  }
  return true;
}

void GameSession::afterLaunch() {
  // The seed, start time and saved values are filled in before the recorder is built from
  // _recording; the end frame and expected results follow in finish.
  if (!_settings.recordFile.empty()) {
    _recording.seed = qe::Random::currentSeed();
    _recording.startTime = _startTime;
    _recording.saved = captureSavedValues();
    _recorder = std::make_unique<Recorder>(_recording);
    _recorder->start();
  }
  // One driver at most: a replay comes before the autopilot, and the autopilot before the attract
  // mode. The autopilot may run while recording; the attract mode may not.
  if (!_settings.replayFile.empty()) {
    _replayer = std::make_unique<Replayer>(_recording);
    _replayer->start();
  } else if (_settings.autoplay) {
    Autopilot::Settings autopilot;
    autopilot.giveUpAtScore = _settings.autoplayGiveUpAtScore;
    autopilot.playDaily = true;
    _autopilot = std::make_unique<Autopilot>(autopilot);
  } else if (_settings.attractIdleSeconds > 0 && _settings.recordFile.empty()) {
    // Converts seconds at 60 updates each, so 30 becomes 1800; update is called once per frame.
    _attract = std::make_unique<AttractMode>(_settings.attractIdleSeconds * 60);
  }
  _hook = qe::Director::getInstance()->addFrameHook(qe::FramePhase::Render,
                                                    [this](float) { _afterFrame(); });
}

void GameSession::_afterFrame() {
  qe::Director* director = qe::Director::getInstance();
  GameLayer* game = runningLayer();
  if (game) {
    // Looks for the change, not the state, so a run is logged once however long the over state
    // lasts: playing, playing, over, over logs the third frame only.
    if (_lastState == GameLayer::kStatePlaying && game->_gameState == GameLayer::kStateOver)
      _hitFrames.push_back(director->getTotalFrames());
    // Stored after the comparison above, which needs the previous frame's value, and before the
    // autopilot or attract mode gets its turn.
    _lastState = game->_gameState;
    if (_autopilot) _autopilot->update(game);
    if (_attract) _attract->update(game);
    updateComfortSigns(false);  // frames run: not paused
  }
  if (_settings.frameClock) {
    // The clock takes whole milliseconds, so the fraction is carried over. At 1000/60 per frame
    // the first frame advances 16 and keeps 0.67, and the second reaches 17.33 and advances 17.
    // Without the carry, the clock would lose about 40 ms every second.
    _millisCarry += static_cast<double>(director->getAnimationInterval()) * 1000.0;
    const auto whole = static_cast<std::int64_t>(_millisCarry);
    _millisCarry -= static_cast<double>(whole);
    qe::Clock::advanceMillis(whole);
    // A fixed "now" follows the frames' whole seconds.
    _elapsedMillis += whole;
    // The fixed time moves in whole seconds and the rest is kept: at 1012 ms it advances by 1 s
    // and 12 ms remain.
    if (qe::Clock::isNowFixed() && _elapsedMillis >= 1000) {
      qe::Clock::advanceNow(static_cast<std::time_t>(_elapsedMillis / 1000));
      _elapsedMillis %= 1000;
    }
  }
}

long long GameSession::frameLimit() const {
  return _settings.replayFile.empty() ? -1 : static_cast<long long>(_recording.endFrame);
}

// Gives frames as "120 450", or empty text when no run ended. finish stores this text and later
// compares it as a string, so a changed format would make existing recordings differ.
std::string GameSession::_hitsText() const {
  std::string text;
  for (std::uint64_t frame : _hitFrames) {
    if (!text.empty()) text += ' ';
    text += std::to_string(frame);
  }
  return text;
}

// Also works without a running game layer: gameState is then -1, the texts are empty, the numbers
// read from the layer are 0 and its flags are false.
std::string GameSession::stateJson() const {
  GameLayer* game = runningLayer();
  SaveHelper* save = SaveHelper::getInstance();
  std::string hits = "[";
  for (std::size_t i = 0; i < _hitFrames.size(); ++i)
    hits += (i ? "," : "") + std::to_string(_hitFrames[i]);
  hits += "]";
  std::string json = "{";
  json += "\"frame\":" + std::to_string(qe::Director::getInstance()->getTotalFrames());
  json += ",\"gameState\":" + std::to_string(game ? game->_gameState : -1);
  json += ",\"scoreText\":" + jsonString(game ? game->_scoreText : "");
  json += ",\"coinsText\":" + jsonString(game ? game->_coinsText : "");
  json += ",\"columnsGenerated\":" + std::to_string(game ? game->_columnsGenerated : 0);
  json += ",\"bestScore\":" + std::to_string(save->getBestScore());
  json += ",\"extremeBestScore\":" + std::to_string(save->getBestExtremeScore());
  json += ",\"coins\":" + std::to_string(save->getNumberOfCoins());
  json += ",\"fishX\":" + jsonNumber(game && game->_fish ? game->_fish->getPositionX() : 0.0);
  json += ",\"fishY\":" + jsonNumber(game && game->_fish ? game->_fish->getPositionY() : 0.0);
  json += ",\"extremeMode\":" + std::string(game && game->_extremeMode ? "true" : "false");
  json += ",\"dailyMode\":" + std::string(game && game->_dailyMode ? "true" : "false");
  json += ",\"shopOpen\":" +
          std::string(game && game->_shop && game->_shop->isPresented ? "true" : "false");
  // The items the saved state owns (1) or has equipped (2), by identifier
  // (the gift skins count once they are owned, when the shop lists them).
  std::string items = "{";
  ShopData* shop = ShopData::getInstance();
  for (const auto* list : {&shop->_accessories, &shop->_skins, &shop->_bgs}) {
    for (const ShopItem* item : *list) {
      const int itemState = save->getStateForShopItemId(item->identifier);
      // Items not owned are left out, so a missing key means not owned.
      if (itemState == ShopItem::kNotOwned) continue;
      // The text starts as "{", so a size above 1 means an entry is already there and a comma is
      // due. The loop position could not tell, because items are skipped.
      items += (items.size() > 1 ? "," : "") + jsonString(item->identifier) + ":" +
               std::to_string(itemState);
    }
  }
  json += ",\"items\":" + items + "}";
  // The application in the background: the director stopped.
  json +=
      ",\"paused\":" + std::string(qe::Director::getInstance()->isAnimating() ? "false" : "true");
  json += ",\"visibleHeight\":" + jsonNumber(qe::Director::getInstance()->getVisibleSize().height);
  json += ",\"hitFrames\":" + hits;
  json += ",\"seed\":" + std::to_string(qe::Random::currentSeed());
  json += "}";
  return json;
}

int GameSession::finish(std::string& report) {
  int status = 0;
  // The results are read once, before the recorder stops, so the recording and the replay check
  // use the same values.
  GameLayer* game = runningLayer();
  const std::string scoreText = game ? game->_scoreText : "";
  const std::string coinsText = game ? game->_coinsText : "";
  const std::uint64_t framesRun = qe::Director::getInstance()->getTotalFrames();

  if (_recorder) {
    _recorder->stop();
    _recording.endFrame = framesRun;
    // The names here have to match those passed to check below, which looks the values up by name.
    _recording.expected = {{"scoreText", scoreText},
                           {"coinsText", coinsText},
                           {"hits", _hitsText()},
                           {"look", captureLook()}};
    std::ofstream out(_settings.recordFile, std::ios::binary | std::ios::trunc);
    out << _recording.toText();
    // Catches a file that did not open as well, since writing to an unopened stream leaves it in a
    // failed state.
    if (!out) {
      report += "quillo: cannot write the recording to " + _settings.recordFile + "\n";
      status = 1;
    }
  }
  // Results from another frame say nothing about the recording, so a replay that was cut short is
  // reported but leaves the status as it was.
  if (_replayer && framesRun != _recording.endFrame) {
    report += "replay: stopped at frame " + std::to_string(framesRun) + " of " +
              std::to_string(_recording.endFrame) + "; the result was not compared\n";
  } else if (_replayer) {
    std::string differences;
    // Collects every difference instead of stopping at the first. A value the recording does not
    // hold is skipped and does not count as a difference.
    auto check = [&](const char* name, const std::string& actual) {
      const std::string* expected = _recording.expectedValue(name);
      if (expected && *expected != actual)
        differences += std::string("  ") + name + ": recorded \"" + *expected + "\", replayed \"" +
                       actual + "\"\n";
    };
    check("scoreText", scoreText);
    check("coinsText", coinsText);
    check("hits", _hitsText());
    check("look", captureLook());
    if (differences.empty()) {
      report += "replay: reproduced the recording (" + std::to_string(framesRun) + " frames)\n";
    } else {
      report += "replay: differs from the recording\n" + differences;
      status = 3;
    }
  }
  return status;
}

}  // namespace desktop
