/*
 * Composes and renders one track from a genre, tempo, key, length and seed. The constructor picks
 * the harmony and patterns, varies the style and lays out the sections; Render then builds the
 * drums and effects, adds bass, chords, pad and lead through one reused bus, and finishes with
 * delay, reverb, fades and limiting. The note methods return events in steps, which RenderNotes
 * turns into audio. The drums must come first, because they fill the kick envelope that ducks the
 * other groups. Separate seeds per task keep a change in one from shifting the random choices of
 * another.
 */
#include "song_arranger.h"

#include <algorithm>
#include <cmath>

#include "drum_machine.h"
#include "fx_maker.h"
#include "master_limiter.h"
#include "reverb.h"
#include "stereo_delay.h"
#include "svf_filter.h"
#include "synth_voice.h"

namespace demo_packs {
namespace {

// A step is a sixteenth note, so a beat has four.
constexpr int kStepsPerBar = 16;
// Sweep treats a cutoff at or above this value as no filter at all.
constexpr float kOpen = 20000.0f;

// Part of the note cache key and of the note seed, so renumbering changes the sound.
enum PatchId { kBass, kChords, kPad, kLead };

// Patterns repeat by steps counted from the start of the song, so they may span several bars: with
// 32 characters, bar 3 step 4 reads character 52 % 32 = 20. An empty pattern is all rests.
char PatternAt(const std::string& pattern, int bar, int step) {
  if (pattern.empty()) return '.';
  return pattern[(bar * kStepsPerBar + step) % pattern.size()];
}

// Moves by equal ratios, so a sweep covers equal musical intervals in equal time: halfway from 500
// to 2500 Hz is about 1118 Hz, not 1500. Both ends must be above zero.
float ExpLerp(float from, float to, float x) { return from * std::pow(to / from, std::clamp(x, 0.0f, 1.0f)); }

}  // namespace

// Uses a generator of its own, so these draws do not disturb rng_. The style needs at least one
// scale and one progression, since Range cannot draw from an empty list.
Harmony SongArranger::ChooseHarmony(const GenreStyle& style, const TrackSpec& plan) {
  Rng rng(SeedOf(plan.seed, 11));
  Scale scale = style.scales[rng.Range(0, static_cast<int>(style.scales.size()) - 1)];
  const auto& progression = style.progressions[rng.Range(0, static_cast<int>(style.progressions.size()) - 1)];
  return Harmony(plan.rootPitchClass, scale, progression, style.barsPerChord);
}

SongArranger::SongArranger(const TrackSpec& plan)
    : plan_(plan),
      style_(GenreStyle::For(plan.genre)),
      harmony_(ChooseHarmony(style_, plan)),
      rng_(SeedOf(plan.seed, 23)),
      stepFrames_(kSampleRate * 60.0 / plan.bpm / 4.0) {
  // The order of the draws from rng_ is part of the sound. An extra draw here would change all
  // later values, including the arpeggio shape that LeadNotes picks.
  bassLine_ = style_.bassLines[rng_.Range(0, static_cast<int>(style_.bassLines.size()) - 1)];
  chordRhythm_ = style_.chordRhythms[rng_.Range(0, static_cast<int>(style_.chordRhythms.size()) - 1)];
  // A little colour per track, so the six tracks of a pack do not sound cloned.
  const float bright = static_cast<float>(0.85 + 0.35 * rng_.Uniform());
  // Chords and pad share one factor, between 0.85 and 1.2, so their brightness moves together.
  style_.chords.cutoff *= bright;
  style_.pad.cutoff *= bright;
  style_.lead.cutoff *= static_cast<float>(0.85 + 0.3 * rng_.Uniform());
  style_.bass.cutoff *= static_cast<float>(0.9 + 0.25 * rng_.Uniform());
  style_.leadDensity *= static_cast<float>(0.85 + 0.3 * rng_.Uniform());
  style_.kit.kickDecay *= static_cast<float>(0.9 + 0.2 * rng_.Uniform());
  style_.kit.snareToneHz *= static_cast<float>(0.92 + 0.16 * rng_.Uniform());
  // Comes last because section planning needs the step length.
  PlanSections();
}

// Relies on sections_ being non-empty and in order without gaps, as PlanSections builds it.
int SongArranger::TotalBars() const { return sections_.back().startBar + sections_.back().bars; }

void SongArranger::PlanSections() {
  const double barSeconds = 4.0 * 60.0 / plan_.bpm;
  if (plan_.tinySeconds > 0.0f) {
    // Rounded up, so the notes reach the end of the audio: at 128 BPM a bar lasts 1.875 s, so 4 s
    // takes 3 bars and the buffer ends within the third.
    int bars = std::max(1, static_cast<int>(std::ceil(plan_.tinySeconds / barSeconds)));
    sections_ = {{Part::Drop, 0, bars}};
    totalFrames_ = static_cast<size_t>(plan_.tinySeconds * kSampleRate);
    return;
  }
  // Whole four-bar phrases, at least one per section; the extra ones go to the drops first, then to
  // the break, the build, the intro and the outro.
  const double phrase = 4.0 * barSeconds;
  // At 128 BPM a phrase lasts 7.5 s. A target of 68 s gives 9 phrases, and the three beyond the
  // first six go to drop, second drop and break, making 36 bars or 67.5 s.
  int phrases = static_cast<int>(std::lround(plan_.targetSeconds / phrase));
  // The track gets at least a minute of music and at least one phrase for each of the six
  // sections.
  phrases = std::max({phrases, static_cast<int>(std::ceil(60.0 / phrase)), 6});
  int units[6] = {1, 1, 1, 1, 1, 1};  // intro, build, drop, break, drop2, outro
  static constexpr int kExtraOrder[] = {2, 4, 3, 1, 0, 5};
  for (int extra = 0; extra < phrases - 6; ++extra) units[kExtraOrder[extra % 6]]++;
  const Part parts[6] = {Part::Intro, Part::Build, Part::Drop, Part::Break, Part::Drop2, Part::Outro};
  int bar = 0;
  sections_.clear();
  for (int i = 0; i < 6; ++i) {
    sections_.push_back({parts[i], bar, units[i] * 4});
    bar += units[i] * 4;
  }
  totalFrames_ = FrameOf(static_cast<long>(bar) * kStepsPerBar);
}

SongArranger::BarPlace SongArranger::PlaceOf(int bar) const {
  for (const Section& s : sections_)
    if (bar >= s.startBar && bar < s.startBar + s.bars) return {s.part, bar - s.startBar, s.bars};
  // A bar past the end counts as the last bar of the last section.
  return {sections_.back().part, sections_.back().bars - 1, sections_.back().bars};
}

// Rounds from the absolute position, so rounding errors do not add up over a track. Odd steps come
// late by swing, a fraction of a step: with 0.2, step 3 sounds at 3.2.
size_t SongArranger::FrameOf(long step) const {
  double at = static_cast<double>(step);
  if (step % 2 == 1) at += style_.swing;
  return static_cast<size_t>(std::llround(at * stepFrames_));
}

// For durations, so swing plays no part.
size_t SongArranger::FramesOfSteps(int steps) const { return static_cast<size_t>(std::llround(steps * stepFrames_)); }

// Besides the sound in master, this fills the drum part of the reverb send and the dip envelope
// that Duck reads later.
void SongArranger::RenderDrums(StereoBuffer& master, std::vector<float>& reverbSend, std::vector<float>& dip) {
  DrumMachine kit(style_.kit, SeedOf(plan_.seed, 31));
  Rng human(SeedOf(plan_.seed, 37));
  const size_t beatFrames = FramesOfSteps(4);
  auto add = [&](Drum drum, long step, float velocity, float gain, float pan, float reverb) {
    // Velocities vary by up to 6 % either way, so repeated hits are not identical.
    float v = velocity * (1.0f + 0.06f * human.Bipolar()) * gain;
    float gl, gr;
    PanGains(pan, gl, gr);
    size_t at = FrameOf(step);
    master.AddMonoAt(kit.Hit(drum), at, v * gl, v * gr);
    if (reverb > 0.0f) {
      // The send is mono and taken before panning; hits that run past the end of the track are
      // cut.
      const auto& hit = kit.Hit(drum);
      for (size_t i = 0; i < hit.size() && at + i < reverbSend.size(); ++i) reverbSend[at + i] += hit[i] * v * reverb;
    }
  };
  // Sidechain shape: a 4 ms dip after each kick, recovering over the beat.
  std::vector<float> shape(beatFrames);
  const size_t attack = kSampleRate / 250;
  // With a fifth of a beat as time constant, the dip is below 1 % when the shape ends, so the
  // cut-off there is hardly a step.
  const float tau = 0.2f * beatFrames;
  for (size_t j = 0; j < beatFrames; ++j)
    shape[j] = j < attack ? static_cast<float>(j) / attack : std::exp(-static_cast<float>(j - attack) / tau);
  auto markKick = [&](long step) {
    size_t at = FrameOf(step);
    // The maximum, not the sum, keeps dip within 0 to 1 when kicks lie closer than a beat apart.
    for (size_t j = 0; j < beatFrames && at + j < dip.size(); ++j) dip[at + j] = std::max(dip[at + j], shape[j]);
  };
  // An x is a full hit, an o a soft one at 0.45, and anything else a rest.
  auto velocityOf = [](char c) { return c == 'x' ? 1.0f : c == 'o' ? 0.45f : 0.0f; };

  const int bars = TotalBars();
  for (int bar = 0; bar < bars; ++bar) {
    const BarPlace place = PlaceOf(bar);
    const Part part = place.part;
    // Roll and fill both belong to the last bar before a drop or the break. A roll replaces the
    // snare and clap patterns for the whole bar, a fill for its second half.
    const bool roll = place.LastBar() && (part == Part::Build || part == Part::Break) && style_.snareRoll;
    const bool fill = place.LastBar() && (part == Part::Build || part == Part::Break) && style_.tomFill;
    for (int step = 0; step < kStepsPerBar; ++step) {
      const long at = static_cast<long>(bar) * kStepsPerBar + step;
      // The break has no kick, and with a roll the kick also drops out for the last two beats of
      // the build.
      const bool kickOn = part != Part::Break && !(roll && part == Part::Build && step >= 8);
      const bool backbeatOn = (part == Part::Intro && place.SecondHalf()) || part == Part::Build ||
                              part == Part::Drop || part == Part::Drop2 || (part == Part::Outro && !place.SecondHalf());
      // Hats stay out of the first half of a break and return at 70 % level in the second.
      const float hatScale = part == Part::Break ? (place.SecondHalf() ? 0.7f : 0.0f) : 1.0f;
      const bool openOn = (part == Part::Build && place.SecondHalf()) || part == Part::Drop || part == Part::Drop2 ||
                          (part == Part::Outro && !place.SecondHalf());
      const bool percOn = part != Part::Break || place.SecondHalf();
      const bool shakerOn = part == Part::Drop || part == Part::Drop2 || part == Part::Break ||
                            (part == Part::Build && place.SecondHalf());

      if (kickOn) {
        float v = velocityOf(PatternAt(style_.kick, bar, step));
        if (v > 0.0f) {
          add(Drum::Kick, at, v, style_.kickGain, 0.0f, 0.0f);
          markKick(at);
        }
      }
      if (roll) {
        // Eighth notes in the first half of the bar, then sixteenths, while the velocity climbs
        // from 0.35 to 1.
        bool hit = step < 8 ? step % 2 == 0 : true;
        if (hit) add(Drum::Snare, at, 0.35f + 0.65f * step / 15.0f, style_.snareGain, 0.0f, style_.drumReverb);
      } else if (backbeatOn && !(fill && step >= 8)) {
        float v = velocityOf(PatternAt(style_.snare, bar, step));
        if (v > 0.0f) add(Drum::Snare, at, v, style_.snareGain, 0.0f, style_.drumReverb);
        v = velocityOf(PatternAt(style_.clap, bar, step));
        if (v > 0.0f) add(Drum::Clap, at, v, style_.snareGain * 0.85f, 0.05f, style_.drumReverb);
      }
      if (fill && step >= 8) {
        static constexpr Drum kToms[8] = {Drum::TomHigh, Drum::TomHigh, Drum::TomMid, Drum::TomMid,
                                          Drum::TomLow,  Drum::TomLow,  Drum::TomLow, Drum::TomLow};
        static constexpr float kPans[8] = {0.4f, 0.4f, 0.1f, 0.1f, -0.3f, -0.3f, -0.3f, -0.3f};
        // Toms fall on steps 8 and 10 and then on 12 to 15, going from high to low as the pan
        // moves from 0.4 to -0.3.
        if (step % 2 == 0 || step >= 12) add(kToms[step - 8], at, 0.9f, style_.percGain * 1.4f, kPans[step - 8], 0.2f);
      }
      if (hatScale > 0.0f) {
        float v = velocityOf(PatternAt(style_.closedHat, bar, step));
        if (v > 0.0f) add(Drum::ClosedHat, at, v * hatScale, style_.hatGain, 0.25f, 0.0f);
      }
      if (openOn) {
        float v = velocityOf(PatternAt(style_.openHat, bar, step));
        if (v > 0.0f) add(Drum::OpenHat, at, v, style_.hatGain * 0.9f, -0.2f, 0.05f);
      }
      if (part == Part::Drop2) {
        float v = velocityOf(PatternAt(style_.ride, bar, step));
        if (v > 0.0f) add(Drum::Ride, at, v, style_.hatGain * 0.7f, 0.35f, 0.0f);
      }
      if (percOn) {
        float v = velocityOf(PatternAt(style_.rim, bar, step));
        if (v > 0.0f) add(Drum::Rim, at, v, style_.percGain, -0.3f, style_.drumReverb);
      }
      if (shakerOn) {
        float v = velocityOf(PatternAt(style_.shaker, bar, step));
        if (v > 0.0f) add(Drum::Shaker, at, v, style_.hatGain * 0.6f, 0.45f, 0.0f);
      }
      if (step == 0 && place.barInSection == 0 && style_.crash &&
          (part == Part::Drop || part == Part::Drop2 || part == Part::Outro))
        add(Drum::Crash, at, 1.0f, style_.hatGain * 1.3f, -0.15f, 0.1f);
    }
  }
}

void SongArranger::RenderFx(StereoBuffer& master, std::vector<float>& reverbSend) {
  // A tiny track is a single drop without transitions, so it gets no effects.
  if (plan_.tinySeconds > 0.0f) return;
  auto mix = [&](const StereoBuffer& fx, size_t at, float gain, float reverb) {
    master.AddAt(fx, at, gain, gain);
    for (size_t i = 0; i < fx.Frames() && at + i < reverbSend.size(); ++i)
      reverbSend[at + i] += 0.5f * (fx.left[i] + fx.right[i]) * gain * reverb;
  };
  const double barSeconds = 16.0 * stepFrames_ / kSampleRate;
  int index = 0;
  for (const Section& s : sections_) {
    const size_t start = FrameOf(static_cast<long>(s.startBar) * kStepsPerBar);
    const size_t end = FrameOf(static_cast<long>(s.startBar + s.bars) * kStepsPerBar);
    // The index advances for every section, with or without effects, so switching one effect off
    // does not reseed the later sections.
    const uint64_t seed = SeedOf(plan_.seed, 41, index++);
    if (style_.risers && (s.part == Part::Build || s.part == Part::Break)) {
      int bars = s.part == Part::Build ? std::min(s.bars, 4) : std::min(s.bars, 2);
      float seconds = static_cast<float>(bars * barSeconds);
      StereoBuffer riser = FxMaker::Riser(seconds, seed);
      // Aligned to end exactly where the next section begins. The test avoids an unsigned wrap if
      // the riser is longer than everything before it.
      size_t at = end > riser.Frames() ? end - riser.Frames() : 0;
      mix(riser, at, 0.16f, 0.4f);
    }
    if (style_.risers && s.part == Part::Break)
      mix(FxMaker::Downlifter(static_cast<float>(2 * barSeconds), seed + 1), start, 0.14f, 0.5f);
    if (style_.impact && (s.part == Part::Drop || s.part == Part::Drop2))
      mix(FxMaker::Impact(2.0f, seed + 2), start, 0.32f, 0.3f);
  }
}

// Reads the bass pattern as letters and fits them to the chord of the bar, so one pattern works
// over any progression. A tiny track plays in all its bars.
std::vector<SongArranger::NoteEvent> SongArranger::BassNotes() const {
  std::vector<NoteEvent> notes;
  const int bars = TotalBars();
  for (int bar = 0; bar < bars; ++bar) {
    const BarPlace place = PlaceOf(bar);
    const bool on = plan_.tinySeconds > 0.0f || place.part == Part::Build || place.part == Part::Drop ||
                    place.part == Part::Drop2 || (place.part == Part::Outro && !place.SecondHalf());
    if (!on) continue;
    const int root = harmony_.ChordTone(bar, 0, style_.bassLow);
    for (int step = 0; step < kStepsPerBar; ++step) {
      char c = PatternAt(bassLine_, bar, step);
      int midi;
      // The letter r is the root, o its octave, and 3, 5 and 7 are further chord tones placed
      // relative to the root. Other characters start no note.
      switch (c) {
        case 'r':
          midi = root;
          break;
        case 'o':
          midi = root + 12;
          break;
        case '3':
          midi = harmony_.ChordTone(bar, 1, root);
          break;
        case '5':
          midi = harmony_.ChordTone(bar, 2, root);
          break;
        case '7':
          midi = harmony_.ChordTone(bar, 3, root);
          break;
        default:
          continue;
      }
      // Dashes lengthen a note, so "r--." lasts three steps. Counting stops at the bar line, where
      // the chord may change, and a dash at the start of a bar is a rest.
      int length = 1;
      while (step + length < kStepsPerBar && PatternAt(bassLine_, bar, step + length) == '-') ++length;
      notes.push_back({static_cast<long>(bar) * kStepsPerBar + step, length, midi, 0.9f});
    }
  }
  return notes;
}

std::vector<SongArranger::NoteEvent> SongArranger::ChordNotes() const {
  std::vector<NoteEvent> notes;
  const int bars = TotalBars();
  for (int bar = 0; bar < bars; ++bar) {
    const Part part = PlaceOf(bar).part;
    const bool on = plan_.tinySeconds > 0.0f || part == Part::Build || part == Part::Drop || part == Part::Drop2;
    if (!on) continue;
    const std::vector<int> voicing = harmony_.Voicing(bar, style_.chordCenter, style_.sevenths);
    for (int step = 0; step < kStepsPerBar; ++step) {
      if (PatternAt(chordRhythm_, bar, step) != 'x') continue;
      int length = 1;
      while (step + length < kStepsPerBar && PatternAt(chordRhythm_, bar, step + length) == '-') ++length;
      // One event per chord note, all with the same start and length.
      for (int midi : voicing) notes.push_back({static_cast<long>(bar) * kStepsPerBar + step, length, midi, 0.8f});
    }
  }
  return notes;
}

std::vector<SongArranger::NoteEvent> SongArranger::PadNotes() const {
  std::vector<NoteEvent> notes;
  const int bars = TotalBars();
  for (int bar = 0; bar < bars; ++bar) {
    const BarPlace place = PlaceOf(bar);
    const Part part = place.part;
    const bool drop = part == Part::Drop || part == Part::Drop2 || (part == Part::Build && style_.padInDrops);
    const bool on = part == Part::Intro || part == Part::Break || (part == Part::Outro && !place.SecondHalf()) ||
                    (drop && style_.padInDrops) || (plan_.tinySeconds > 0.0f && style_.padInDrops);
    // The intro, the break and the first half of the outro have the pad in every style; build and
    // drops depend on padInDrops.
    if (!on) continue;
    // One chord per change of harmony (or per section start), held until the next.
    bool starts = place.barInSection == 0 || bar % harmony_.BarsPerChord() == 0;
    // Other bars are already covered by the chord held from an earlier bar.
    if (!starts) continue;
    int length = 1;
    // A chord ends at the next harmony change, at the end of its section or at the end of the
    // song. With two bars per chord, a section from bar 4 starts chords at bars 4 and 6, each 32
    // steps long.
    while (bar + length < bars && (bar + length) % harmony_.BarsPerChord() != 0 && PlaceOf(bar + length).part == part)
      ++length;
    std::vector<int> voicing = harmony_.Voicing(bar, style_.chordCenter - 2, style_.sevenths);
    voicing.push_back(harmony_.ChordTone(bar, 0, style_.chordCenter - 18));
    for (int midi : voicing)
      notes.push_back({static_cast<long>(bar) * kStepsPerBar, length * kStepsPerBar, midi, 0.7f});
  }
  return notes;
}

// Builds one melody for a full chord cycle, with steps counted from the start of the cycle;
// LeadNotes moves them to their place in the song. The pitch carries over from note to note, so
// the line stays connected across bars.
std::vector<SongArranger::NoteEvent> SongArranger::Motif(uint64_t seed) const {
  Rng rng(seed);
  const int cycleBars = harmony_.CycleBars();
  // A two-bar rhythm, repeated over the whole chord cycle.
  std::vector<int> onsets;
  for (int s = 0; s < 2 * kStepsPerBar; ++s) {
    // Stronger positions are likelier to get a note. With a density of 0.5, the second bar's
    // downbeat has a chance of 0.95 after the cap, beats 0.55, eighths 0.4 and the steps between
    // 0.225.
    float weight = s % 16 == 0 ? 2.2f : s % 8 == 0 ? 1.5f : s % 4 == 0 ? 1.1f : s % 2 == 0 ? 0.8f : 0.45f;
    // Thins out the last beat of the two bars, leaving a pause before the rhythm repeats.
    if (s >= 28 && rng.Chance(0.6)) continue;
    // Step 0 is a note in every case, so onsets is never empty and onsets[0] below is valid.
    if (s == 0 || rng.Chance(std::min(0.95f, style_.leadDensity * weight))) onsets.push_back(s);
  }
  std::vector<NoteEvent> notes;
  int current = harmony_.ChordTone(0, 0, style_.leadCenter - 6);
  const int lo = style_.leadCenter - 8, hi = style_.leadCenter + 9;
  for (int bar = 0; bar < cycleBars; ++bar) {
    for (size_t i = 0; i < onsets.size(); ++i) {
      int s = onsets[i];
      // Even bars take the first half of the two-bar rhythm, odd bars the second.
      if (s / kStepsPerBar != bar % 2) continue;
      // The last note reaches to the start of the repeat, 32 steps on, unless the style's maximum
      // length ends it sooner.
      int next = i + 1 < onsets.size() ? onsets[i + 1] : 2 * kStepsPerBar + onsets[0];
      int length = std::clamp(next - s, 1, style_.leadMaxSteps);
      bool strong = s % 4 == 0;
      if (strong) {
        // Nearest chord tone, now and then the next one up or down.
        int best = 0, bestDistance = 99;
        int shift = rng.Chance(0.3) ? (rng.Chance(0.5) ? 1 : -1) : 0;
        std::vector<int> tones;
        // Collected in rising order, so a shift of one means the neighbouring chord tone; the
        // clamp below keeps it inside the list.
        for (int m = lo; m <= hi; ++m)
          if (harmony_.IsChordTone(m, bar)) tones.push_back(m);
        for (size_t t = 0; t < tones.size(); ++t)
          if (std::abs(tones[t] - current) < bestDistance) {
            bestDistance = std::abs(tones[t] - current);
            best = static_cast<int>(t);
          }
        if (!tones.empty()) current = tones[std::clamp(best + shift, 0, static_cast<int>(tones.size()) - 1)];
      } else {
        // Steps of one scale degree appear twice in the list and are therefore twice as likely as
        // the other moves. A move that would leave the range is tried in the opposite direction.
        static constexpr int kMoves[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3};
        int move = rng.Pick(kMoves, 9);
        int candidate = harmony_.ScaleStep(current, move);
        if (candidate < lo || candidate > hi) candidate = harmony_.ScaleStep(current, -move);
        current = candidate;
      }
      notes.push_back(
          {static_cast<long>(bar) * kStepsPerBar + s % kStepsPerBar, length, current, strong ? 0.95f : 0.8f});
    }
  }
  return notes;
}

// Makes a one-bar pattern whose midi field holds semitones above the root, not a pitch; LeadNotes
// adds the root of the current bar.
std::vector<SongArranger::NoteEvent> SongArranger::AcidPattern(uint64_t seed) const {
  Rng rng(seed);
  // Repeats act as weights: the root comes up four times in ten and the octave twice.
  static constexpr int kIntervals[] = {0, 0, 0, 12, 0, 3, 7, 10, 12, 5};
  std::vector<NoteEvent> notes;
  for (int s = 0; s < kStepsPerBar; ++s) {
    // The first step has a note in every case; the others rest with a chance of 28 %.
    if (s != 0 && rng.Chance(0.28)) continue;
    int interval = rng.Pick(kIntervals, 10);
    // A two-step note can overlap the one after it.
    int length = rng.Chance(0.15) ? 2 : 1;
    notes.push_back({s, length, interval, rng.Chance(0.3) ? 1.0f : 0.6f});
  }
  return notes;
}

// Unlike the other note methods this one is not const, because the arpeggio draws its shape from
// rng_.
std::vector<SongArranger::NoteEvent> SongArranger::LeadNotes() {
  std::vector<NoteEvent> notes;
  const int bars = TotalBars();
  const int cycleBars = harmony_.CycleBars();
  const bool tiny = plan_.tinySeconds > 0.0f;
  if (style_.leadMode == LeadMode::Melody) {
    const std::vector<NoteEvent> a = Motif(SeedOf(plan_.seed, 51));
    const std::vector<NoteEvent> b = Motif(SeedOf(plan_.seed, 52));
    for (int bar = 0; bar < bars; ++bar) {
      const Part part = PlaceOf(bar).part;
      if (!(tiny || part == Part::Drop || part == Part::Break || part == Part::Drop2)) continue;
      // The second motif appears just in the second drop, in odd chord cycles counted from the
      // start of the song.
      const bool second = part == Part::Drop2 && (bar / cycleBars) % 2 == 1;
      const int cycleBar = bar % cycleBars;
      for (const NoteEvent& n : second ? b : a) {
        if (n.step / kStepsPerBar != cycleBar) continue;
        NoteEvent e = n;
        e.step = static_cast<long>(bar) * kStepsPerBar + n.step % kStepsPerBar;
        if (part == Part::Break) {
          // The break keeps the notes on the beat and doubles their length, up to eight steps, for
          // a calmer line.
          if (n.step % 4 != 0) continue;
          e.lengthSteps = std::min(e.lengthSteps * 2, 8);
        }
        notes.push_back(e);
      }
    }
  } else if (style_.leadMode == LeadMode::Arp) {
    static constexpr int kShapes[4][8] = {
        {0, 1, 2, 3, 4, 5, 4, 3}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 2, 1, 3, 2, 4, 3, 5}, {0, 1, 2, 1, 3, 2, 4, 3}};
    const int* shape = kShapes[rng_.Range(0, 3)];
    for (int bar = 0; bar < bars; ++bar) {
      const BarPlace place = PlaceOf(bar);
      const Part part = place.part;
      if (!(tiny || part == Part::Drop || part == Part::Break || part == Part::Drop2 || part == Part::Build)) continue;
      std::vector<int> tones = harmony_.Voicing(bar, style_.leadCenter, false);
      // The count is taken before the loop, because the list grows while the octave copies are
      // added. Three chord notes become six, enough for the shape indices 0 to 5.
      const size_t n = tones.size();
      for (size_t i = 0; i < n; ++i) tones.push_back(tones[i] + 12);
      const bool eighths = part == Part::Break || (part == Part::Build && !place.SecondHalf());
      for (int s = 0; s < kStepsPerBar; s += eighths ? 2 : 1) {
        // The shape advances one place per note, so sixteenths run through it twice a bar and
        // eighths once. The modulo keeps the index valid for chords with fewer tones.
        int idx = shape[(s / (eighths ? 2 : 1)) % 8] % static_cast<int>(tones.size());
        notes.push_back({static_cast<long>(bar) * kStepsPerBar + s, 1, tones[idx], s % 4 == 0 ? 1.0f : 0.7f});
      }
    }
  } else {
    const std::vector<NoteEvent> a = AcidPattern(SeedOf(plan_.seed, 53));
    const std::vector<NoteEvent> b = AcidPattern(SeedOf(plan_.seed, 54));
    for (int bar = 0; bar < bars; ++bar) {
      const BarPlace place = PlaceOf(bar);
      const Part part = place.part;
      if (!(tiny || part == Part::Drop || part == Part::Drop2 || (part == Part::Build && place.SecondHalf()))) continue;
      const int root = harmony_.ChordTone(bar, 0, style_.leadCenter - 6);
      for (const NoteEvent& n : (part == Part::Drop2 && bar % 2 == 1) ? b : a)
        notes.push_back({static_cast<long>(bar) * kStepsPerBar + n.step, n.lengthSteps, root + n.midi, n.velocity});
    }
  }
  return notes;
}

// Renders each distinct note once and adds the cached copy wherever it recurs. The key holds the
// patch number but not the patch settings, so a number must go with the same unchanged patch for
// the life of the arranger.
void SongArranger::RenderNotes(int patchId, const SynthPatch& patch, const std::vector<NoteEvent>& notes,
                               StereoBuffer& bus) {
  for (const NoteEvent& n : notes) {
    // Notes are slightly shorter than their steps, so repeated notes re-articulate.
    size_t gate = FramesOfSteps(n.lengthSteps);
    // Gates of 400 frames or less are not shortened, so very short notes do not shrink away.
    gate = gate > 400 ? gate - 200 : gate;
    // Velocity in steps of a twentieth, 0.9 being 18, gives exact cache keys; the note is rendered
    // with the rounded value, so the order of use does not matter.
    int velocity = static_cast<int>(std::lround(n.velocity * 20.0f));
    auto key = std::make_tuple(patchId, n.midi, gate, velocity);
    auto it = noteCache_.find(key);
    if (it == noteCache_.end()) {
      StereoBuffer note =
          SynthVoice::Render(patch, static_cast<float>(n.midi), gate, velocity / 20.0f,
                             SeedOf(plan_.seed, static_cast<uint64_t>(patchId) * 128 + static_cast<uint64_t>(n.midi)));
      it = noteCache_.emplace(key, std::move(note)).first;
    }
    bus.AddAt(it->second, FrameOf(n.step), 1.0f, 1.0f);
  }
}

// Gives the filter cutoff for a moment in the song. The lead is filtered in the build alone, while
// chords and pad also move through intro, break and outro.
float SongArranger::CutoffAt(size_t frame, bool leadCurve) const {
  if (plan_.tinySeconds > 0.0f) return kOpen;
  const double barFrames = kStepsPerBar * stepFrames_;
  for (const Section& s : sections_) {
    double start = s.startBar * barFrames, length = s.bars * barFrames;
    if (frame < start || frame >= start + length) continue;
    float x = static_cast<float>((frame - start) / length);
    // Squaring x holds the sound dark for longer and opens it late: halfway through the build,
    // chords are at about 1440 Hz.
    if (s.part == Part::Build) return ExpLerp(leadCurve ? 900.0f : 600.0f, kOpen, x * x);
    if (leadCurve) return kOpen;
    switch (s.part) {
      case Part::Intro:
        return ExpLerp(500.0f, 2500.0f, x);
      case Part::Break:
        return ExpLerp(1500.0f, 7000.0f, x);
      case Part::Outro:
        return ExpLerp(8000.0f, 500.0f, x);
      default:
        return kOpen;
    }
  }
  return kOpen;
}

void SongArranger::Sweep(StereoBuffer& bus, bool leadCurve) const {
  SvfFilter left, right;
  constexpr size_t kBlock = 64;
  // Starting as open makes a track that begins filtered fade the filter in over its first block.
  bool wasOpen = true;
  for (size_t start = 0; start < bus.Frames(); start += kBlock) {
    const size_t end = std::min(bus.Frames(), start + kBlock);
    const float cutoff = CutoffAt(start, leadCurve);
    const bool open = cutoff >= kOpen;
    if (open && wasOpen) continue;  // fully open: leave the block as it is
    // The filters have not run during open blocks, so their old state no longer fits the signal.
    if (!open && wasOpen) {
      left.Reset();
      right.Reset();
    }
    left.Set(cutoff, 0.15f);
    right.Set(cutoff, 0.15f);
    // Cross-fade over the block where the filter comes in or goes out, so the switch does not click.
    for (size_t i = start; i < end; ++i) {
      float fl = left.Process(bus.left[i]), fr = right.Process(bus.right[i]);
      // This is the share of the unfiltered signal: rising to 1 when the filter leaves, falling to
      // 0 when it enters, and 0 in between.
      float w = open      ? static_cast<float>(i - start) / kBlock
                : wasOpen ? 1.0f - static_cast<float>(i - start) / kBlock
                          : 0.0f;
      bus.left[i] = fl + (bus.left[i] - fl) * w;
      bus.right[i] = fr + (bus.right[i] - fr) * w;
    }
    wasOpen = open;
  }
}

void SongArranger::Duck(StereoBuffer& bus, const std::vector<float>& dip, float depth) const {
  if (depth <= 0.0f) return;
  for (size_t i = 0; i < bus.Frames(); ++i) {
    // With a depth of 0.6, the gain is 0.4 at the bottom of the dip. The envelope must be at least
    // as long as the bus.
    float g = 1.0f - depth * dip[i];
    bus.left[i] *= g;
    bus.right[i] *= g;
  }
}

StereoBuffer SongArranger::Render() {
  const size_t n = totalFrames_;
  StereoBuffer master, bus;
  master.Resize(n);
  std::vector<float> reverbSend(n, 0.0f), delaySend(n, 0.0f), dip(n, 0.0f);

  RenderDrums(master, reverbSend, dip);
  RenderFx(master, reverbSend);

  // The sends are taken after ducking and bus gain, so reverb and echoes follow the level heard in
  // the mix.
  auto mixBus = [&](float gain, float reverb, float delay) {
    for (size_t i = 0; i < n; ++i) {
      float l = bus.left[i] * gain, r = bus.right[i] * gain;
      master.left[i] += l;
      master.right[i] += r;
      float mono = 0.5f * (l + r);
      reverbSend[i] += mono * reverb;
      delaySend[i] += mono * delay;
    }
  };

  // One bus serves the four groups in turn. It must be cleared between them and keep the full
  // track length, because mixBus reads n frames.
  bus.Resize(n);
  RenderNotes(kBass, style_.bass, BassNotes(), bus);
  Duck(bus, dip, style_.duckDepth);
  mixBus(style_.bassGain, 0.0f, 0.0f);

  bus.Clear();
  RenderNotes(kChords, style_.chords, ChordNotes(), bus);
  Sweep(bus, false);
  // Ducking gets weaker from group to group: full for the bass, then 80 % for chords, 60 % for the
  // pad and 40 % for the lead.
  Duck(bus, dip, style_.duckDepth * 0.8f);
  mixBus(style_.chordGain, style_.chordReverb, style_.chordDelay);

  bus.Clear();
  RenderNotes(kPad, style_.pad, PadNotes(), bus);
  Sweep(bus, false);
  Duck(bus, dip, style_.duckDepth * 0.6f);
  mixBus(style_.padGain, 0.5f, 0.0f);

  bus.Clear();
  RenderNotes(kLead, style_.lead, LeadNotes(), bus);
  Sweep(bus, true);
  Duck(bus, dip, style_.duckDepth * 0.4f);
  mixBus(style_.leadGain, style_.leadReverb, style_.leadDelay);
  // Frees the track-sized buffer before the effects run.
  bus = StereoBuffer();

  // Both effects run once, after all groups have filled the sends. The echoes go straight to
  // master and so get no reverb.
  StereoDelay(FramesOfSteps(style_.delaySteps), style_.delayFeedback, 3200.0f).Process(delaySend, master, 0.9f);
  Reverb(style_.reverbSize, 0.5f).Process(reverbSend, master, 1.0f);

  // Remove sub-sonic rumble and DC; fade in and out (a long fade over the last two bars of a full track).
  SvfFilter highL(SvfFilter::Mode::HighPass), highR(SvfFilter::Mode::HighPass);
  highL.Set(28.0f, 0.0f);
  highR.Set(28.0f, 0.0f);
  const size_t fadeIn = 64;
  const size_t fadeOut = plan_.tinySeconds > 0.0f ? kSampleRate / 20 : FramesOfSteps(2 * kStepsPerBar);
  for (size_t i = 0; i < n; ++i) {
    float g = 1.0f;
    if (i < fadeIn) g = static_cast<float>(i) / fadeIn;
    // Written as a sum because n - fadeOut would wrap for a track shorter than the fade. The curve
    // is a raised cosine: 1 at the start of the fade, 0.5 halfway, near 0 at the last sample.
    if (i + fadeOut > n) {
      float x = static_cast<float>(n - i) / fadeOut;
      g *= 0.5f - 0.5f * std::cos(3.14159265f * x);
    }
    master.left[i] = highL.Process(master.left[i]) * g;
    master.right[i] = highR.Process(master.right[i]) * g;
  }
  // Comes last so that nothing afterwards can raise a peak. The -2 dBFS ceiling leaves room for
  // encoder overshoot below the limit PackGenerator checks.
  MasterLimiter(-2.0f, -14.5f).Process(master);
  return master;
}

}  // namespace demo_packs
