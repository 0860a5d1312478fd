// Fuzz target: a sound file as the mixer back end reads it from the asset
// directory (decoded to the device format, then resampled for a pitched
// effect). Any file must play or be refused without a crash, a leak or
// undefined behaviour. Runs on SDL's dummy audio driver.
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // Required for: setenv, abort
#include <memory>

#include "engine/audio/mixer/MixerAudio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::unique_ptr<qe::MixerAudio> audio = [] {
    qe::setLogLevel(qe::LogLevel::Silent);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    qe::FileUtils::getInstance()->setAssetRoot(fuzz::scratchDir());
    auto opened = qe::MixerAudio::open();
    if (!opened) std::abort();  // no dummy driver: nothing would be tested
    return opened;
  }();
  fuzz::writeScratch("sound.wav", data, size);
  audio->preloadEffect("sound.wav");
  // First byte picks the pitch, so both the plain and the resampled chunk are made.
  const float pitch = size > 0 ? 0.5f + static_cast<float>(data[0] % 16) / 10.0f : 1.0f;
  audio->playEffect("sound.wav", false, pitch, 0.0f, 1.0f);
  audio->stopAllEffects();
  audio->unloadEffect("sound.wav");
  return 0;
}
