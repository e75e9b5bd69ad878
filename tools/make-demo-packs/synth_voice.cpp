/*
 * Renders one note of a patch into a new stereo buffer, sample by sample. Either an FM pair or a
 * stack of detuned oscillators makes the raw tone; second oscillator, sub and noise join it, and
 * the sum runs through filter, optional vowel formants and drive before the envelope scales it.
 * Pitch, FM depth and cutoff are refreshed once per control block, everything else per frame.
 * Phases and noise derive from the seed, so equal arguments give equal audio.
 */
#include "synth_voice.h"

#include <array>
#include <cmath>
#include <vector>

#include "rng.h"

namespace demo_packs {
namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr int kControlBlock = 16;

// Band-limited step correction for saw and square edges.
inline float PolyBlep(float t, float dt) {
  // Only the samples within one phase step of the wrap are corrected. At t = 0 this returns -1,
  // which lifts a saw from -1 to 0, the middle of its jump.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

inline float Oscillator(Wave wave, float phase, float dt, float pulseWidth, Rng& noise) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * phase);
    case Wave::Saw:
      return 2.0f * phase - 1.0f - PolyBlep(phase, dt);
    case Wave::Square: {
      float v = phase < pulseWidth ? 1.0f : -1.0f;
      v += PolyBlep(phase, dt);
      // Shifting the phase by the pulse width puts the falling edge at 0, so the same correction
      // applies with its sign reversed.
      float shifted = phase - pulseWidth;
      if (shifted < 0.0f) shifted += 1.0f;
      v -= PolyBlep(shifted, dt);
      return v;
    }
    case Wave::Triangle:
      return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise:
      return noise.Bipolar();
  }
  return 0.0f;
}

inline float Wrap(float phase) { return phase >= 1.0f ? phase - std::floor(phase) : phase; }

struct Formant {
  std::array<float, 3> hz;
  std::array<float, 3> gain;
};

// Rough male-voice formants.
constexpr std::array<Formant, 5> kVowels = {{
    {{800, 1150, 2900}, {1.0f, 0.5f, 0.25f}},  // a
    {{400, 1700, 2600}, {1.0f, 0.4f, 0.25f}},  // e
    {{300, 2250, 3000}, {1.0f, 0.3f, 0.2f}},   // i
    {{450, 800, 2830}, {1.0f, 0.6f, 0.2f}},    // o
    {{325, 700, 2530}, {1.0f, 0.3f, 0.1f}},    // u
}};

}  // namespace

float SynthVoice::MidiToHz(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

StereoBuffer SynthVoice::Render(const SynthPatch& p, float midiNote, size_t gateFrames, float velocity, uint64_t seed) {
  const float sr = static_cast<float>(kSampleRate);
  // The 64 extra frames leave room for the closing fade even when the release is zero.
  const size_t releaseFrames = static_cast<size_t>(p.release * sr) + 64;
  const size_t total = gateFrames + releaseFrames;
  StereoBuffer out;
  out.Resize(total);

  Rng rng(seed);
  const int unison = std::max(1, p.unison);
  std::vector<float> phases(unison), detune(unison), panL(unison), panR(unison);
  for (int u = 0; u < unison; ++u) {
    phases[u] = static_cast<float>(rng.Uniform());
    // Spreads voices evenly over [-1, 1]: three voices get -1, 0 and 1. A lone voice is handled
    // apart because unison - 1 would divide by zero.
    float spread = unison == 1 ? 0.0f : 2.0f * u / (unison - 1) - 1.0f;
    detune[u] = std::exp2(spread * p.detuneCents / 1200.0f);
    float pan = spread * p.stereoSpread;
    // Equal-power pan: the squares of both gains sum to 1, so a voice keeps its power wherever it
    // sits.
    panL[u] = std::sqrt(0.5f * (1.0f - pan));
    panR[u] = std::sqrt(0.5f * (1.0f + pan));
  }
  const float unisonNorm = 1.0f / std::sqrt(static_cast<float>(unison));
  float phase2 = static_cast<float>(rng.Uniform()), phaseSub = 0.0f, phaseMod = 0.0f, phaseCar = 0.0f;
  Rng noise(seed ^ 0xA5A5A5A5ull);

  const float baseHz = MidiToHz(midiNote);
  const float osc2Ratio = std::exp2(p.osc2Semis / 12.0f);
  // With keyTrack 1 the cutoff follows the note: note 72 doubles it, note 48 halves it.
  const float keyFactor = std::exp2(p.keyTrack * (midiNote - 60.0f) / 12.0f);
  const bool fm = p.fmIndex > 0.0f;
  // When false, the right channel is copied from the left after each stage and filterR is never
  // set.
  const bool stereo = unison > 1 && p.stereoSpread > 0.0f;

  SvfFilter filterL(p.filterMode), filterR(p.filterMode);
  std::array<SvfFilter, 3> formL{SvfFilter(SvfFilter::Mode::BandPass), SvfFilter(SvfFilter::Mode::BandPass),
                                 SvfFilter(SvfFilter::Mode::BandPass)};
  std::array<SvfFilter, 3> formR = formL;
  const bool formant = p.vowel >= 0 && p.vowel < static_cast<int>(kVowels.size());
  if (formant) {
    for (int f = 0; f < 3; ++f) {
      formL[f].Set(kVowels[p.vowel].hz[f], 0.9f);
      formR[f].Set(kVowels[p.vowel].hz[f], 0.9f);
    }
  }

  const float attackFrames = std::max(1.0f, p.attack * sr);
  // Dividing by 4 means that after p.decay seconds e^-4, about 2%, of the distance to sustain
  // remains; the release below reaches e^-5, under 1%.
  const float decayTau = std::max(1.0f, p.decay * sr / 4.0f);
  const float releaseTau = std::max(1.0f, p.release * sr / 5.0f);
  const float fadeFrames = 64.0f;
  const float decayStep = std::exp(-1.0f / decayTau), releaseStep = std::exp(-1.0f / releaseTau);
  float decayLeft = 1.0f, releaseLeft = 1.0f;  // running exp(-time / tau) of the decay and release
  float level = 0.0f, releaseStart = 0.0f;
  float freq = baseHz, fmIndexNow = p.fmIndex;
  // Scales the shaper so that an input of 1 still comes out as 1, whatever the drive.
  const float driveNorm = p.drive > 0.0f ? 1.0f / std::tanh(1.0f + p.drive) : 1.0f;
  const float amp = p.gain * velocity;

  for (size_t i = 0; i < total; ++i) {
    const float t = static_cast<float>(i) / sr;
    // Frame 0 also passes this test, so the filters have their coefficients before the first
    // sample.
    if (i % kControlBlock == 0) {
      float semis = p.pitchEnvSemis * std::exp(-t / std::max(1e-4f, p.pitchDecay));
      if (p.vibratoHz > 0.0f && t > p.vibratoDelay) {
        // Vibrato depth grows from zero over half a second after the delay, so the pitch does not
        // jump when it starts.
        float depth = std::min(1.0f, (t - p.vibratoDelay) * 2.0f) * p.vibratoCents / 100.0f;
        semis += depth * std::sin(kTwoPi * p.vibratoHz * t);
      }
      freq = baseHz * std::exp2(semis / 12.0f);
      if (fm) fmIndexNow = p.fmIndex * std::exp(-t / std::max(1e-4f, p.fmDecay));
      float fenv = std::exp(-t / std::max(1e-4f, p.filterDecay));
      // Velocity also sets brightness: full velocity applies the whole envelope sweep, zero
      // velocity half of it.
      float cutoff = p.cutoff * keyFactor * std::exp2(p.filterEnvOctaves * fenv * (0.5f + 0.5f * velocity));
      filterL.Set(cutoff, p.resonance);
      if (stereo) filterR.Set(cutoff, p.resonance);
    }
    // Envelope: linear attack, exponential decay to sustain, exponential release.
    if (i < gateFrames) {
      float fi = static_cast<float>(i);
      if (fi < attackFrames) {
        level = fi / attackFrames;
      } else {
        level = p.sustain + (1.0f - p.sustain) * decayLeft;
        decayLeft *= decayStep;
      }
      // Remembering the last gated level lets a note that ends during its attack release from
      // there without a jump. With gateFrames 0 it stays 0 and the note is silent.
      releaseStart = level;
    } else {
      level = releaseStart * releaseLeft;
      releaseLeft *= releaseStep;
      // The exponential never reaches zero, so the last 64 frames are also scaled down linearly,
      // to 1/64 on the final one.
      float left = static_cast<float>(total - i);
      if (left < fadeFrames) level *= left / fadeFrames;
    }

    const float dt = freq / sr;
    float l = 0.0f, rr = 0.0f;
    if (fm) {
      float mod = std::sin(kTwoPi * phaseMod);
      float v = std::sin(kTwoPi * phaseCar + fmIndexNow * mod);
      phaseMod = Wrap(phaseMod + dt * p.fmRatio);
      phaseCar = Wrap(phaseCar + dt);
      l = rr = v;
    } else {
      for (int u = 0; u < unison; ++u) {
        float udt = dt * detune[u];
        float v = Oscillator(p.wave, phases[u], udt, p.pulseWidth, noise);
        phases[u] = Wrap(phases[u] + udt);
        l += v * panL[u];
        rr += v * panR[u];
      }
      // The factor 1.4142 undoes the 0.707 centre pan gain, so a single voice keeps its full
      // level.
      l *= unisonNorm * 1.4142f;
      rr *= unisonNorm * 1.4142f;
      if (!stereo) rr = l;
    }
    float extra = 0.0f;
    if (p.osc2Level > 0.0f) {
      float dt2 = dt * osc2Ratio;
      extra += p.osc2Level * Oscillator(p.wave2, phase2, dt2, p.pulseWidth, noise);
      phase2 = Wrap(phase2 + dt2);
    }
    if (p.subLevel > 0.0f) {
      extra += p.subLevel * std::sin(kTwoPi * phaseSub);
      // Half the phase step puts the sub one octave below the note.
      phaseSub = Wrap(phaseSub + dt * 0.5f);
    }
    if (p.noiseLevel > 0.0f) extra += p.noiseLevel * noise.Bipolar();
    l += extra;
    rr += extra;

    l = filterL.Process(l);
    rr = stereo ? filterR.Process(rr) : l;
    if (formant) {
      float fl = 0.0f, fr = 0.0f;
      for (int f = 0; f < 3; ++f) {
        fl += kVowels[p.vowel].gain[f] * formL[f].Process(l);
        if (stereo) fr += kVowels[p.vowel].gain[f] * formR[f].Process(rr);
      }
      l = fl * 2.0f;
      rr = stereo ? fr * 2.0f : l;
    }
    // Drive acts before the envelope, so the amount of distortion does not fall as the note fades.
    if (p.drive > 0.0f) {
      l = std::tanh(l * (1.0f + p.drive)) * driveNorm;
      rr = stereo ? std::tanh(rr * (1.0f + p.drive)) * driveNorm : l;
    }
    out.left[i] = l * level * amp;
    out.right[i] = rr * level * amp;
  }
  return out;
}

}  // namespace demo_packs
