#pragma once
// One note of a subtractive / FM synthesiser, rendered offline into its own buffer.
#include <cstddef>
#include <cstdint>

#include "stereo_buffer.h"
#include "svf_filter.h"

namespace demo_packs {

enum class Wave { Sine, Saw, Square, Triangle, Noise };

// Times in seconds, levels 0..1, frequencies in Hz.
struct SynthPatch {
  Wave wave = Wave::Saw;
  float pulseWidth = 0.5f;
  int unison = 1;  // stacked copies of the main oscillator, detuned and spread across the stereo field
  float detuneCents = 0.0f;
  float stereoSpread = 0.0f;
  Wave wave2 = Wave::Saw;
  float osc2Level = 0.0f;
  float osc2Semis = 0.0f;
  float subLevel = 0.0f;  // sine one octave down
  float noiseLevel = 0.0f;
  // Two-operator FM (used when fmIndex > 0): a sine carrier modulated at fmRatio × the note.
  float fmRatio = 1.0f;
  float fmIndex = 0.0f;
  float fmDecay = 0.5f;
  float attack = 0.005f, decay = 0.3f, sustain = 0.8f, release = 0.1f;
  SvfFilter::Mode filterMode = SvfFilter::Mode::LowPass;
  float cutoff = 18000.0f;
  float resonance = 0.0f;
  float filterEnvOctaves = 0.0f;
  float filterDecay = 0.2f;
  float keyTrack = 0.0f;  // 1 = the cutoff follows the note
  float pitchEnvSemis = 0.0f;
  float pitchDecay = 0.05f;
  float vibratoHz = 0.0f, vibratoCents = 0.0f, vibratoDelay = 0.3f;
  float drive = 0.0f;
  int vowel = -1;  // formant filter: 0 a, 1 e, 2 i, 3 o, 4 u; -1 off
  float gain = 1.0f;
};

class SynthVoice {
 public:
  // Renders a note held for gateFrames, followed by its release tail. Equal inputs give equal output.
  static StereoBuffer Render(const SynthPatch& patch, float midiNote, size_t gateFrames, float velocity, uint64_t seed);
  static float MidiToHz(float midiNote);
};

}  // namespace demo_packs
