#pragma once
// Writes and renders one track: sections (intro, build, drop, break, second drop, outro), drums,
// bass, chords, pad and lead in the track's key, mixed with sidechain, filter sweeps, echo and reverb.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "genre_style.h"
#include "harmony.h"
#include "rng.h"
#include "stereo_buffer.h"

namespace demo_packs {

struct TrackSpec {
  Genre genre = Genre::HipHop;
  double bpm = 120.0;
  int rootPitchClass = 0;
  uint64_t seed = 1;
  float targetSeconds = 66.0f;  // rounded to whole four-bar phrases, never below 60 s
  float tinySeconds = 0.0f;     // > 0: a short excerpt of the drop of exactly this length
};

class SongArranger {
 public:
  explicit SongArranger(const TrackSpec& plan);
  // Mastered stereo at kSampleRate, peaks at or below -2 dBFS.
  StereoBuffer Render();

 private:
  enum class Part { Intro, Build, Drop, Break, Drop2, Outro };
  struct Section {
    Part part;
    int startBar;
    int bars;
  };
  struct NoteEvent {
    long step;  // sixteenths from the start of the track
    int lengthSteps;
    int midi;
    float velocity;
  };
  // Where a bar sits in the arrangement.
  struct BarPlace {
    Part part;
    int barInSection;
    int sectionBars;
    bool SecondHalf() const { return barInSection >= sectionBars / 2; }
    bool LastBar() const { return barInSection == sectionBars - 1; }
  };

  static Harmony ChooseHarmony(const GenreStyle& style, const TrackSpec& plan);
  void PlanSections();
  BarPlace PlaceOf(int bar) const;
  size_t FrameOf(long step) const;
  size_t FramesOfSteps(int steps) const;
  int TotalBars() const;

  void RenderDrums(StereoBuffer& master, std::vector<float>& reverbSend, std::vector<float>& dip);
  void RenderFx(StereoBuffer& master, std::vector<float>& reverbSend);
  std::vector<NoteEvent> BassNotes() const;
  std::vector<NoteEvent> ChordNotes() const;
  std::vector<NoteEvent> PadNotes() const;
  std::vector<NoteEvent> LeadNotes();
  std::vector<NoteEvent> Motif(uint64_t seed) const;
  std::vector<NoteEvent> AcidPattern(uint64_t seed) const;
  void RenderNotes(int patchId, const SynthPatch& patch, const std::vector<NoteEvent>& notes, StereoBuffer& bus);
  // Low-pass automation across the sections; `leadCurve` keeps everything open but the build.
  float CutoffAt(size_t frame, bool leadCurve) const;
  void Sweep(StereoBuffer& bus, bool leadCurve) const;
  void Duck(StereoBuffer& bus, const std::vector<float>& dip, float depth) const;

  TrackSpec plan_;
  GenreStyle style_;
  Harmony harmony_;
  Rng rng_;
  std::vector<Section> sections_;
  double stepFrames_;
  size_t totalFrames_ = 0;
  std::string bassLine_, chordRhythm_;
  std::map<std::tuple<int, int, size_t, int>, StereoBuffer> noteCache_;
};

}  // namespace demo_packs
