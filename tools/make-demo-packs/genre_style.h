#pragma once
// What makes a genre sound like itself: drum kit and patterns, groove, bass lines, chord rhythms,
// harmony choices and the synth patches of bass, chords, pad and lead.
//
// Pattern strings hold one character per sixteenth note and are 16 or 32 long (one or two bars):
// drums  'x' hit, 'o' ghost hit, '.' rest;
// bass   'r' chord root, 'o' root an octave up, '3' '5' '7' chord third, fifth, seventh, '-' hold, '.' rest;
// chords 'x' chord, '-' hold, '.' rest.
#include <string>
#include <vector>

#include "drum_machine.h"
#include "harmony.h"
#include "synth_voice.h"

namespace demo_packs {

enum class Genre {
  HipHop,
  DeepHouse,
  Techno,
  Trance,
  DrumAndBass,
  Dub,
  Disco,
  Electro,
  Breakbeat,
  Synthwave,
  Garage,
  Jungle
};

enum class LeadMode { Melody, Arp, Acid };

struct GenreStyle {
  DrumKit kit;
  std::string kick, snare, clap, closedHat, openHat, ride, rim, shaker;
  float swing = 0.0f;  // delay of every second sixteenth, as a fraction of a sixteenth
  std::vector<std::string> bassLines;
  std::vector<std::string> chordRhythms;
  std::vector<Scale> scales;
  std::vector<std::vector<int>> progressions;  // scale degrees, one chord per barsPerChord bars
  int barsPerChord = 1;
  bool sevenths = false;
  int bassLow = 28;  // lowest bass root
  int chordCenter = 62;
  int leadCenter = 74;
  SynthPatch bass, chords, pad, lead;
  LeadMode leadMode = LeadMode::Melody;
  float leadDensity = 0.35f;
  int leadMaxSteps = 4;
  bool padInDrops = false;
  // Mix: gains of the buses, sidechain depth from the kick, effect sends.
  float kickGain = 0.9f, snareGain = 0.5f, hatGain = 0.22f, percGain = 0.3f;
  float bassGain = 0.5f, chordGain = 0.3f, padGain = 0.22f, leadGain = 0.26f;
  float duckDepth = 0.3f;
  float drumReverb = 0.15f, chordReverb = 0.3f, leadReverb = 0.3f;
  float chordDelay = 0.0f, leadDelay = 0.2f;
  int delaySteps = 3;
  float delayFeedback = 0.4f;
  float reverbSize = 0.6f;
  bool snareRoll = false, tomFill = false, crash = true, impact = true, risers = true;

  static GenreStyle For(Genre genre);
};

}  // namespace demo_packs
