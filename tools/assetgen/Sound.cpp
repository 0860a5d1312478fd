/*
 * Builds each sound effect from a short list of tones and writes it out as a mono WAV file. The
 * effect's name selects a tone list, the list goes to the renderer in one of two formats, and the
 * renderer adds the tones into a float buffer, levels the loudness, optionally coarsens the steps
 * and clamps the result. The file writer relies on that clamp when it converts to integers. The
 * noise generator restarts from a fixed seed for each effect, so rendering one does not alter
 * another.
 */
#include "tools/assetgen/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>

namespace assetgen {

namespace {

enum class Wave { Sine, Square, Triangle, Saw, Noise, Pulse25 };

// One tone of an effect: waveform, pitch glide, timing, loudness and envelope.
struct Tone {
  // The tone lists in synthesise() fill these fields by position, so inserting or reordering a
  // field silently changes the effects. A tail of 0, 0, 1, 0.3f means no vibrato, no filtering and
  // harmonics of 0.3.
  Wave wave = Wave::Sine;
  float f0 = 440, f1 = 440;  // Hz, glides exponentially from f0 to f1
  float start = 0, dur = 0.1f;
  float gain = 0.5f;
  float attack = 0.005f;
  float decay = 8.0f;    // exponential decay rate per second after the attack (0: flat)
  float vibrato = 0;     // Hz of pitch wobble
  float vibDepth = 0;    // fraction of the pitch
  float lowpass = 1.0f;  // one-pole coefficient for noise (1: unfiltered)
  float harmonics = 0;   // adds the octave and twelfth to sines (bell/brightness)
};

struct Lcg {
  std::uint32_t s = 0x1234567u;
  float next() {
    s = s * 1664525u + 1013904223u;
    // Uses bits 8 to 23 of the state, because the lowest bits of such a generator repeat after
    // short periods. The 16-bit value maps to -1 to 1 inclusive.
    return ((s >> 8) & 0xFFFF) / 32767.5f - 1.0f;
  }
};

// Loud parts of soft-decaying effects would otherwise clip at the target loudness:
// above the knee the level bends smoothly towards full scale.
float softLimit(float x) {
  // The curve leaves the knee with slope 1, so there is no kink, and approaches 0.98 without
  // passing it. An input of 1.0 gives 0.7 + 0.28 * tanh(1.07), about 0.92.
  constexpr float knee = 0.7f, room = 0.98f - knee;
  float a = std::abs(x);
  if (a <= knee) return x;
  return std::copysign(knee + room * std::tanh((a - knee) / room), x);
}

// Removes any DC offset, then scales the effect to kTargetLoudnessDb (see Sound.h),
// limiting the rare peaks that would pass full scale and scaling again for what the
// limiter took.
void normalise(std::vector<float>& samples, int rate) {
  if (samples.empty()) return;
  double mean = 0;
  for (float s : samples) mean += s;
  mean /= static_cast<double>(samples.size());
  for (float& s : samples) s -= static_cast<float>(mean);
  // Limiting lowers the loudness again, so the level is measured and corrected up to six times,
  // stopping within 0.05 dB of the target.
  for (int pass = 0; pass < 6; ++pass) {
    float db = loudnessDb(samples, rate);
    // loudnessDb() reports silence as -100, which this catches; otherwise the gain would be
    // enormous.
    if (db < -90 || std::abs(db - kTargetLoudnessDb) < 0.05f) break;
    // The factor 20 converts decibels to amplitude: 6 dB too quiet gives a gain of about 2.
    float gain = std::pow(10.0f, (kTargetLoudnessDb - db) / 20.0f);
    for (float& s : samples) s = softLimit(s * gain);
  }
}

// A quantise of 0 leaves the samples unstepped; otherwise it is the number of steps between 0 and
// full scale. A tone that runs past length is cut off at the end of the buffer.
Pcm render(int rate, int bits, float length, const std::vector<Tone>& tones, float quantise = 0) {
  Pcm pcm;
  pcm.sampleRate = rate;
  pcm.bits = bits;
  pcm.samples.assign(static_cast<size_t>(length * rate), 0.0f);
  Lcg noise;
  for (const Tone& t : tones) {
    double phase = 0;
    float lp = 0, held = 0;
    size_t first = static_cast<size_t>(t.start * rate);
    size_t count = static_cast<size_t>(t.dur * rate);
    for (size_t i = 0; i < count && first + i < pcm.samples.size(); ++i) {
      float time = static_cast<float>(i) / rate;
      float u = t.dur > 0 ? time / t.dur : 0;
      // The glide is even in musical terms: from 260 to 720 Hz the halfway pitch is the geometric
      // mean, about 433 Hz. Because of the ratio, f0 must not be 0.
      float f = t.f0 * std::pow(t.f1 / t.f0, u);
      if (t.vibrato > 0)
        f *= 1.0f + t.vibDepth * std::sin(2 * std::numbers::pi_v<float> * t.vibrato * time);
      // Phase is counted in cycles and accumulated sample by sample, so the waveform stays
      // continuous while the pitch glides or wobbles.
      phase += f / rate;
      double p = phase - std::floor(phase);
      float v = 0;
      switch (t.wave) {
        case Wave::Sine:
          v = std::sin(2 * std::numbers::pi * p);
          // The octave at h and the twelfth at h / 2 add up to at most 1 + 1.5h, so dividing by
          // that keeps the sum within -1 to 1.
          if (t.harmonics > 0)
            v = (v + t.harmonics * std::sin(4 * std::numbers::pi * p) +
                 t.harmonics * 0.5f * std::sin(6 * std::numbers::pi * p)) /
                (1 + 1.5f * t.harmonics);
          break;
        case Wave::Square: v = p < 0.5 ? 1.0f : -1.0f; break;
        // High a quarter of the period: +1.5 / -0.5 keeps the wave centred on zero.
        case Wave::Pulse25: v = p < 0.25 ? 1.5f : -0.5f; break;
        case Wave::Triangle: v = static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p); break;
        case Wave::Saw: v = static_cast<float>(2 * p - 1); break;
        // The phase is below one step only on the sample where a new cycle begins, so one random
        // value is drawn per cycle. At 3000 Hz and a rate of 22050 it is held for about 7 samples;
        // a lower pitch sounds rougher and darker.
        case Wave::Noise: {
          // Sample-and-hold at the tone's pitch gives the noise a colour.
          if (p < f / rate || i == 0) held = noise.next();
          // Moves a fraction of the way to the held value on each sample: 1 follows it exactly,
          // while 0.12 smooths it into a dull rumble.
          lp += t.lowpass * (held - lp);
          v = lp;
          break;
        }
      }
      // Rises in a straight line during the attack, then decays: at a rate of 12 the level is
      // about 0.30 after 0.1 s. An attack of 0 goes straight to the decay, so there is no division
      // by zero.
      float env = time < t.attack ? time / t.attack : std::exp(-t.decay * (time - t.attack));
      // The factor 200 makes this fade cover the last 5 ms of the tone.
      float tail = std::min(1.0f, (t.dur - time) * 200.0f);  // no click at the end
      // Overlapping tones add up and may pass 1 here; the level is only settled once the mix is
      // complete.
      pcm.samples[first + i] += v * t.gain * env * std::max(tail, 0.0f);
    }
  }
  // Must come before the stepping, since scaling afterwards would move samples off the step grid.
  // With 16 steps a sample of 0.3 becomes 5 / 16 = 0.3125.
  normalise(pcm.samples, rate);
  // The 8-bit set is then crushed to a few steps (symmetric rounding keeps it centred).
  if (quantise > 0)
    for (float& s : pcm.samples) s = std::round(s * quantise) / quantise;
  // Keeps samples in the range writeWav() needs for its integer conversion.
  for (float& s : pcm.samples) s = std::clamp(s, -1.0f, 1.0f);
  return pcm;
}

// Note helper: semitones from A4.
float note(int semis) { return 440.0f * std::pow(2.0f, semis / 12.0f); }
// Values are arguments for note(): C5 = 3 gives 440 * 2^(3/12), about 523 Hz. Adding 1 is a
// semitone, adding 12 an octave.
constexpr int C5 = 3, D5 = 5, E5 = 7, G5 = 10, A5 = 12, B5 = 14, C6 = 15, E6 = 19, G6 = 22, C4 = -9,
              G4 = -2, E4 = -5, D6 = 17;

Pcm hifi(float len, std::vector<Tone> t) { return render(22050, 16, len, t); }
Pcm lofi(float len, std::vector<Tone> t) { return render(11025, 8, len, t, 16.0f); }

// Starts one note every step seconds, each lasting dur, so notes overlap when dur is longer than
// step, and a step of 0 makes a chord. The first note starts at 0; callers shift the tones
// afterwards if they need a later start.
std::vector<Tone> arpeggio(Wave w, std::initializer_list<int> notes, float step, float dur,
                           float gain, float decay, float harm = 0) {
  std::vector<Tone> out;
  float at = 0;
  for (int n : notes) {
    Tone t;
    t.wave = w;
    t.f0 = t.f1 = note(n);
    t.start = at;
    t.dur = dur;
    t.gain = gain;
    t.decay = decay;
    t.harmonics = harm;
    out.push_back(t);
    at += step;
  }
  return out;
}

}  // namespace

float loudnessDb(const std::vector<float>& samples, int rate) {
  // Mean square of 50 ms windows (half overlapping); windows below -60 dB and then those
  // 10 dB under the mean of the rest are left out, so silence and tails do not count.
  const size_t win = std::max<size_t>(1, static_cast<size_t>(rate / 20)),
               hop = std::max<size_t>(1, win / 2);
  std::vector<double> ms;
  // The second condition lets a sound shorter than one window be measured once, over the samples
  // it has. For longer sounds, an end piece that does not fill a window is ignored.
  for (size_t i = 0; i + win <= samples.size() || (i == 0 && !samples.empty()); i += hop) {
    size_t end = std::min(samples.size(), i + win);
    double sum = 0;
    for (size_t j = i; j < end; ++j) sum += static_cast<double>(samples[j]) * samples[j];
    ms.push_back(sum / static_cast<double>(end - i));
  }
  auto gatedMean = [&](double floor) {
    double sum = 0;
    size_t n = 0;
    for (double m : ms)
      if (m > floor) sum += m, ++n;
    return n ? sum / static_cast<double>(n) : 0.0;
  };
  // The loudness is a mean square, so 1e-6 is -60 dB and a tenth of the mean is 10 dB below it.
  // The loudest window is above that second threshold, so the logarithm gets a positive value.
  double first = gatedMean(1e-6);
  if (first <= 0) return -100.0f;
  double loud = gatedMean(first / 10);
  return static_cast<float>(10 * std::log10(loud));
}

// Names are matched exactly, and an unknown one falls through to a default Pcm. Since the finished
// mix is scaled to the target loudness, the gains in a list mainly set the balance between its
// tones, not the volume of the effect.
Pcm synthesise(const std::string& name) {
  using W = Wave;
  // ---- the 16-bit set: soft, watery, sine based ----
  if (name == "F_fish_sound.wav")
    return hifi(0.2f, {{W::Sine, 260, 720, 0, 0.16f, 0.6f, 0.004f, 12},
                       {W::Sine, 900, 1400, 0.05f, 0.06f, 0.15f, 0.003f, 30}});
  if (name == "F_colonna.wav")
    return hifi(0.45f,
                {{W::Sine, note(B5), note(B5), 0, 0.1f, 0.45f, 0.002f, 10, 0, 0, 1, 0.3f},
                 {W::Sine, note(E6), note(E6), 0.08f, 0.36f, 0.45f, 0.002f, 7, 0, 0, 1, 0.3f}});
  if (name == "F_happy.wav")
    return hifi(1.0f, arpeggio(W::Sine, {C5, E5, G5, C6, E6}, 0.09f, 0.55f, 0.35f, 5, 0.4f));
  if (name == "F_impatto_colonna.wav")
    return hifi(0.4f, {{W::Sine, 180, 50, 0, 0.35f, 0.8f, 0.002f, 10},
                       {W::Noise, 3000, 3000, 0, 0.12f, 0.5f, 0.001f, 25, 0, 0, 0.35f}});
  if (name == "F_impatto_terra.wav")
    return hifi(0.5f, {{W::Sine, 110, 35, 0, 0.45f, 0.9f, 0.003f, 7},
                       {W::Noise, 1800, 1800, 0, 0.35f, 0.45f, 0.004f, 9, 0, 0, 0.12f}});
  if (name == "F_fade.wav")
    return hifi(0.7f, {{W::Noise, 4000, 4000, 0, 0.65f, 0.35f, 0.25f, 4, 0, 0, 0.08f},
                       {W::Sine, 700, 180, 0, 0.65f, 0.3f, 0.05f, 3, 6, 0.02f}});
  if (name == "F_new_item.wav") {
    auto t = arpeggio(W::Triangle, {G4, C5, E5, G5}, 0.11f, 0.2f, 0.4f, 6);
    auto last = arpeggio(W::Sine, {C6}, 0, 0.6f, 0.4f, 3, 0.5f);
    // Begins the closing note where a fifth step of the run would fall, 4 * 0.11 s. It ends at
    // 1.04 s, inside the 1.1 s buffer.
    last[0].start = 0.44f;
    t.insert(t.end(), last.begin(), last.end());
    return hifi(1.1f, t);
  }
  // The last step down is one semitone, from C4 + 1 to C4. The final note starts at 0.66 s and
  // ends at 1.16 s.
  if (name == "F_game_over.wav")
    return hifi(1.3f, arpeggio(W::Triangle, {G4, E4, C4 + 1, C4}, 0.22f, 0.5f, 0.45f, 3));
  // ---- the 8-bit set: square waves, low rate, coarse steps ----
  if (name == "F_fish_sound8.wav")
    return lofi(0.14f, {{W::Square, 220, 880, 0, 0.12f, 0.35f, 0.001f, 4}});
  // The first note has decay 0 and so holds its level until the short end fade; the second dies
  // away.
  if (name == "F_colonna8.wav")
    return lofi(0.25f, {{W::Square, note(B5), note(B5), 0, 0.06f, 0.3f, 0.001f, 0},
                        {W::Square, note(E6), note(E6), 0.06f, 0.18f, 0.3f, 0.001f, 6}});
  if (name == "F_happy8.wav")
    return lofi(0.6f, arpeggio(W::Pulse25, {C5, E5, G5, C6, E6, G6}, 0.06f, 0.12f, 0.3f, 2));
  if (name == "F_impatto_colonna8.wav")
    return lofi(0.3f, {{W::Noise, 2500, 600, 0, 0.25f, 0.5f, 0.001f, 10},
                       {W::Square, 160, 60, 0, 0.2f, 0.3f, 0.001f, 8}});
  if (name == "F_impatto_terra8.wav")
    return lofi(0.4f, {{W::Square, 110, 40, 0, 0.35f, 0.4f, 0.001f, 5},
                       {W::Noise, 900, 300, 0, 0.3f, 0.35f, 0.001f, 8}});
  if (name == "F_fade8.wav") return lofi(0.5f, {{W::Square, 880, 110, 0, 0.45f, 0.3f, 0.001f, 2}});
  if (name == "F_new_item8.wav")
    return lofi(0.7f, arpeggio(W::Square, {C5, E5, G5, C6, G5, C6}, 0.07f, 0.1f, 0.3f, 1));
  if (name == "F_game_over8.wav")
    return lofi(1.0f, arpeggio(W::Square, {G4, E4, C4 + 1, C4}, 0.18f, 0.3f, 0.3f, 2));
  // ---- single-set effects ----
  if (name == "F_menu_click.wav")
    return hifi(0.06f, {{W::Sine, 1400, 900, 0, 0.04f, 0.6f, 0.001f, 60},
                        {W::Noise, 8000, 8000, 0, 0.015f, 0.25f, 0.0005f, 200, 0, 0, 0.6f}});
  if (name == "F_medal.wav")
    return hifi(1.2f, {{W::Sine, note(G6), note(G6), 0, 1.1f, 0.4f, 0.002f, 3, 0, 0, 1, 0.6f},
                       {W::Sine, note(D6), note(D6), 0, 1.1f, 0.25f, 0.002f, 4, 0, 0, 1, 0.3f}});
  if (name == "F_menu_out.wav")
    return hifi(0.4f, {{W::Noise, 5000, 5000, 0, 0.35f, 0.35f, 0.1f, 5, 0, 0, 0.2f},
                       {W::Sine, 300, 900, 0, 0.3f, 0.2f, 0.08f, 6}});
  if (name == "super_hero_mod_d.wav") {
    auto t = arpeggio(W::Saw, {C4, G4, C5, E5, G5}, 0.14f, 0.3f, 0.22f, 3);
    auto hold = arpeggio(W::Square, {C5, E5, G5}, 0, 0.7f, 0.12f, 1.5f);
    // The three held notes were made with step 0, so they all move to 0.7 s and sound together
    // over the tail of the run, which lasts until 0.86 s.
    for (auto& h : hold) h.start = 0.7f;
    t.insert(t.end(), hold.begin(), hold.end());
    return hifi(1.5f, t);
  }
  if (name == "bouncy.wav")
    return hifi(0.6f, {{W::Sine, 180, 420, 0, 0.55f, 0.6f, 0.003f, 3, 14, 0.18f}});
  if (name == "coin.wav")
    return hifi(0.45f, {{W::Triangle, note(B5), note(B5), 0, 0.08f, 0.45f, 0.001f, 0},
                        {W::Triangle, note(E6), note(E6), 0.08f, 0.36f, 0.45f, 0.001f, 6}});
  if (name == "super_hero_mod_a.wav") {
    auto t = arpeggio(W::Saw, {G4, C5, E5, G5, C6}, 0.12f, 0.25f, 0.2f, 3);
    auto chord = arpeggio(W::Sine, {C5, E5, G5, C6}, 0, 1.0f, 0.2f, 1.5f, 0.5f);
    // 0.6 s is five steps of 0.12, so the chord enters right after the fifth note's slot.
    for (auto& c : chord) c.start = 0.6f;
    t.insert(t.end(), chord.begin(), chord.end());
    return hifi(1.8f, t);
  }
  if (name == "harp_1.wav")
    return hifi(1.3f,
                arpeggio(W::Triangle, {C5, D5, E5, G5, A5, C6, D6, E6}, 0.06f, 0.7f, 0.22f, 5));
  if (name == "F_buy.wav")
    return hifi(0.6f, {{W::Noise, 6000, 6000, 0, 0.06f, 0.35f, 0.001f, 40, 0, 0, 0.5f},
                       {W::Sine, note(E6), note(E6), 0.05f, 0.5f, 0.35f, 0.002f, 5, 0, 0, 1, 0.5f},
                       {W::Sine, note(A5 + 12), note(A5 + 12), 0.12f, 0.45f, 0.3f, 0.002f, 5, 0, 0,
                        1, 0.5f}});
  if (name == "F_equip.wav")
    return hifi(0.25f, {{W::Sine, note(E5), note(E5), 0, 0.08f, 0.45f, 0.002f, 12},
                        {W::Sine, note(A5), note(A5), 0.07f, 0.16f, 0.45f, 0.002f, 10}});
  // The same two notes as F_equip.wav in the opposite order, falling instead of rising.
  if (name == "F_unequip.wav")
    return hifi(0.25f, {{W::Sine, note(A5), note(A5), 0, 0.08f, 0.45f, 0.002f, 12},
                        {W::Sine, note(E5), note(E5), 0.07f, 0.16f, 0.45f, 0.002f, 10}});
  if (name == "F_wrong.wav")
    return hifi(0.45f, {{W::Saw, 196, 190, 0, 0.16f, 0.3f, 0.002f, 2},
                        {W::Saw, 147, 140, 0.18f, 0.25f, 0.3f, 0.002f, 3}});
  if (name == "F_whoosh.wav")
    return hifi(0.45f, {{W::Noise, 3000, 9000, 0, 0.42f, 0.5f, 0.15f, 6, 0, 0, 0.15f}});
  return Pcm{};
}

bool writeWav(const std::string& path, const Pcm& pcm) {
  // A failed open leaves the stream in a failed state and the writes below then do nothing, so the
  // check at the end reports it.
  std::ofstream out(path, std::ios::binary);
  // Writes the lowest byte first whatever the machine's own byte order, as the WAV format
  // requires.
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  const std::uint32_t bytesPerSample = pcm.bits / 8;
  const std::uint32_t dataSize = static_cast<std::uint32_t>(pcm.samples.size()) * bytesPerSample;
  out.write("RIFF", 4);
  // This size covers everything after the field: 36 bytes of headers, the data and its padding.
  // Three 8-bit samples give 36 + 3 + 1 = 40 in a file of 48 bytes, while the data chunk's own
  // size stays 3.
  u32(36 + dataSize + (dataSize & 1));
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(pcm.sampleRate));
  // Bytes per second, followed by the bytes per sample frame: 44100 and 2 for 16-bit sound at
  // 22050 Hz.
  u32(static_cast<std::uint32_t>(pcm.sampleRate) * bytesPerSample);
  u16(static_cast<std::uint16_t>(bytesPerSample));
  u16(static_cast<std::uint16_t>(pcm.bits));
  out.write("data", 4);
  u32(dataSize);
  // WAV stores 8-bit samples unsigned around 128, so -1 to 1 becomes 1 to 255, and 16-bit samples
  // signed, from -32767 to 32767. Both need input within -1 to 1.
  for (float s : pcm.samples) {
    if (pcm.bits == 8)
      out.put(static_cast<char>(static_cast<std::uint8_t>(std::lround(128 + s * 127))));
    else
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(s * 32767))));
  }
  // RIFF chunks are aligned to even lengths, so an odd number of 8-bit samples gets a padding
  // byte.
  if (dataSize & 1) out.put(0);
  if (!out) {
    std::fprintf(stderr, "ASSETGEN: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace assetgen
