/*
 * Synthesises the thirty pad samples from a pad index alone. A table gives the name, exact length
 * and peak level of a pad, Make picks the recipe for the same index, and Render brings the raw
 * sound to its final length, fades it, low-passes it and scales it to the peak. Helpers in between
 * build chords, syllables, scratches, sirens and falling tones. Table order and the case numbers
 * in Make must stay in step, and Render singles out index 28. Seeds come from the index, so no
 * state passes from one pad to the next.
 */
#include "oneshot_maker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "drum_machine.h"
#include "fx_maker.h"
#include "rng.h"
#include "stereo_delay.h"
#include "svf_filter.h"
#include "synth_voice.h"

namespace demo_packs {
namespace {

constexpr float kTwoPi = 6.28318531f;
// A float copy of the rate, so that i / kSr gives fractional seconds instead of an integer
// division.
constexpr float kSr = static_cast<float>(kSampleRate);

// The detuned, plucked chord stab; the two stab samples differ only in brightness.
SynthPatch StabPatch(float cutoff) {
  SynthPatch p;
  p.unison = 3;
  p.detuneCents = 12.0f;
  p.stereoSpread = 0.6f;
  p.decay = 0.3f;
  p.sustain = 0.0f;
  p.release = 0.12f;
  p.cutoff = cutoff;
  p.resonance = 0.3f;
  p.filterEnvOctaves = 2.5f;
  p.filterDecay = 0.12f;
  return p;
}

// Render cuts or pads to exactly this many seconds, and peakDb is the sample peak in dBFS after
// normalising.
struct Entry {
  const char* name;
  float seconds;
  float peakDb;  // loudness balance between pads
};

// The position in this table is the pad index: it selects the case in Make, seeds the sound and
// becomes the number in the file name. Inserting or moving a row therefore means renumbering the
// cases and the reversed pad in Render.
constexpr std::array<Entry, 30> kEntries = {{
    {"Kick", 0.5f, -2.0f},         {"Kick 808", 1.0f, -2.0f},      {"Snare", 0.5f, -2.0f},
    {"Clap", 0.5f, -2.0f},         {"Closed Hat", 0.25f, -5.0f},   {"Open Hat", 0.5f, -5.0f},
    {"Rim Shot", 0.25f, -4.0f},    {"Tom Low", 0.5f, -2.0f},       {"Tom High", 0.5f, -2.5f},
    {"Crash", 2.0f, -5.0f},        {"Stab Minor", 0.5f, -3.0f},    {"Stab Major", 0.5f, -3.0f},
    {"Organ Hit", 0.5f, -3.0f},    {"Brass Hit", 1.0f, -3.0f},     {"Vox Ah", 0.5f, -3.0f},
    {"Vox Oh", 0.5f, -3.0f},       {"Vox Hey", 0.5f, -3.0f},       {"Vox Yeah", 0.75f, -3.0f},
    {"Sub Drop", 1.0f, -2.0f},     {"Laser", 0.5f, -4.0f},         {"Riser", 2.0f, -3.0f},
    {"Downlifter", 2.0f, -3.0f},   {"Sweep Up", 1.5f, -3.5f},      {"Sweep Down", 1.5f, -3.5f},
    {"Siren", 2.0f, -5.0f},        {"Dub Siren", 2.0f, -4.0f},     {"Scratch", 1.0f, -3.0f},
    {"Scratch Baby", 1.0f, -3.0f}, {"Reverse Crash", 2.0f, -4.0f}, {"Impact", 2.0f, -2.0f},
}};

StereoBuffer Mono(const std::vector<float>& v) {
  StereoBuffer b;
  b.left = v;
  b.right = v;
  return b;
}

// Base settings for the drum pads; the second kick changes a copy, so the other drums are not
// affected.
DrumKit PadKit() {
  DrumKit k;
  k.kickStartHz = 190.0f;
  k.kickEndHz = 50.0f;
  k.kickDecay = 0.42f;
  k.kickClick = 0.5f;
  k.kickDrive = 0.7f;
  return k;
}

// Renders the notes one by one, with a seed per note, and sums them without scaling for their
// number. Render normalises the peak later, so the level of the sum does not matter here.
StereoBuffer Chord(const SynthPatch& patch, const std::vector<int>& notes, float gateSeconds, uint64_t seed) {
  StereoBuffer out;
  for (size_t i = 0; i < notes.size(); ++i) {
    StereoBuffer note = SynthVoice::Render(patch, static_cast<float>(notes[i]), static_cast<size_t>(gateSeconds * kSr),
                                           0.9f, SeedOf(seed, i));
    // Grow to the longest note so far, so that the release tail of a longer note has room.
    if (out.Frames() < note.Frames()) {
      out.left.resize(note.Frames(), 0.0f);
      out.right.resize(note.Frames(), 0.0f);
    }
    out.AddAt(note, 0, 1.0f, 1.0f);
  }
  return out;
}

SynthPatch Voice(int vowel) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = 3;
  p.detuneCents = 8.0f;
  p.stereoSpread = 0.4f;
  p.noiseLevel = 0.04f;
  p.vowel = vowel;
  p.attack = 0.015f;
  p.decay = 0.2f;
  p.sustain = 0.8f;
  p.release = 0.08f;
  p.vibratoHz = 5.5f;
  p.vibratoCents = 25.0f;
  p.vibratoDelay = 0.12f;
  return p;
}

// A sung syllable: the vowels follow each other with short cross-fades, an optional breathy "h" in front.
StereoBuffer Syllable(const std::vector<int>& vowels, float seconds, float midi, bool breath, uint64_t seed) {
  const size_t total = static_cast<size_t>(seconds * kSr);
  // The gate covers 80 % of the syllable and leaves the rest for the release: at 0.5 s the gate is
  // 0.4 s, and the remaining 0.1 s holds the 0.08 s release set in Voice.
  const size_t gate = total * 8 / 10;
  std::vector<StereoBuffer> parts;
  // The renders differ in the vowel alone and share pitch, gate and seed, so the loop below can
  // move from one to another at the same sample index.
  for (int v : vowels) parts.push_back(SynthVoice::Render(Voice(v), midi, gate, 0.9f, seed));
  StereoBuffer out;
  out.Resize(total);
  // At least one vowel is required for this division. A segment must also be longer than the 40 ms
  // fade, because segment - fade is unsigned. Three vowels in 0.75 s give a 0.6 s gate and 0.2 s
  // segments.
  const size_t segment = gate / vowels.size(), fade = kSampleRate / 25;
  for (size_t i = 0; i < total; ++i) {
    // After the gate, i / segment runs past the last vowel; the clamp stays on that vowel so its
    // release is heard.
    size_t seg = std::min(i / segment, vowels.size() - 1);
    float x = static_cast<float>(i % segment);
    auto at = [&](const std::vector<float>& v) { return i < v.size() ? v[i] : 0.0f; };
    float l = at(parts[seg].left), r = at(parts[seg].right);
    // The next vowel rises from 0 to 1 over the last 40 ms of the segment, so the switch at the
    // boundary continues at full weight. The last vowel has no successor and skips this.
    if (seg + 1 < vowels.size() && x > segment - fade) {
      float w = (x - (segment - fade)) / fade;
      l = l * (1.0f - w) + at(parts[seg + 1].left) * w;
      r = r * (1.0f - w) + at(parts[seg + 1].right) * w;
    }
    out.left[i] = l;
    out.right[i] = r;
  }
  if (breath) {
    Rng rng(seed);
    SvfFilter bp(SvfFilter::Mode::BandPass);
    bp.Set(1800.0f, 0.3f);
    // About 71 ms of band-passed noise under a half sine, which starts and ends at zero, while the
    // voice ramps up linearly over the same stretch.
    const size_t h = kSampleRate / 14;
    for (size_t i = 0; i < h && i < total; ++i) {
      float env = std::sin(3.14159265f * i / h);
      float n = bp.Process(rng.Bipolar()) * env * 0.5f;
      out.left[i] = out.left[i] * (static_cast<float>(i) / h) + n;
      out.right[i] = out.right[i] * (static_cast<float>(i) / h) + n;
    }
  }
  return out;
}

// Reads `source` at a hand-moved position: speed scales pitch and loudness, a stopped record is silent.
StereoBuffer Scratch(const StereoBuffer& source, float seconds, float (*position)(float), bool cutBackStrokes) {
  StereoBuffer out;
  out.Resize(static_cast<size_t>(seconds * kSr));
  SvfFilter toneL, toneR;
  // Starting from the position at time 0 makes the first speed zero, so the scratch begins silent.
  float last = position(0.0f);
  for (size_t i = 0; i < out.Frames(); ++i) {
    float t = i / kSr;
    float pos = position(t);
    // Seconds of source covered per second of output; negative while the record moves backwards.
    float speed = (pos - last) * kSr;  // 1 = normal playback
    last = pos;
    // Coefficients are refreshed every 32 samples rather than per sample. The cutoff goes from 300
    // Hz at standstill to 9300 Hz at normal speed and above.
    if (i % 32 == 0) {
      float cutoff = 300.0f + 9000.0f * std::min(1.0f, std::fabs(speed));
      toneL.Set(cutoff, 0.1f);
      toneR.Set(cutoff, 0.1f);
    }
    // Interpolation reads k and k + 1, so the position stops at the second to last frame. The
    // source needs at least two frames, as the subtraction is unsigned.
    float at = std::clamp(pos * kSr, 0.0f, static_cast<float>(source.Frames() - 2));
    size_t k = static_cast<size_t>(at);
    float f = at - k;
    float l = source.left[k] * (1.0f - f) + source.left[k + 1] * f;
    float r = source.right[k] * (1.0f - f) + source.right[k + 1] * f;
    // Full loudness is reached at two thirds of normal speed; cut back strokes keep 5 % of their
    // level.
    float gain = std::min(1.0f, std::fabs(speed) * 1.5f);
    if (cutBackStrokes && speed < 0.0f) gain *= 0.05f;
    out.left[i] = toneL.Process(l) * gain;
    out.right[i] = toneR.Process(r) * gain;
  }
  return out;
}

// Push forward fast, pull back; four strokes a second.
float ChirpStroke(float t) {
  // The forward stroke takes 0.1 s and moves from 0.05 s to 0.27 s in the source, about 2.2 times
  // normal speed on average; the return takes 0.15 s. Sine and cosine both equal 1 where they
  // meet, so the position does not jump.
  float x = std::fmod(t, 0.25f) / 0.25f;
  float forward = x < 0.4f ? std::sin(1.5707963f * x / 0.4f) : std::cos(1.5707963f * (x - 0.4f) / 0.6f);
  return 0.05f + 0.22f * forward;
}

// Swings between 0.05 s and 0.29 s twice a second, with a top speed of about 1.5 times normal. The
// speed passes through zero at both turning points, where Scratch falls silent.
float BabyStroke(float t) { return 0.05f + 0.12f * (1.0f - std::cos(kTwoPi * 2.0f * t)); }

StereoBuffer Siren(float seconds, bool dub) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  float phase = 0.0f;
  SvfFilter tone;
  tone.Set(dub ? 3000.0f : 4500.0f, 0.2f);
  for (size_t i = 0; i < b.Frames(); ++i) {
    float t = i / kSr;
    float hz;
    if (dub) {
      // Fast two-tone warble climbing over the sample.
      float step = std::fmod(t * 7.0f, 1.0f) < 0.5f ? 1.0f : 1.5f;
      // The base climbs one octave over the sample, so the low tone goes from 300 to 600 Hz and
      // the high one from 450 to 900 Hz.
      hz = 300.0f * std::pow(2.0f, t / seconds) * step;
    } else {
      // Two triangle cycles over the whole sample, each going from 650 Hz up to 1250 Hz and back.
      float lfo = std::fmod(t / seconds * 2.0f, 1.0f);
      float tri = lfo < 0.5f ? 2.0f * lfo : 2.0f - 2.0f * lfo;
      hz = 650.0f + 600.0f * tri;
    }
    // Phase is summed in cycles, so a change of pitch bends the wave without a jump; wrapping to
    // below 1 keeps float precision.
    phase += hz / kSr;
    phase -= std::floor(phase);
    float v = dub ? (phase < 0.5f ? 0.6f : -0.6f) : std::sin(kTwoPi * phase) * 0.7f + 0.3f * (2.0f * phase - 1.0f);
    v = tone.Process(v);
    b.left[i] = v;
    b.right[i] = v;
  }
  if (dub) {
    // The delay writes its echoes into b, so it reads from a copy of the dry signal.
    std::vector<float> send(b.left);
    StereoDelay(static_cast<size_t>(0.1875f * kSr), 0.45f, 2500.0f).Process(send, b, 0.6f);
  }
  return b;
}

StereoBuffer Laser(float seconds) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  float phase = 0.0f;
  for (size_t i = 0; i < b.Frames(); ++i) {
    float t = i / kSr;
    // Falls from 3290 Hz towards 90 Hz; after 45 ms it is at about 1267 Hz.
    float hz = 90.0f + 3200.0f * std::exp(-t / 0.045f);
    phase += hz / kSr;
    phase -= std::floor(phase);
    float v = (phase < 0.5f ? 1.0f : -1.0f) * std::exp(-t / 0.12f);
    b.left[i] = v * 0.8f;
    b.right[i] = v * 0.8f;
  }
  return b;
}

StereoBuffer SubDrop(float seconds) {
  StereoBuffer b;
  b.Resize(static_cast<size_t>(seconds * kSr));
  float phase = 0.0f;
  for (size_t i = 0; i < b.Frames(); ++i) {
    float t = i / kSr;
    float hz = 30.0f + 70.0f * std::exp(-t / 0.35f);
    phase += hz / kSr;
    phase -= std::floor(phase);
    // The tanh flattens the sine and so adds harmonics to the low tone. The decay reaches about 8
    // % at the end, and the fade in Render takes it to zero.
    float v = std::tanh(2.0f * std::sin(kTwoPi * phase)) * std::exp(-2.5f * t / seconds);
    b.left[i] = v;
    b.right[i] = v;
  }
  return b;
}

// Returns the raw sound, whose length and level may differ from the table, since Render corrects
// both. An index without a case gives an empty buffer, which Render would pad to silence.
StereoBuffer Make(int index, uint64_t seed) {
  const DrumKit kit = PadKit();
  switch (index) {
    case 0:
      return Mono(DrumMachine::Render(Drum::Kick, kit, seed));
    case 1: {
      DrumKit k = kit;
      k.kickStartHz = 120.0f;
      k.kickEndHz = 44.0f;
      k.kickDecay = 0.95f;
      k.kickClick = 0.25f;
      k.kickDrive = 0.5f;
      return Mono(DrumMachine::Render(Drum::Kick, k, seed));
    }
    case 2:
      return Mono(DrumMachine::Render(Drum::Snare, kit, seed));
    case 3:
      return Mono(DrumMachine::Render(Drum::Clap, kit, seed));
    case 4:
      return Mono(DrumMachine::Render(Drum::ClosedHat, kit, seed));
    case 5:
      return Mono(DrumMachine::Render(Drum::OpenHat, kit, seed));
    case 6:
      return Mono(DrumMachine::Render(Drum::Rim, kit, seed));
    case 7:
      return Mono(DrumMachine::Render(Drum::TomLow, kit, seed));
    case 8:
      return Mono(DrumMachine::Render(Drum::TomHigh, kit, seed));
    case 9:
      return Mono(DrumMachine::Render(Drum::Crash, kit, seed));
    case 10:
      return Chord(StabPatch(1200.0f), {57, 60, 64, 69}, 0.25f, seed);
    case 11:
      return Chord(StabPatch(1400.0f), {60, 64, 67, 72}, 0.25f, seed);
    case 12: {
      SynthPatch p;
      p.wave = Wave::Square;
      p.wave2 = Wave::Saw;
      p.osc2Semis = 12.0f;
      p.osc2Level = 0.5f;
      p.decay = 0.25f;
      p.sustain = 0.2f;
      p.release = 0.1f;
      p.cutoff = 3000.0f;
      return Chord(p, {55, 62, 65, 70}, 0.3f, seed);
    }
    case 13: {
      SynthPatch p;
      p.unison = 3;
      p.detuneCents = 10.0f;
      p.stereoSpread = 0.5f;
      p.attack = 0.025f;
      p.decay = 0.5f;
      p.sustain = 0.5f;
      p.release = 0.2f;
      p.cutoff = 900.0f;
      p.filterEnvOctaves = 2.2f;
      p.filterDecay = 0.2f;
      p.pitchEnvSemis = -1.0f;
      p.pitchDecay = 0.04f;
      return Chord(p, {53, 60, 65, 69}, 0.6f, seed);
    }
    case 14:
      return Syllable({0}, 0.5f, 57.0f, false, seed);
    case 15:
      return Syllable({3}, 0.5f, 55.0f, false, seed);
    case 16:
      return Syllable({1, 2}, 0.5f, 60.0f, true, seed);
    case 17:
      return Syllable({2, 1, 0}, 0.75f, 57.0f, false, seed);
    case 18:
      return SubDrop(1.0f);
    case 19:
      return Laser(0.5f);
    case 20:
      return FxMaker::Riser(2.0f, seed);
    case 21:
      return FxMaker::Downlifter(2.0f, seed);
    case 22:
      return FxMaker::Sweep(1.5f, 200.0f, 9000.0f, 0.7f, seed);
    case 23:
      return FxMaker::Sweep(1.5f, 9000.0f, 200.0f, 0.7f, seed);
    case 24:
      return Siren(2.0f, false);
    case 25:
      return Siren(2.0f, true);
    case 26:
      return Scratch(Syllable({0, 3}, 0.8f, 52.0f, true, seed), 1.0f, ChirpStroke, true);
    case 27:
      return Scratch(Syllable({0}, 0.8f, 50.0f, false, seed), 1.0f, BabyStroke, false);
    case 28: {
      StereoBuffer b = Mono(DrumMachine::Render(Drum::Crash, kit, seed));
      // Played backwards, the long decay becomes a swell that ends on the hit.
      std::reverse(b.left.begin(), b.left.end());
      std::reverse(b.right.begin(), b.right.end());
      return b;
    }
    case 29:
      return FxMaker::Impact(2.0f, seed);
    default:
      return {};
  }
}

}  // namespace

int OneshotMaker::Count() { return static_cast<int>(kEntries.size()); }

std::string OneshotMaker::Name(int index) {
  std::string name = std::to_string(index + 1);
  // Two digits keep name order equal to index order up to 99 pads.
  if (name.size() < 2) name.insert(0, 1, '0');
  name += ' ';
  name += kEntries[index].name;
  return name;
}

// The index is not checked and must lie in 0 to Count() - 1.
StereoBuffer OneshotMaker::Render(int index) {
  const Entry& e = kEntries[index];
  StereoBuffer b = Make(index, SeedOf(0x0E5407ull, static_cast<uint64_t>(index)));
  // Exact length: cut (with a short fade) or pad with silence.
  const size_t frames = static_cast<size_t>(e.seconds * kSr);
  const bool reversed = index == 28;
  // Too long a reversed sound loses its beginning, the faint end of the crash, because the plain
  // resize below would cut off the hit instead.
  if (reversed && b.Frames() > frames) {
    b.left.erase(b.left.begin(), b.left.end() - long(frames));
    b.right.erase(b.right.begin(), b.right.end() - long(frames));
  }
  b.left.resize(frames, 0.0f);
  b.right.resize(frames, 0.0f);
  // Ordinary pads get 32 samples in, which keeps the attack, and 512 out. The reversed crash
  // swells over its first quarter, 0.5 s of 2 s, and stops abruptly.
  const size_t fadeIn = reversed ? frames / 4 : 32, fadeOut = reversed ? 32 : 512;
  for (size_t i = 0; i < std::min(fadeIn, frames); ++i) {
    float g = static_cast<float>(i) / fadeIn;
    b.left[i] *= g;
    b.right[i] *= g;
  }
  for (size_t i = 0; i < std::min(fadeOut, frames); ++i) {
    float g = static_cast<float>(i) / fadeOut;
    b.left[frames - 1 - i] *= g;
    b.right[frames - 1 - i] *= g;
  }
  SvfFilter lowL, lowR;
  lowL.Set(16500.0f, 0.0f);
  lowR.Set(16500.0f, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    b.left[i] = lowL.Process(b.left[i]);
    b.right[i] = lowR.Process(b.right[i]);
  }
  // Measured after the filter, which can change peaks. One gain for both channels keeps the stereo
  // balance: -2 dB is 0.794, so a peak of 0.5 gives a gain of about 1.59. A silent buffer is left
  // alone, which avoids dividing by zero.
  float peak = 0.0f;
  for (size_t i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(b.left[i]), std::fabs(b.right[i])});
  if (peak > 0.0f) {
    float gain = std::pow(10.0f, e.peakDb / 20.0f) / peak;
    for (size_t i = 0; i < frames; ++i) {
      b.left[i] *= gain;
      b.right[i] *= gain;
    }
  }
  return b;
}

}  // namespace demo_packs
