#include "engine/audio/mixer/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>  // Required for: std::clamp
#include <cmath>      // Required for: std::lround, std::floor
#include <cstdio>     // Required for: fopen, fread
#include <cstring>    // Required for: memcpy, memcmp
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/SharedLibrary.h"

namespace qe {
namespace {

// The SDL2_mixer functions this back end calls. A desktop build loads the
// library when a device is first opened (a headless run never maps it nor
// its decoders' libraries); a static build (the web version) binds them directly.
// clang-format off
#define QE_MIXER_FUNCTIONS(X)                                                    \
  X(Mix_OpenAudio) X(Mix_QuerySpec) X(Mix_AllocateChannels) X(Mix_CloseAudio)    \
  X(Mix_LoadWAV_RW) X(Mix_FreeChunk) X(Mix_GetChunk) X(Mix_Playing)              \
  X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Volume) X(Mix_SetPanning)          \
  X(Mix_Pause) X(Mix_Resume)
// clang-format on

struct MixerApi {
#define QE_MIXER_FIELD(name) decltype(&::name) name = nullptr;
  QE_MIXER_FUNCTIONS(QE_MIXER_FIELD)
#undef QE_MIXER_FIELD
  std::string error;  // why it could not be loaded ("" when loaded)
};

// Loaded once per process, on first use.
const MixerApi& mixer() {
  static const MixerApi api = [] {
    MixerApi a;
#if defined(__EMSCRIPTEN__)
#define QE_MIXER_BIND(name) a.name = &::name;
    QE_MIXER_FUNCTIONS(QE_MIXER_BIND)
#undef QE_MIXER_BIND
#else
    SharedLibrary library;
    if (!library.open({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, a.error)) return a;
    std::string missing;
#define QE_MIXER_BIND(name) library.bind(a.name, #name, missing);
    QE_MIXER_FUNCTIONS(QE_MIXER_BIND)
#undef QE_MIXER_BIND
    if (!missing.empty()) a.error = "SDL2_mixer has no " + missing;
#endif
    return a;
  }();
  return api;
}

constexpr int kChannels = 16;
// Sound effects are short; a larger file is refused unread.
constexpr std::size_t kMaxSoundFileBytes = 16u << 20;

std::uint32_t littleEndian32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Sound files are RIFF WAVE files whose chunks all fit in the file. Anything
// else is refused before the mixer sees it: its decoders allocate what a
// header claims (4 GiB from a 50-byte file) before finding the data missing,
// and it would try other formats on a file that is not a WAVE file.
bool isWellFormedWave(const std::vector<unsigned char>& file) {
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    return false;
  if (littleEndian32(file.data() + 4) > file.size() - 8) return false;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::uint64_t length = littleEndian32(file.data() + at + 4);
    if (length > file.size() - at - 8) return false;
    at += 8 + static_cast<std::size_t>(length) + (length & 1);
  }
  return true;
}

// The whole file, or false when it cannot be read or is larger than max.
bool readSmallFile(const std::string& path, std::size_t max, std::vector<unsigned char>& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
  const bool fits =
      size >= 0 && static_cast<unsigned long>(size) <= max && std::fseek(f, 0, SEEK_SET) == 0;
  if (fits) {
    out.resize(static_cast<std::size_t>(size));
    out.resize(std::fread(out.data(), 1, out.size(), f));
  }
  std::fclose(f);
  return fits;
}
}  // namespace

std::vector<Sint16> resampleS16(const Sint16* samples, std::size_t frames, int channels,
                                float pitch) {
  std::vector<Sint16> out;
  if (!samples || frames == 0 || channels <= 0 || !(pitch > 0.0f)) return out;
  std::size_t outFrames = static_cast<std::size_t>(static_cast<double>(frames) / pitch);
  if (outFrames == 0) outFrames = 1;
  out.resize(outFrames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < outFrames; ++i) {
    double src = static_cast<double>(i) * pitch;
    std::size_t i0 = std::min(static_cast<std::size_t>(std::floor(src)), frames - 1);
    std::size_t i1 = std::min(i0 + 1, frames - 1);
    double f = src - static_cast<double>(i0);
    for (int c = 0; c < channels; ++c) {
      double a = samples[i0 * channels + c], b = samples[i1 * channels + c];
      out[i * channels + c] = static_cast<Sint16>(std::lround(a + (b - a) * f));
    }
  }
  return out;
}

MixerAudio::MixerAudio() : _audio(SDL_INIT_AUDIO) {}

std::unique_ptr<MixerAudio> MixerAudio::open() {
  if (const std::string& why = mixer().error; !why.empty()) {
    logOnce(LogLevel::Warn, "AUDIO: cannot load SDL2_mixer (" + why + "); sound is off");
    return nullptr;
  }
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  if (!audio->_audio.ok()) {
    logOnce(LogLevel::Warn,
            std::string("AUDIO: no audio subsystem (") + SDL_GetError() + "); sound is off");
    return nullptr;
  }
  if (mixer().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    logOnce(LogLevel::Warn,
            std::string("AUDIO: no audio device (") + Mix_GetError() + "); sound is off");
    return nullptr;
  }
  audio->_open = true;
  mixer().Mix_QuerySpec(&audio->_frequency, &audio->_format, &audio->_channels);
  mixer().Mix_AllocateChannels(kChannels);
  return audio;
}

MixerAudio::~MixerAudio() {
  if (!_open) return;
  mixer().Mix_HaltChannel(-1);
  _chunks.clear();
  _pitchedChunks.clear();
  mixer().Mix_CloseAudio();
}

Mix_Chunk* MixerAudio::_chunk(const std::string& file) {
  auto it = _chunks.find(file);
  if (it != _chunks.end()) return it->second.get();
  std::string path = _resolve(file);
  if (path.empty()) return nullptr;
  std::vector<unsigned char> bytes;
  if (!readSmallFile(path, kMaxSoundFileBytes, bytes) || !isWellFormedWave(bytes)) {
    logOnce(LogLevel::Warn, "AUDIO: cannot decode " + file + ": unreadable, over " +
                                std::to_string(kMaxSoundFileBytes >> 20) +
                                " MiB, or not a well-formed WAVE file");
    return nullptr;
  }
  // The stream is closed here, not by the mixer: on some malformed files the
  // mixer's own close path leaks the stream.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  ChunkOwner chunk(stream ? mixer().Mix_LoadWAV_RW(stream, 0) : nullptr);
  if (stream) SDL_RWclose(stream);
  if (!chunk) {
    logOnce(LogLevel::Warn, "AUDIO: cannot decode " + file + ": " + Mix_GetError());
    return nullptr;
  }
  return _chunks.emplace(file, std::move(chunk)).first->second.get();
}

Mix_Chunk* MixerAudio::_pitched(const std::string& file, Mix_Chunk* original, float pitch) {
  int key = static_cast<int>(std::lround(pitch * 100.0f));
  if (key == 100) return original;
  auto it = _pitchedChunks.find({file, key});
  if (it != _pitchedChunks.end()) return it->second.get();
  if (_format != AUDIO_S16SYS || _channels <= 0) {
    logOnce(LogLevel::Info, "AUDIO: device format has no pitch support; playing at pitch 1");
    return original;
  }
  std::size_t frames = original->alen / (sizeof(Sint16) * static_cast<std::size_t>(_channels));
  if (frames == 0) return original;  // shorter than one frame: nothing to resample
  std::vector<Sint16> samples(frames * static_cast<std::size_t>(_channels));
  std::memcpy(samples.data(), original->abuf, samples.size() * sizeof(Sint16));
  std::vector<Sint16> out = resampleS16(samples.data(), frames, _channels, key / 100.0f);
  if (out.empty()) return original;
  // Mix_FreeChunk frees abuf with SDL_free when `allocated` is set.
  auto* buffer = static_cast<Uint8*>(SDL_malloc(out.size() * sizeof(Sint16)));
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (!buffer || !chunk) {
    SDL_free(buffer);
    SDL_free(chunk);
    return original;
  }
  std::memcpy(buffer, out.data(), out.size() * sizeof(Sint16));
  chunk->allocated = 1;
  chunk->abuf = buffer;
  chunk->alen = static_cast<Uint32>(out.size() * sizeof(Sint16));
  chunk->volume = original->volume;
  return _pitchedChunks.emplace(std::make_pair(file, key), ChunkOwner(chunk)).first->second.get();
}

void MixerAudio::preloadEffect(const std::string& file) { _chunk(file); }

void MixerAudio::unloadEffect(const std::string& file) {
  auto it = _chunks.find(file);
  if (it == _chunks.end()) return;
  // A chunk must not be freed while a channel plays it.
  for (int ch = 0; ch < kChannels; ++ch) {
    Mix_Chunk* playing = mixer().Mix_GetChunk(ch);
    if (mixer().Mix_Playing(ch) && playing) {
      bool ours = playing == it->second.get();
      for (auto& [k, c] : _pitchedChunks) ours = ours || (k.first == file && c.get() == playing);
      if (ours) mixer().Mix_HaltChannel(ch);
    }
  }
  for (auto p = _pitchedChunks.begin(); p != _pitchedChunks.end();) {
    p = p->first.first == file ? _pitchedChunks.erase(p) : std::next(p);
  }
  _chunks.erase(it);
}

unsigned MixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) {
  if (!_record(file, loop, pitch, pan, gain)) return 0;
  Mix_Chunk* chunk = _chunk(file);
  if (!chunk) return 0;
  if (pitch > 0.0f) chunk = _pitched(file, chunk, std::clamp(pitch, 0.25f, 4.0f));
  int channel = mixer().Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return 0;  // every channel busy: drop the effect
  gain = std::clamp(gain, 0.0f, 1.0f);
  _channelGain[channel] = gain;
  mixer().Mix_Volume(channel, _muted ? 0 : static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  pan = std::clamp(pan, -1.0f, 1.0f);
  Uint8 left = static_cast<Uint8>(std::lround(255.0f * (pan > 0.0f ? 1.0f - pan : 1.0f)));
  Uint8 right = static_cast<Uint8>(std::lround(255.0f * (pan < 0.0f ? 1.0f + pan : 1.0f)));
  mixer().Mix_SetPanning(channel, left, right);
  const unsigned id = _nextPlayId++;
  if (_nextPlayId == 0) _nextPlayId = 1;
  _channelPlay[channel] = id;
  return id;
}

void MixerAudio::stopEffect(unsigned id) {
  // Only while the channel still plays that effect, not a later one.
  for (auto [channel, playing] : _channelPlay) {
    if (playing == id && mixer().Mix_Playing(channel)) mixer().Mix_HaltChannel(channel);
  }
}

void MixerAudio::stopAllEffects() { mixer().Mix_HaltChannel(-1); }
void MixerAudio::pauseAllEffects() { mixer().Mix_Pause(-1); }
void MixerAudio::resumeAllEffects() { mixer().Mix_Resume(-1); }

void MixerAudio::setMuted(bool muted) {
  AudioEngine::setMuted(muted);
  for (auto [channel, gain] : _channelGain) {
    mixer().Mix_Volume(channel, muted ? 0 : static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  }
}

// The chunk owner's deleter (engine/sdl/SdlHandles.h): only this back end makes chunks.
void SdlDeleter::operator()(Mix_Chunk* p) const { mixer().Mix_FreeChunk(p); }

}  // namespace qe
