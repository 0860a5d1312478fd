#include "engine/audio/AudioEngine.h"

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
}  // namespace

AudioEngine* AudioEngine::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<SilentAudio>();
  return slot.get();
}

void AudioEngine::setInstance(std::unique_ptr<AudioEngine> engine) {
  auto& slot = instanceSlot();
  bool muted = slot && slot->isMuted();
  slot = engine ? std::move(engine) : std::make_unique<SilentAudio>();
  if (muted) slot->setMuted(true);
}

std::string AudioEngine::_resolve(const std::string& file) {
  std::string path =
      file.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(file);
  if (path.empty()) logOnce(LogLevel::Warn, "AUDIO: missing file " + file);
  return path;
}

bool AudioEngine::_record(const std::string& file, bool loop, float pitch, float pan, float gain) {
  bool found = !_resolve(file).empty();
  if (_played.size() >= kPlayedKept) _played.erase(_played.begin());
  _played.push_back(PlayedEffect{file, pitch, pan, gain, loop, found});
  return found;
}

}  // namespace qe
