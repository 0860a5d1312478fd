// MixerAudio: the SDL2_mixer back end of AudioEngine. Effects are RIFF WAVE
// files (at most 16 MiB, every chunk inside the file; other files are refused
// before the mixer reads them), decoded to the device format once and kept; a
// pitch other than 1 plays a resampled copy (cached per file and pitch, so
// pitch also changes the length, like a tape).
// Pan and gain are per channel. Engine thread only.
// Depends on: engine/audio/AudioEngine.h, engine/sdl/SdlHandles.h (SDL2 and
// SDL2_mixer in the .cpp only, so a host may include this header).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/sdl/SdlHandles.h"

namespace qe {

class MixerAudio final : public AudioEngine {
 public:
  // Opens the default device; nullptr (logged once) when there is none.
  static std::unique_ptr<MixerAudio> open();
  ~MixerAudio() override;

  const char* name() const override { return "mixer"; }
  void preloadEffect(const std::string& file) override;
  void unloadEffect(const std::string& file) override;
  unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                      float gain) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void setMuted(bool muted) override;

 private:
  MixerAudio();
  Mix_Chunk* _chunk(const std::string& file);
  Mix_Chunk* _pitched(const std::string& file, Mix_Chunk* original, float pitch);

  SdlSubsystem _audio;
  bool _open = false;
  int _frequency = 0, _channels = 0;
  std::uint16_t _format = 0;
  std::map<std::string, ChunkOwner> _chunks;                         // by file name
  std::map<std::pair<std::string, int>, ChunkOwner> _pitchedChunks;  // by file and pitch x 100
  std::map<int, float> _channelGain;     // gain of what each channel plays
  std::map<int, unsigned> _channelPlay;  // id of the last play on each channel
  unsigned _nextPlayId = 1;
};

// Resamples 16-bit interleaved audio by `pitch` (2 = an octave up, half as
// long) with linear interpolation. Exposed for tests.
std::vector<std::int16_t> resampleS16(const std::int16_t* samples, std::size_t frames, int channels,
                                      float pitch);

}  // namespace qe
