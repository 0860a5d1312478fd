// Audio: the silent back end's records, missing files, resampling for pitch,
// and the mixer back end on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/mixer/MixerAudio.h"
#include "tests/engine/render_fixture.h"

namespace qe::test {
namespace {

// A mono 16-bit PCM WAV of `frames` samples of a ramp.
void writeWav(const std::string& path, int frames, int rate = 22050) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i)
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const std::uint32_t bytes = static_cast<std::uint32_t>(frames * 2);
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * 2));
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

using AudioTest = DrawingTest;

TEST_F(AudioTest, SilentEngineRecordsPlaysAndLogsMissingFilesOnce) {
  writeWav(path("F_fish_sound.wav"), 100);
  SilentAudio audio;
  LogCounter missing("AUDIO: missing file F_not_there.wav");
  audio.preloadEffect("F_fish_sound.wav");
  EXPECT_EQ(audio.playEffect("F_fish_sound.wav", false, 1.0f, 0.0f, 0.15f), 0u);
  audio.playEffect("F_not_there.wav", false, 1.0f, 0.0f, 1.0f);
  audio.playEffect("F_not_there.wav", false, 1.0f, 0.0f, 1.0f);
  EXPECT_EQ(missing.count(), 1);
  ASSERT_EQ(audio.playedEffects().size(), 3u);
  EXPECT_EQ(audio.playedEffects()[0].file, "F_fish_sound.wav");
  EXPECT_TRUE(audio.playedEffects()[0].found);
  EXPECT_FLOAT_EQ(audio.playedEffects()[0].gain, 0.15f);
  EXPECT_FALSE(audio.playedEffects()[1].found);
}

// Only the last 256 requests are kept, oldest first, however reads and
// plays interleave once the record is full.
TEST_F(AudioTest, PlayRecordKeepsTheLastRequestsInOrder) {
  writeWav(path("F_fish_sound.wav"), 100);
  SilentAudio audio;
  auto play = [&](int n) { audio.playEffect("F_fish_sound.wav", false, 1.0f, 0.0f, n / 1000.0f); };
  auto expectKept = [&](int first, int last) {
    const auto& played = audio.playedEffects();
    ASSERT_EQ(played.size(), static_cast<std::size_t>(last - first + 1));
    for (std::size_t i = 0; i < played.size(); ++i)
      EXPECT_FLOAT_EQ(played[i].gain, static_cast<int>(first + i) / 1000.0f) << i;
  };
  for (int n = 0; n < 300; ++n) play(n);
  expectKept(44, 299);
  play(300);
  expectKept(45, 300);
  for (int n = 301; n < 301 + 256 + 10; ++n) play(n);
  expectKept(311, 566);
  audio.clearPlayedEffects();
  play(7);
  expectKept(7, 7);
}

TEST_F(AudioTest, InstanceIsSilentByDefaultAndKeepsMuteAcrossSwaps) {
  AudioEngine::setInstance(nullptr);
  EXPECT_STREQ(AudioEngine::getInstance()->name(), "silent");
  AudioEngine::getInstance()->setMuted(true);
  AudioEngine::setInstance(std::make_unique<SilentAudio>());
  EXPECT_TRUE(AudioEngine::getInstance()->isMuted());
  AudioEngine::getInstance()->setMuted(false);
}

TEST(Resample, PitchChangesLengthAndKeepsTheWaveform) {
  std::vector<Sint16> stereo = {0, 100, 10, 110, 20, 120, 30, 130};  // 4 frames, 2 channels
  std::vector<Sint16> up = resampleS16(stereo.data(), 4, 2, 2.0f);
  EXPECT_EQ(up, (std::vector<Sint16>{0, 100, 20, 120}));
  std::vector<Sint16> down = resampleS16(stereo.data(), 4, 2, 0.5f);
  ASSERT_EQ(down.size(), 16u);
  EXPECT_EQ(down[2], 5);    // halfway between frames 0 and 1, left channel
  EXPECT_EQ(down[3], 105);  // right channel
  EXPECT_EQ(down[14], 30);  // the last frame repeats rather than reading past the end
  EXPECT_TRUE(resampleS16(stereo.data(), 4, 2, 0.0f).empty());
  EXPECT_TRUE(resampleS16(nullptr, 4, 2, 1.0f).empty());
}

TEST_F(AudioTest, MixerPlaysWithPitchPanAndGainOnTheDummyDriver) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  std::unique_ptr<MixerAudio> mixer = MixerAudio::open();
  if (!mixer) GTEST_SKIP() << "no audio device even with the dummy driver";
  writeWav(path("coin.wav"), 4000);
  mixer->preloadEffect("coin.wav");
  unsigned a = mixer->playEffect("coin.wav", false, 1.0f, 0.0f, 1.0f);
  unsigned b = mixer->playEffect("coin.wav", false, 1.5f, -0.5f, 0.15f);
  EXPECT_GT(a, 0u);
  EXPECT_GT(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(mixer->playEffect("missing_mixer.wav", false, 1, 0, 1), 0u);
  // A stopped id stops its own play only.
  mixer->stopAllEffects();
  unsigned looping = mixer->playEffect("coin.wav", true, 1.0f, 0.0f, 1.0f);
  mixer->stopEffect(looping);
  unsigned next = mixer->playEffect("coin.wav", true, 1.0f, 0.0f, 1.0f);
  EXPECT_NE(next, looping);
  mixer->stopEffect(looping);
  EXPECT_EQ(Mix_Playing(-1), 1) << "stopping an old id halted a newer effect";
  mixer->setMuted(true);
  mixer->pauseAllEffects();
  mixer->resumeAllEffects();
  mixer->unloadEffect("coin.wav");  // halts what plays it first
  mixer->stopAllEffects();
  EXPECT_EQ(mixer->playedEffects().size(), 5u);
  // A file that is not a sound plays nothing (the mixer's own close of this
  // one leaked its stream; the sanitizer suite reports a leak).
  std::ofstream(path("broken.wav"), std::ios::binary).write("RIBF4\0\0\0R", 9);
  EXPECT_EQ(mixer->playEffect("broken.wav", false, 1.0f, 0.0f, 1.0f), 0u);
  // A sound shorter than one device frame (five channels, one 8-bit frame)
  // decodes but has nothing to play, pitched or not (resampling it copied
  // into a null buffer; the sanitizer suite reports that).
  const unsigned char shortest[] = {
      'R', 'I', 'F', 'F', 0x2a, 0,   0, 0,    'W',  'A', 'V',  'E',  'f',  'm',  't', ' ', 16,
      0,   0,   0,   1,   0,    5,   0, 0x22, 0x56, 0,   0,    0x22, 0x56, 0,    0,   1,   0,
      8,   0,   'd', 'a', 't',  'a', 6, 0,    0,    0,   0x80, 0xc8, 0x32, 0xff, 0,   0x80};
  std::ofstream(path("shortest.wav"), std::ios::binary)
      .write(reinterpret_cast<const char*>(shortest), sizeof shortest);
  LogCounter undecodable("AUDIO: cannot decode shortest.wav");
  EXPECT_EQ(mixer->playEffect("shortest.wav", false, 1.5f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(undecodable.count(), 0);
  // A data chunk claiming 4 GiB in a 52-byte file is refused before the
  // mixer allocates what it claims.
  unsigned char claims[sizeof shortest + 4];
  std::memcpy(claims, shortest, sizeof shortest);
  const unsigned char huge[] = {0xfc, 0xff, 0xff, 0xff};
  std::memcpy(claims + 40, huge, 4);
  std::ofstream(path("claims.wav"), std::ios::binary)
      .write(reinterpret_cast<const char*>(claims), sizeof claims);
  // So is a file that is no RIFF WAVE file at all (the mixer would try its
  // other decoders on it; one of them allocated 3 GiB for this one).
  std::ofstream(path("headless.wav"), std::ios::binary)
      .write(reinterpret_cast<const char*>(shortest) + 8, sizeof shortest - 8);
  LogCounter refused("not a well-formed WAVE file");
  EXPECT_EQ(mixer->playEffect("claims.wav", false, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(mixer->playEffect("headless.wav", false, 1.0f, 0.0f, 1.0f), 0u);
  EXPECT_EQ(refused.count(), 2);
  mixer->stopAllEffects();
}

}  // namespace
}  // namespace qe::test
