/*
 * Keeps the process's one audio engine and the bookkeeping its back ends share. They call _resolve
 * to find a file to load and _record to log a play request; the log wraps once full, and reading
 * it restores time order.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>  // Required for: std::rotate

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace qe {
namespace {
std::unique_ptr<AudioEngine>& instanceSlot() {
  // Never destroyed at exit: the mixer must not close after SDL has quit.
  static auto* slot = new std::unique_ptr<AudioEngine>();
  return *slot;
}
constexpr std::size_t kPlayedKept = 256;

void logMissing(const std::string& file) { logOnce(LogLevel::Warn, "AUDIO: missing file " + file); }
}  // namespace

AudioEngine* AudioEngine::getInstance() {
  auto& slot = instanceSlot();
  // Created on first use, so callers get a non-null engine; a later setInstance invalidates the
  // pointer.
  if (!slot) slot = std::make_unique<SilentAudio>();
  return slot.get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  auto& slot = instanceSlot();
  // Read before the assignment below destroys the old engine, so a mute outlives the swap.
  bool muted = slot && slot->isMuted();
  slot = engine ? std::move(engine) : std::make_unique<SilentAudio>();
  if (muted) slot->setMuted(true);
}

std::string AudioEngine::_resolve(const std::string& file) {
  std::string path =
      file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) logMissing(file);
  return path;
}

bool AudioEngine::_record(const std::string& file, bool loop, float pitch, float pan, float gain) {
  const bool found = !file.empty() && FileUtils::getInstance()->isFileExist(file);
  if (!found) logMissing(file);
  if (_played.size() < kPlayedKept) {
    _played.push_back(PlayedEffect{file, pitch, pan, gain, loop, found});
    return found;
  }
  // Full: with 256 kept, request 257 overwrites slot 0 and _oldest becomes 1.
  PlayedEffect& slot = _played[_oldest];
  slot.file = file;  // the slot's text storage is reused
  slot.pitch = pitch;
  slot.pan = pan;
  slot.gain = gain;
  slot.loop = loop;
  slot.found = found;
  _oldest = (_oldest + 1) % _played.size();
  return found;
}

const std::vector<PlayedEffect>& AudioEngine::playedEffects() const {
  // Rotating moves slot _oldest to the front; resetting it to 0 keeps the next overwrite on the
  // oldest entry.
  if (_oldest != 0) {
    std::rotate(_played.begin(), _played.begin() + static_cast<std::ptrdiff_t>(_oldest),
                _played.end());
    _oldest = 0;
  }
  return _played;
}

}  // namespace qe
