// Sound: synthesises the game's short effects and writes them as PCM WAV files.
// The 16-bit set is smooth (sines, soft noise, 22050 Hz, 16-bit); the 8-bit set is
// square waves at 11025 Hz, 8-bit unsigned. Both sets are equally loud. Deterministic: noise comes from a fixed LCG.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

struct Pcm {
  int sampleRate = 22050;
  int bits = 16;               // 16 (signed) or 8 (unsigned)
  std::vector<float> samples;  // mono, -1..1
};

// Every effect, of either set, is scaled to this loudness (dB of full scale, see
// loudnessDb) and has no DC offset, so switching sets changes the timbre, not the level.
inline constexpr float kTargetLoudnessDb = -14.0f;

// The loudness of a mono signal in dB of full scale: the gated mean square of 50 ms
// windows, skipping silence and quiet tails.
float loudnessDb(const std::vector<float>& samples, int rate);

// The effect of that file name (as listed in AssetList); empty samples for an unknown name.
Pcm synthesise(const std::string& fileName);

// Writes a RIFF/WAVE PCM file; false when it cannot be written.
bool writeWav(const std::string& path, const Pcm& pcm);

}  // namespace assetgen
