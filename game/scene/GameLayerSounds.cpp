// GameLayer sounds and floating labels: the two sets of gameplay effects
// (16-bit and 8-bit), the three-finger switch between them with its floating
// confirmation label, and the menus' click sound.
#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/store/Store.h"
#include "game/scene/GameLayer.h"

namespace {
// Keeps two parallel sets of effect files and picks between them by one stored flag. _playEffect
// reads that flag again for each sound, so a switch is heard from the next effect on and nothing
// has to be reloaded. Touch handling passes ids and times to _checkSoundSetGesture, which flips
// the flag; the flag is then flushed to the store and the new choice floats across the screen.
constexpr const char* kEightBitKey = "is8BitEnabled";
// Inclusive limit: first finger at 5000 ms and third at 5100 ms switches, 5101 ms does not.
constexpr double kSwitchWindowMillis = 100.0;
}  // namespace

void GameLayer::preloadSounds() {
  for (const char* file : {"F_colonna.wav", "F_fade.wav", "F_fish_sound.wav", "F_game_over.wav",
                           "F_happy.wav", "F_impatto_colonna.wav", "F_impatto_terra.wav",
                           "F_new_item.wav", "coin.wav", "bouncy.wav", "super_hero_mod_a.wav",
                           "super_hero_mod_d.wav", "harp_1.wav", "F_medal.wav", "F_menu_out.wav"}) {
    _audio->preloadEffect(file);
  }
}

void GameLayer::preload8BitSounds() {
  for (const char* file :
       {"F_colonna8.wav", "F_fade8.wav", "F_fish_sound8.wav", "F_game_over8.wav", "F_happy8.wav",
        "F_impatto_colonna8.wav", "F_impatto_terra8.wav", "F_new_item8.wav"}) {
    _audio->preloadEffect(file);
  }
}

// With no stored choice the default false selects the 16-bit set.
bool GameLayer::is8BitSoundEnabled() { return _store->getBoolForKey(kEightBitKey, false); }

void GameLayer::enableDisable8BitSounds() {
  if (is8BitSoundEnabled())
    disable8BitSounds();
  else
    enable8BitSounds();
}

void GameLayer::enable8BitSounds() {
  _store->setBoolForKey(kEightBitKey, true);
  _store->flush();
  showLabelWithText("SFX 8 BIT");
}

void GameLayer::disable8BitSounds() {
  _store->setBoolForKey(kEightBitKey, false);
  _store->flush();
  showLabelWithText("SFX 16 BIT");
}

// The label starts with its left edge on the right screen edge and crosses in one second. A label
// 200 wide ends at x = -20.
void GameLayer::showLabelWithText(const std::string& text) {
  qe::Label* label =
      qe::Label::createWithBMFont("RidozIdavirad18.ivu", text, qe::TextHAlignment::LEFT);
  label->setAnchorPoint(qe::Vec2(0.0f, 1.0f));
  const float y = _visibleSize.height * 7.0f / 8.0f;
  label->setPosition(_visibleSize.width, y);
  addChild(label, 10);
  const float width = label->getContentSize().width;
  // The callback receives the node that ran the action, so labels that overlap in time each remove
  // themselves.
  label->runAction(qe::Sequence::create(
      qe::MoveTo::create(1.0f, qe::Vec2(-width / 10.0f, y)),
      qe::CallFuncN::create([this](qe::Node* node) { labelAnimationDone(node); })));
  label->runAction(qe::FadeTo::create(1.0f, 100));
}

void GameLayer::labelAnimationDone(qe::Node* label) { label->removeFromParent(); }

void GameLayer::playClickSound() {
  _audio->playEffect("F_menu_click.wav", false, 1.0f, 0.0f, 1.0f);
}

void GameLayer::_playEffect(const char* sixteenBitFile, const char* eightBitFile) {
  _audio->playEffect(is8BitSoundEnabled() ? eightBitFile : sixteenBitFile, false, 1.0f, 0.0f, 1.0f);
}

// Id 0 only records the start time; id 1 changes nothing.
void GameLayer::_checkSoundSetGesture(int touchId, double timeMillis) {
  if (touchId >= 2) {
    if (timeMillis - _firstTouchTime <= kSwitchWindowMillis) enableDisable8BitSounds();
  } else if (touchId == 0) {
    _firstTouchTime = timeMillis;
  }
}
