// AudioEngine: short sound effects, played once (or looped) with pitch, pan
// and gain, preloaded or loaded on first play, found through the search paths
// (the game puts "Sounds" there). Back ends: MixerAudio (SDL2_mixer; the host
// installs it) and SilentAudio (headless runs, no audio device, and the engine
// until the host installs another). A missing file is logged
// once with "AUDIO: " and plays nothing. Engine thread only.
// Depends on: engine/base (FileUtils, Log).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace qe {

// One request to play, as the engine received it (tests read these).
struct PlayedEffect {
  std::string file;
  float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
  bool loop = false;
  bool found = false;  // the file exists
};

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;

  // The engine in use. Until setInstance is called it is a silent one.
  static AudioEngine* getInstance();
  // Installs engine (nullptr: a silent one); the previous one is destroyed.
  static void setInstance(std::unique_ptr<AudioEngine> engine);

  virtual const char* name() const = 0;
  // Loads the effect now so its first play does not wait for the disk.
  virtual void preloadEffect(const std::string& file) = 0;
  virtual void unloadEffect(const std::string& file) {}
  // pitch > 0 (1 = as recorded), pan in [-1 left, 1 right], gain in [0, 1].
  // Returns an id for stopEffect, 0 when nothing plays.
  virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                              float pan = 0.0f, float gain = 1.0f) = 0;
  virtual void stopEffect(unsigned id) {}
  virtual void stopAllEffects() {}
  // Application life cycle: everything playing holds and continues.
  virtual void pauseAllEffects() {}
  virtual void resumeAllEffects() {}
  // The game has no music; these exist for the life cycle and do nothing without it.
  virtual void pauseBackgroundMusic() {}
  virtual void resumeBackgroundMusic() {}

  // Muting silences what plays and what is played next.
  virtual void setMuted(bool muted) { _muted = muted; }
  bool isMuted() const { return _muted; }

  // The last play requests (at most 256 kept), oldest first.
  const std::vector<PlayedEffect>& playedEffects() const;
  void clearPlayedEffects() {
    _played.clear();
    _oldest = 0;
  }

 protected:
  // Records the request; returns whether the file exists (logs once if not).
  bool _record(const std::string& file, bool loop, float pitch, float pan, float gain);
  // Full path of a sound through the search paths; "" (logged once) if missing.
  static std::string _resolve(const std::string& file);

  bool _muted = false;

 private:
  // Once full, a ring: a request takes the oldest one's place, _oldest moves
  // on, and playedEffects() puts the ring back in order when asked.
  mutable std::vector<PlayedEffect> _played;
  mutable std::size_t _oldest = 0;
};

// The silent back end: resolves and records, plays nothing.
class SilentAudio final : public AudioEngine {
 public:
  const char* name() const override { return "silent"; }
  void preloadEffect(const std::string& file) override { _resolve(file); }
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override {
    _record(file, loop, pitch, pan, gain);
    return 0;
  }
};

}  // namespace qe
