/*
 * Connects the player's sound and motion choices to the command line, the keyboard and two
 * on-screen signs. Startup options and key presses both end in Comfort, which keeps the choices,
 * while the signs read the mute state from the audio engine. Window runs its own handling before
 * its callbacks, so by the time a key or window event gets here the sound has been toggled and the
 * background state changed. The signs belong to the running scene and are found by tag.
 */
#include "desktop/PlayerKeys.h"

#include <SDL.h>

#include <string>

#include "desktop/GameSession.h"
#include "desktop/Options.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/daily/DailyGhost.h"
#include "game/data/Comfort.h"
#include "game/scene/GameLayer.h"

namespace desktop {

namespace {

constexpr int kSignZOrder = 5000;

// A dark plate with white words, made once under the scene.
qe::Node* sign(qe::Scene* scene, int tag, const std::string& words, const qe::Vec2& centre) {
  // No pointer to a sign is kept, so a newly running scene gets its own plate. Once a plate
  // exists, words and centre are ignored.
  if (qe::Node* existing = scene->getChildByTag(tag)) return existing;
  qe::Label* label = qe::Label::createWithBMFont("quillo_pixel.fnt", words);
  const qe::Size size = label->getContentSize();
  qe::LayerColor* plate =
      qe::LayerColor::create(qe::Color4B(0, 0, 0, 160), size.width + 12.0f, size.height + 8.0f);
  // Position is the plate's lower-left corner: a 40 by 10 label gives a 52 by 18 plate, placed 26
  // left of and 9 below centre.
  plate->setPosition(centre.x - (size.width + 12.0f) / 2.0f,
                     centre.y - (size.height + 8.0f) / 2.0f);
  label->setAnchorPoint(qe::Vec2::ANCHOR_MIDDLE);
  label->setPosition((size.width + 12.0f) / 2.0f, (size.height + 8.0f) / 2.0f);
  plate->addChild(label);
  plate->setTag(tag);
  plate->setVisible(false);
  scene->addChild(plate, kSignZOrder);
  return plate;
}

}  // namespace

bool applyComfortOptions(const Options& options, std::string& error) {
  for (const char* name : {"--reduced-motion", "--mute"}) {
    if (!options.has(name)) continue;
    const std::string value = options.getString(name);
    if (value != "on" && value != "off") {
      error = std::string(name) + ": on or off, not " + value;
      return false;
    }
    (std::string(name) == "--mute" ? Comfort::setMuted : Comfort::setReducedMotion)(value == "on");
  }
  // Runs even when neither option was given, so a mute kept from an earlier run takes effect.
  qe::AudioEngine::getInstance()->setMuted(Comfort::muted());
  return true;
}

void updateComfortSigns(bool paused) {
  qe::Scene* scene = qe::Director::getInstance()->getRunningScene();
  if (!scene) return;
  const qe::Size visible = qe::Director::getInstance()->getVisibleSize();
  const bool muted = qe::AudioEngine::getInstance()->isMuted();
  // A sign is built the first time it has to show; after that the tag test lets the same call hide
  // it.
  if (muted || scene->getChildByTag(kMutedSignTag))
    sign(scene, kMutedSignTag, "MUTED", qe::Vec2(visible.width - 34.0f, 14.0f))->setVisible(muted);
  if (paused || scene->getChildByTag(kPausedSignTag))
    sign(scene, kPausedSignTag, "PAUSED", qe::Vec2(visible.width / 2.0f, visible.height / 2.0f))
        ->setVisible(paused);
}

bool handlePlayerKey(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    // The window has already sent the game to the background or back.
    switch (event.window.event) {
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED: updateComfortSigns(true); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      case SDL_WINDOWEVENT_RESTORED: updateComfortSigns(false); break;
      default: break;
    }
    return false;
  }
  // A held key repeats, which would flip these toggles back and forth. Window ignores repeats for
  // M too, so both stay in step.
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  GameLayer* game = GameSession::runningLayer();
  switch (event.key.keysym.sym) {
    case SDLK_g:
      if (!game || !game->_dailyGhost) return false;
      game->_dailyGhost->toggle();
      return true;
    case SDLK_r: Comfort::setReducedMotion(!Comfort::reducedMotion()); return true;
    case SDLK_m:
      // The window has toggled the sound already: keep the choice and show it.
      Comfort::setMuted(qe::AudioEngine::getInstance()->isMuted());
      updateComfortSigns(false);
      return true;
    default: return false;
  }
}

}  // namespace desktop
