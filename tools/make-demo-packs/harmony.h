#pragma once
// Key, scale and chord progression of one track, and the pitch choices built on them.
// Pitches are MIDI note numbers; degrees count scale steps from the key's root (0 = root).
#include <vector>

namespace demo_packs {

enum class Scale { Minor, Dorian, Major, Mixolydian, Phrygian };

class Harmony {
 public:
  Harmony(int rootPitchClass, Scale scale, std::vector<int> progression, int barsPerChord);

  int BarsPerChord() const { return barsPerChord_; }
  // Bars until the progression repeats.
  int CycleBars() const { return static_cast<int>(progression_.size()) * barsPerChord_; }
  // Scale degree of the chord that sounds in `bar`.
  int ChordDegreeAt(int bar) const;
  // Chord tone `index` (0 root, 1 third, 2 fifth, 3 seventh) of the bar's chord, placed in [low, low + 12).
  int ChordTone(int bar, int index, int low) const;
  // Close voicing of the bar's chord (3 or 4 notes) around `center`.
  std::vector<int> Voicing(int bar, int center, bool seventh) const;
  bool IsChordTone(int midi, int bar) const;
  bool InScale(int midi) const;
  // Moves `midi` (snapped into the scale first) by `steps` scale steps.
  int ScaleStep(int midi, int steps) const;

 private:
  int PitchClassOfDegree(int degree) const;

  int root_;
  std::vector<int> intervals_;
  std::vector<int> progression_;
  int barsPerChord_;
};

}  // namespace demo_packs
