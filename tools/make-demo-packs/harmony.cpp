/*
 * Turns a key, a scale and a list of chord degrees into MIDI notes. A bar number selects a degree,
 * thirds stacked on that degree give pitch classes, and these are folded into the octave the
 * caller asks for. No method changes the object, so results depend on the arguments alone.
 */
#include "harmony.h"

#include <algorithm>

namespace demo_packs {
namespace {

int Mod(int a, int m) { return ((a % m) + m) % m; }

std::vector<int> IntervalsOf(Scale scale) {
  switch (scale) {
    case Scale::Minor:
      return {0, 2, 3, 5, 7, 8, 10};
    case Scale::Dorian:
      return {0, 2, 3, 5, 7, 9, 10};
    case Scale::Major:
      return {0, 2, 4, 5, 7, 9, 11};
    case Scale::Mixolydian:
      return {0, 2, 4, 5, 7, 9, 10};
    case Scale::Phrygian:
      return {0, 1, 3, 5, 7, 8, 10};
  }
  return {0, 2, 3, 5, 7, 8, 10};
}

}  // namespace

// An empty progression becomes a single root chord and barsPerChord is at least 1, so the
// divisions and moduli below never meet zero.
Harmony::Harmony(int rootPitchClass, Scale scale, std::vector<int> progression, int barsPerChord)
    : root_(Mod(rootPitchClass, 12)),
      intervals_(IntervalsOf(scale)),
      progression_(progression.empty() ? std::vector<int>{0} : std::move(progression)),
      barsPerChord_(std::max(1, barsPerChord)) {}

int Harmony::ChordDegreeAt(int bar) const {
  return progression_[Mod(bar / barsPerChord_, static_cast<int>(progression_.size()))];
}

int Harmony::PitchClassOfDegree(int degree) const { return Mod(root_ + intervals_[Mod(degree, 7)], 12); }

int Harmony::ChordTone(int bar, int index, int low) const {
  int pc = PitchClassOfDegree(ChordDegreeAt(bar) + 2 * index);
  return low + Mod(pc - low, 12);
}

// Folding each tone into the octave from center - 6 yields inversions, hence the sort: F major
// around 62 gives 65, 57, 60 and returns 57, 60, 65.
std::vector<int> Harmony::Voicing(int bar, int center, bool seventh) const {
  std::vector<int> notes;
  const int count = seventh ? 4 : 3;
  for (int i = 0; i < count; ++i) notes.push_back(ChordTone(bar, i, center - 6));
  std::sort(notes.begin(), notes.end());
  return notes;
}

bool Harmony::IsChordTone(int midi, int bar) const {
  int pc = Mod(midi, 12);
  int degree = ChordDegreeAt(bar);
  for (int i = 0; i < 3; ++i)
    if (PitchClassOfDegree(degree + 2 * i) == pc) return true;
  return false;
}

bool Harmony::InScale(int midi) const {
  int rel = Mod(midi - root_, 12);
  return std::find(intervals_.begin(), intervals_.end(), rel) != intervals_.end();
}

// Snaps downwards even for zero steps: in C major, 61 moved by 2 goes 60, 62, 64. The root belongs
// to every scale, so the searches end.
int Harmony::ScaleStep(int midi, int steps) const {
  while (!InScale(midi)) --midi;
  int dir = steps >= 0 ? 1 : -1;
  for (int s = 0; s != steps; s += dir) {
    midi += dir;
    while (!InScale(midi)) midi += dir;
  }
  return midi;
}

}  // namespace demo_packs
