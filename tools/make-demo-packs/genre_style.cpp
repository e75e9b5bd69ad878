/*
 * Holds the sound and pattern presets for the genres. GenreStyle::For starts from a default style,
 * and the matching case fills in the drum kit, step patterns, chord material, synth patches and
 * mix levels. The helpers above it build patches and kits; some start from another helper's patch
 * and override parts of it. A helper's result replaces a whole kit or patch, so tweaks to single
 * fields have to follow that assignment. Fields that a case doesn't set keep their defaults, so
 * changing a default reaches the genres that don't override it.
 */
#include "genre_style.h"

namespace demo_packs {
namespace {

// A sine with a quieter triangle beside it: the triangle adds a few weak overtones to a tone that
// would otherwise have none. Dub and garage change osc2Level and cutoff after calling this, while
// hip hop and jungle use it as it stands.
SynthPatch SubBass() {
  SynthPatch p;
  p.wave = Wave::Sine;
  p.wave2 = Wave::Triangle;
  p.osc2Level = 0.25f;
  p.attack = 0.004f;
  p.decay = 0.5f;
  p.sustain = 0.8f;
  p.release = 0.1f;
  p.cutoff = 900.0f;
  p.drive = 0.4f;
  return p;
}

// The shared base for the saw basses. Callers choose the filter's cutoff, resonance and envelope
// depth, and several then shorten decay or sustain. The depth is in octaves, so 2.0 on a 700 Hz
// cutoff spans up to 2800 Hz. Reese builds on this too, so edits here also reach drum and bass.
SynthPatch SawBass(float cutoff, float resonance, float envOctaves) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.subLevel = 0.5f;
  p.attack = 0.003f;
  p.decay = 0.18f;
  p.sustain = 0.5f;
  p.release = 0.06f;
  p.cutoff = cutoff;
  p.resonance = resonance;
  p.filterEnvOctaves = envOctaves;
  p.filterDecay = 0.12f;
  p.drive = 0.4f;
  p.gain = 1.8f;
  return p;
}

// Starts from SawBass and keeps its resonance of 0.2, its filter decay and its fast attack. Three
// voices detuned by 18 cents beat slowly against each other, and the gain comes down from 1.8 to
// 0.8 along with the added voices and drive.
SynthPatch Reese() {
  SynthPatch p = SawBass(480.0f, 0.2f, 0.6f);
  p.gain = 0.8f;
  p.unison = 3;
  p.detuneCents = 18.0f;
  p.stereoSpread = 0.25f;
  p.subLevel = 0.8f;
  p.sustain = 0.9f;
  p.decay = 0.4f;
  p.release = 0.12f;
  p.drive = 0.7f;
  return p;
}

// The modulator runs at the carrier's frequency, so the overtones stay harmonic. Its depth decays
// in 0.5 s against 1.6 s for the level, so a note starts bright and gets purer as it rings.
SynthPatch ElectricPiano() {
  SynthPatch p;
  p.wave = Wave::Sine;
  p.fmRatio = 1.0f;
  p.fmIndex = 1.6f;
  p.fmDecay = 0.5f;
  p.attack = 0.003f;
  p.decay = 1.6f;
  p.sustain = 0.25f;
  p.release = 0.35f;
  p.gain = 0.7f;
  return p;
}

// A ratio of 3.5 is not a whole number, which puts the partials off the harmonic series and gives
// the metallic colour. With no sustain the note dies away even while held.
SynthPatch Bell() {
  SynthPatch p;
  p.wave = Wave::Sine;
  p.fmRatio = 3.5f;
  p.fmIndex = 2.5f;
  p.fmDecay = 0.25f;
  p.attack = 0.002f;
  p.decay = 0.9f;
  p.sustain = 0.0f;
  p.release = 0.4f;
  p.gain = 0.7f;
  return p;
}

// Release and filter decay follow the decay argument, so one number scales the whole shape: a
// decay of 0.35 s gives 0.21 s for both. With a single voice there is nothing to spread, so the
// stereo width is 0.
SynthPatch Stab(float cutoff, float decay, int unison, float detune) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = unison;
  p.detuneCents = detune;
  p.stereoSpread = unison > 1 ? 0.6f : 0.0f;
  p.attack = 0.003f;
  p.decay = decay;
  p.sustain = 0.0f;
  p.release = decay * 0.6f;
  p.cutoff = cutoff;
  p.resonance = 0.25f;
  p.filterEnvOctaves = 1.5f;
  p.filterDecay = decay * 0.6f;
  p.gain = 0.7f;
  return p;
}

// A square wave at half width has odd harmonics only; the saw an octave up supplies even ones.
// Sustain is zero, so a caller that wants held notes has to raise it, as dub does for its pad.
SynthPatch Organ() {
  SynthPatch p;
  p.wave = Wave::Square;
  p.pulseWidth = 0.5f;
  p.wave2 = Wave::Saw;
  p.osc2Semis = 12.0f;
  p.osc2Level = 0.4f;
  p.attack = 0.003f;
  p.decay = 0.2f;
  p.sustain = 0.0f;
  p.release = 0.08f;
  p.cutoff = 2600.0f;
  p.resonance = 0.2f;
  p.gain = 0.55f;
  return p;
}

// A slow wide swell with a 0.35 s attack and a high sustain. It also serves as a chord sound,
// where disco and synthwave shorten the attack so that the chords speak in time.
SynthPatch Pad(float cutoff, int unison, float detune) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = unison;
  p.detuneCents = detune;
  p.stereoSpread = 0.85f;
  p.attack = 0.35f;
  p.decay = 1.0f;
  p.sustain = 0.85f;
  p.release = 0.9f;
  p.cutoff = cutoff;
  p.resonance = 0.1f;
  p.gain = 0.5f;
  return p;
}

// Starts from Pad with seven voices detuned by 24 cents, and keeps its width of 0.85 and resonance
// of 0.1. The attack must be overridden: with Pad's 0.35 s, a short chord would end while still
// rising.
SynthPatch Supersaw(float cutoff, float decay, float sustain) {
  SynthPatch p = Pad(cutoff, 7, 24.0f);
  p.attack = 0.004f;
  p.decay = decay;
  p.sustain = sustain;
  p.release = 0.18f;
  p.filterEnvOctaves = 1.0f;
  p.filterDecay = decay;
  p.gain = 0.55f;
  return p;
}

// The filter closes faster than the level falls, 0.09 s against 0.22 s, which makes the bright
// start of the pluck. Three octaves are a factor of 8, so a cutoff of 1100 Hz opens towards 8800
// Hz.
SynthPatch Pluck(float cutoff) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = 2;
  p.detuneCents = 9.0f;
  p.stereoSpread = 0.5f;
  p.attack = 0.002f;
  p.decay = 0.22f;
  p.sustain = 0.0f;
  p.release = 0.15f;
  p.cutoff = cutoff;
  p.resonance = 0.2f;
  p.filterEnvOctaves = 3.0f;
  p.filterDecay = 0.09f;
  p.gain = 0.6f;
  return p;
}

// The vibrato delay of 0.25 s leaves short notes steady and lets long ones start to waver. Hoover
// builds on this patch, so changes here alter the jungle lead as well.
SynthPatch SawLead(float cutoff) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = 2;
  p.detuneCents = 7.0f;
  p.stereoSpread = 0.3f;
  p.wave2 = Wave::Square;
  p.osc2Level = 0.3f;
  p.attack = 0.01f;
  p.decay = 0.3f;
  p.sustain = 0.7f;
  p.release = 0.15f;
  p.cutoff = cutoff;
  p.resonance = 0.2f;
  p.filterEnvOctaves = 1.0f;
  p.filterDecay = 0.2f;
  p.vibratoHz = 5.5f;
  p.vibratoCents = 18.0f;
  p.vibratoDelay = 0.25f;
  p.gain = 0.5f;
  return p;
}

// A triangle with a faint sine an octave above, and a little noise for breath. The 0.04 s attack
// is slow beside the plucked patches, so notes ease in.
SynthPatch Flute() {
  SynthPatch p;
  p.wave = Wave::Triangle;
  p.wave2 = Wave::Sine;
  p.osc2Semis = 12.0f;
  p.osc2Level = 0.2f;
  p.noiseLevel = 0.04f;
  p.attack = 0.04f;
  p.decay = 0.3f;
  p.sustain = 0.75f;
  p.release = 0.18f;
  p.cutoff = 3500.0f;
  p.vibratoHz = 5.0f;
  p.vibratoCents = 20.0f;
  p.gain = 0.7f;
  return p;
}

// A pulse width of 0.42 brings in the even harmonics that an exact square lacks, and the saw
// beside it adds more. This gives a reedier tone than Organ.
SynthPatch Melodica() {
  SynthPatch p;
  p.wave = Wave::Square;
  p.pulseWidth = 0.42f;
  p.wave2 = Wave::Saw;
  p.osc2Level = 0.35f;
  p.attack = 0.03f;
  p.decay = 0.3f;
  p.sustain = 0.7f;
  p.release = 0.15f;
  p.cutoff = 2200.0f;
  p.vibratoHz = 5.0f;
  p.vibratoCents = 14.0f;
  p.gain = 0.45f;
  return p;
}

// The low cutoff, high resonance and deep filter envelope work together: 3.3 octaves above 420 Hz
// is about 4100 Hz. At a resonance of 0.82 the sweep itself is heard, so raising either value
// changes the tone strongly. The short release keeps neighbouring notes apart.
SynthPatch AcidLine() {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.attack = 0.002f;
  p.decay = 0.18f;
  p.sustain = 0.35f;
  p.release = 0.04f;
  p.cutoff = 420.0f;
  p.resonance = 0.82f;
  p.filterEnvOctaves = 3.3f;
  p.filterDecay = 0.11f;
  p.drive = 1.2f;
  p.gain = 0.45f;
  return p;
}

// The vowel number goes to the patch unchecked. Electro passes 3 and garage 0. A little noise is
// mixed into the two detuned saws.
SynthPatch VocalChop(int vowel) {
  SynthPatch p;
  p.wave = Wave::Saw;
  p.unison = 2;
  p.detuneCents = 6.0f;
  p.noiseLevel = 0.05f;
  p.vowel = vowel;
  p.attack = 0.012f;
  p.decay = 0.25f;
  p.sustain = 0.6f;
  p.release = 0.1f;
  p.vibratoHz = 5.5f;
  p.vibratoCents = 12.0f;
  p.vibratoDelay = 0.15f;
  p.gain = 0.9f;
  return p;
}

// Starts from SawLead and keeps its square second oscillator and its envelope. It goes from two
// voices to five and from 7 to 32 cents of detune, and adds a pitch envelope of -4 semitones over
// 0.06 s.
SynthPatch Hoover() {
  SynthPatch p = SawLead(2600.0f);
  p.unison = 5;
  p.detuneCents = 32.0f;
  p.stereoSpread = 0.7f;
  p.pitchEnvSemis = -4.0f;
  p.pitchDecay = 0.06f;
  p.vibratoCents = 10.0f;
  p.gain = 0.45f;
  return p;
}

// Sets just the five kick values given; the rest are DrumKit's defaults. kickPitchDecay isn't
// among them and no genre sets it, so the kicks share the 0.035 s pitch drop.
DrumKit Kit(float kickStart, float kickEnd, float kickDecay, float click, float drive) {
  DrumKit k;
  k.kickStartHz = kickStart;
  k.kickEndHz = kickEnd;
  k.kickDecay = kickDecay;
  k.kickClick = click;
  k.kickDrive = drive;
  return k;
}

}  // namespace

// Returns a copy, so a caller can change it without affecting later calls. A value without a case
// falls through to the plain default style.
GenreStyle GenreStyle::For(Genre genre) {
  GenreStyle s;
  switch (genre) {
    case Genre::HipHop:
      // Kit replaces the whole kit, so it must come before the snare and hat tweaks or it would
      // wipe them out.
      s.kit = Kit(150, 50, 0.38f, 0.5f, 0.8f);
      s.kit.snareToneHz = 200;
      s.kit.snareBody = 0.65f;
      s.kit.snareNoiseDecay = 0.2f;
      s.kit.snareNoiseHz = 1400;
      s.kit.closedHatDecay = 0.045f;
      s.kit.hatHz = 7800;
      // The kick has 32 characters against 16 in the bass lines, so its figure takes twice as many
      // steps to repeat.
      s.kick = "x.....x...x.....x.x.......x..x..";
      s.snare = "....x.......x.......x.......x..o";
      s.closedHat = "x.x.x.x.x.x.xox.x.x.x.x.x.x.x.xo";
      s.openHat = "..............................x.";
      s.swing = 0.3f;
      s.bassLines = {"r-----r---r-5---", "r-----o-..r-5-3-", "r-------..r-r-5-"};
      s.chordRhythms = {"x--------.x-----", "x-------------..", "x-----x---------"};
      s.scales = {Scale::Dorian, Scale::Minor};
      // Progressions hold four entries, numbered from 0 to 6, in this and the other genres.
      s.progressions = {{0, 3, 0, 3}, {0, 5, 3, 4}, {1, 4, 0, 0}, {0, 6, 5, 4}};
      s.sevenths = true;
      s.bassLow = 29;
      s.bass = SubBass();
      s.chords = ElectricPiano();
      s.pad = Pad(1200, 3, 10);
      s.lead = Flute();
      s.leadDensity = 0.32f;
      s.leadMaxSteps = 6;
      s.duckDepth = 0.12f;
      s.snareGain = 0.55f;
      s.chordGain = 0.4f;
      s.leadGain = 0.24f;
      s.leadDelay = 0.25f;
      // Crash, impact, tom fills and risers are all turned off here. This is the only case that
      // disables the impact.
      s.crash = false;
      s.impact = false;
      s.tomFill = false;
      s.reverbSize = 0.5f;
      s.bassGain = 0.4f;
      s.risers = false;
      break;
    case Genre::DeepHouse:
      s.kit = Kit(150, 46, 0.42f, 0.3f, 0.4f);
      s.kit.clapHz = 1100;
      s.kit.clapDecay = 0.25f;
      s.kit.closedHatDecay = 0.04f;
      s.kit.openHatDecay = 0.26f;
      s.kick = "x...x...x...x...";
      s.clap = "....x.......x...";
      s.closedHat = ".o.o.o.o.o.o.o.o";
      // The open hat falls on steps 2, 6, 10 and 14, midway between the kicks on 0, 4, 8 and 12.
      s.openHat = "..x...x...x...x.";
      s.shaker = "x.o.x.o.x.o.x.oo";
      s.swing = 0.12f;
      s.bassLines = {"..r-..r.o-..r-.5", "..r...r...r.5-..", "r-.r..r...o..r.."};
      s.chordRhythms = {"...x..x.....x...", "x..x..x.........", "..x..x....x....."};
      s.scales = {Scale::Minor, Scale::Dorian};
      s.progressions = {{0, 5, 2, 6}, {0, 3, 0, 3}, {0, 5, 3, 4}};
      // Four chords at two bars each make a progression last eight bars.
      s.barsPerChord = 2;
      s.sevenths = true;
      s.bassLow = 31;
      s.bass = SawBass(330, 0.3f, 1.6f);
      // A decay of 0.35 s also sets the release and the filter decay to 0.21 s.
      s.chords = Stab(1400, 0.35f, 3, 12);
      s.pad = Pad(1800, 4, 14);
      s.lead = Bell();
      s.leadDensity = 0.28f;
      s.duckDepth = 0.4f;
      s.chordDelay = 0.25f;
      s.leadDelay = 0.3f;
      s.chordGain = 0.4f;
      break;
    case Genre::Techno:
      s.kit = Kit(210, 45, 0.5f, 0.6f, 1.0f);
      s.kit.clapHz = 1300;
      s.kit.closedHatDecay = 0.035f;
      s.kit.openHatDecay = 0.2f;
      s.kit.hatHz = 10000;
      s.kick = "x...x...x...x...";
      s.clap = "....x.......x...";
      s.closedHat = "oo.ooo.ooo.ooo.o";
      s.openHat = "..x...x...x...x.";
      s.ride = "x.x.x.x.x.x.x.x.";
      s.rim = "...x.....x....x....x..x......x..";
      // All three lines have a dot on steps 0, 4, 8 and 12, where the kick has its hits, so bass
      // and kick don't strike together.
      s.bassLines = {".rr..rr..rr..rr.", "..r...r...r...r.", ".rrr.rrr.rrr.rro"};
      s.chordRhythms = {"..x.......x.....", "......x.......x.", "x.....x........."};
      s.scales = {Scale::Minor, Scale::Phrygian};
      // The first progression stays on one chord, and with two bars per chord it holds for eight
      // bars.
      s.progressions = {{0, 0, 0, 0}, {0, 0, 5, 5}, {0, 6, 0, 5}};
      s.barsPerChord = 2;
      s.bass = SawBass(240, 0.5f, 2.0f);
      // Zero sustain makes the bass notes short however long they are held, in place of the 0.5
      // that SawBass sets.
      s.bass.decay = 0.12f;
      s.bass.sustain = 0.0f;
      s.chords = Stab(900, 0.28f, 2, 8);
      s.chords.resonance = 0.45f;
      s.pad = Pad(1100, 4, 18);
      s.lead = AcidLine();
      // The acid patch and the acid lead mode are set as a pair. Techno and trance are the two
      // cases that choose a lead mode.
      s.leadMode = LeadMode::Acid;
      s.leadCenter = 50;
      s.duckDepth = 0.45f;
      s.chordDelay = 0.45f;
      s.delayFeedback = 0.5f;
      s.leadDelay = 0.15f;
      s.leadGain = 0.4f;
      s.kickGain = 0.75f;
      s.chordGain = 0.4f;
      break;
    case Genre::Trance:
      s.kit = Kit(170, 48, 0.38f, 0.45f, 0.7f);
      s.kit.snareToneHz = 200;
      s.kit.snareNoiseDecay = 0.15f;
      s.kit.closedHatDecay = 0.04f;
      s.kit.openHatDecay = 0.22f;
      s.kit.hatHz = 9500;
      s.kick = "x...x...x...x...";
      s.clap = "....x.......x...";
      s.closedHat = "oo.ooo.ooo.ooo.o";
      s.openHat = "..x...x...x...x.";
      s.ride = "x.x.x.x.x.x.x.x.";
      // As in techno, these lines stay clear of the kick's steps 0, 4, 8 and 12.
      s.bassLines = {".rrr.rrr.rrr.rrr", "..r-..r-..r-..r-", ".ror.ror.ror.ror"};
      s.chordRhythms = {"..x-..x-..x-..x-", "x-.x-.x-.x-.x-.x", "..x-..x-..x-.xx-"};
      s.scales = {Scale::Minor};
      s.progressions = {{0, 5, 2, 6}, {5, 3, 0, 4}, {0, 5, 3, 4}};
      s.barsPerChord = 2;
      s.bass = SawBass(560, 0.2f, 1.5f);
      s.bass.decay = 0.1f;
      s.bass.sustain = 0.2f;
      // Sustain is 0.35, so the longer chord steps keep sounding after the 0.22 s decay.
      s.chords = Supersaw(4200, 0.22f, 0.35f);
      s.pad = Pad(2400, 5, 22);
      s.lead = Pluck(1100);
      s.leadMode = LeadMode::Arp;
      s.leadCenter = 70;
      s.padInDrops = true;
      // The deepest ducking of the genres; dub has the lightest at 0.08.
      s.duckDepth = 0.5f;
      s.chordGain = 0.35f;
      s.leadDelay = 0.35f;
      s.leadReverb = 0.4f;
      s.reverbSize = 0.8f;
      s.snareRoll = true;
      s.leadGain = 0.4f;
      break;
    case Genre::DrumAndBass:
      // The shortest kick decay of the genres: 0.26 s renders as about 0.32 s, which leaves room
      // between fast hits.
      s.kit = Kit(200, 55, 0.26f, 0.6f, 0.7f);
      s.kit.snareToneHz = 210;
      s.kit.snareBody = 0.6f;
      s.kit.snareNoiseDecay = 0.16f;
      s.kit.snareSnap = 0.6f;
      s.kit.closedHatDecay = 0.03f;
      s.kit.hatHz = 10000;
      s.kick = "x.........x.....x.........x..x..";
      s.snare = "....x.o.....x..o....x.......x.o.";
      s.closedHat = "x.o.x.o.x.oox.o.";
      s.ride = "x.x.x.x.x.x.x.x.";
      s.shaker = "oxoooxoooxoooxoo";
      s.bassLines = {"r-------..r-5---", "r-----r-....o---", "r---..r---..5-3-"};
      s.chordRhythms = {"x---------------"};
      s.scales = {Scale::Minor, Scale::Dorian};
      s.progressions = {{0, 5, 2, 6}, {0, 3, 5, 4}, {0, 5, 0, 6}};
      s.barsPerChord = 2;
      s.sevenths = true;
      s.bass = Reese();
      // A pad patch plays the chords here, matching the single rhythm above, which strikes once
      // and holds.
      s.chords = Pad(2200, 4, 14);
      s.pad = Pad(1600, 4, 18);
      s.lead = Bell();
      s.leadDensity = 0.3f;
      s.duckDepth = 0.35f;
      s.chordGain = 0.24f;
      s.leadDelay = 0.35f;
      s.leadReverb = 0.4f;
      s.snareRoll = true;
      s.delaySteps = 6;
      break;
    case Genre::Dub:
      s.kit = Kit(115, 44, 0.5f, 0.15f, 0.3f);
      s.kit.snareToneHz = 220;
      s.kit.snareNoiseDecay = 0.25f;
      s.kit.closedHatDecay = 0.05f;
      s.kit.hatHz = 7500;
      s.kit.rimHz = 1500;
      s.kick = "........x.......";
      // The rim repeats the kick's pattern, so the two sound together on step 8, while step 0 has
      // no kick.
      s.rim = "........x.......";
      s.snare = "...............................o";
      s.closedHat = "x.o.x.o.x.o.x.o.";
      s.shaker = "..o...o...o...o.";
      s.swing = 0.33f;
      s.bassLines = {"r--.r-5-..r-3-5.", "r-..r-5-..o-5-3-", "r---..r-5---3-.."};
      s.chordRhythms = {"....x.......x...", "....x.......x.x."};
      s.scales = {Scale::Minor, Scale::Dorian};
      s.progressions = {{0, 6, 0, 6}, {0, 3, 0, 3}, {0, 3, 6, 0}};
      s.barsPerChord = 2;
      s.bass = SubBass();
      // Raises the triangle from SubBass's 0.25 and then lowers the cutoff from 900 to 700 Hz, so
      // the bass gains body without much more brightness.
      s.bass.osc2Level = 0.45f;
      s.bass.cutoff = 700;
      s.chords = Organ();
      s.chords.decay = 0.12f;
      s.chords.cutoff = 2400;
      // The pad is the same organ, but Organ has zero sustain and would die after its 0.2 s decay.
      // Raising sustain to 0.7 and slowing the attack and release lets it hold under the chords.
      s.pad = Organ();
      s.pad.sustain = 0.7f;
      s.pad.attack = 0.08f;
      s.pad.release = 0.4f;
      s.pad.cutoff = 1400;
      s.lead = Melodica();
      s.leadDensity = 0.26f;
      s.leadMaxSteps = 6;
      s.bassGain = 0.4f;
      s.chordGain = 0.45f;
      s.duckDepth = 0.08f;
      s.chordDelay = 0.5f;
      s.leadDelay = 0.45f;
      s.delayFeedback = 0.55f;
      s.drumReverb = 0.3f;
      s.crash = false;
      s.risers = false;
      break;
    case Genre::Disco:
      s.kit = Kit(140, 50, 0.35f, 0.3f, 0.3f);
      s.kit.snareToneHz = 200;
      s.kit.snareNoiseDecay = 0.2f;
      s.kit.closedHatDecay = 0.045f;
      s.kit.openHatDecay = 0.3f;
      s.kit.hatHz = 8500;
      // The mid and high toms are scaled from this value, so 110 Hz gives about 146 and 196 Hz.
      // The tom fill is switched on further down.
      s.kit.tomHz = 110;
      s.kick = "x...x...x...x...";
      s.snare = "....x.......x...";
      // The clap has the same steps as the snare, so the two are layered as one backbeat.
      s.clap = "....x.......x...";
      s.closedHat = "xo..xo..xo..xo.o";
      s.openHat = "..x...x...x...x.";
      s.shaker = "oxoooxoooxoooxoo";
      s.swing = 0.06f;
      s.bassLines = {"r.o.r.o.r.o.r.o.", "r.o.r.o.r.o.5.o.", "rorrorrorrorr.o."};
      s.chordRhythms = {"x-------x-------", "x-----x-----x---"};
      s.scales = {Scale::Dorian, Scale::Major, Scale::Minor};
      s.progressions = {{0, 3, 0, 3}, {1, 4, 0, 5}, {0, 6, 5, 6}};
      s.sevenths = true;
      s.bassLow = 31;
      s.bass = SawBass(900, 0.3f, 1.5f);
      s.bass.decay = 0.15f;
      s.bass.sustain = 0.3f;
      s.chords = Pad(3400, 4, 12);
      // Pad's 0.35 s attack would lag behind the chord steps, so it is cut to 0.12 s here and the
      // release to 0.5 s.
      s.chords.attack = 0.12f;
      s.chords.release = 0.5f;
      s.pad = Pad(2400, 4, 14);
      s.lead = SawLead(2500);
      s.leadDensity = 0.42f;
      s.leadMaxSteps = 3;
      s.duckDepth = 0.3f;
      s.chordGain = 0.24f;
      s.tomFill = true;
      break;
    case Genre::Electro:
      // The longest kick decay of the genres: 0.6 s renders as 0.71 s.
      s.kit = Kit(110, 47, 0.6f, 0.3f, 0.5f);
      s.kit.clapHz = 1100;
      s.kit.clapDecay = 0.18f;
      s.kit.closedHatDecay = 0.03f;
      s.kit.openHatDecay = 0.2f;
      s.kit.hatMetal = 0.9f;
      // Well below the 1700 Hz default. The rim's second tone runs at 0.3 times this, so it drops
      // to 246 Hz.
      s.kit.rimHz = 820;
      s.kit.hatHz = 8000;
      s.kick = "x.....x...x.....x.....x.x.....x.";
      s.clap = "....x.......x...";
      s.closedHat = "xoxoxoxoxoxoxoxo";
      s.rim = "..x.....x..x....";
      s.bassLines = {"r..r..r.r..o..r.", "r..r..o.r..r..5.", "rr.r..r.rr.o..r."};
      s.chordRhythms = {"x.....x.......x.", "x.......x.x....."};
      s.scales = {Scale::Minor, Scale::Phrygian};
      s.progressions = {{0, 0, 5, 6}, {0, 6, 5, 6}, {0, 3, 0, 6}};
      s.bassLow = 31;
      s.bass = SawBass(700, 0.6f, 2.0f);
      // Only the main waveform changes; the sub level, filter envelope and drive from SawBass
      // stay.
      s.bass.wave = Wave::Square;
      s.bass.decay = 0.15f;
      s.bass.sustain = 0.4f;
      s.chords = Stab(2000, 0.25f, 2, 6);
      s.pad = Pad(1600, 3, 12);
      s.lead = VocalChop(3);
      s.leadDensity = 0.4f;
      s.leadMaxSteps = 2;
      s.duckDepth = 0.2f;
      s.percGain = 0.25f;
      s.leadGain = 0.3f;
      s.bassGain = 0.35f;
      s.chordGain = 0.45f;
      s.kickGain = 0.75f;
      break;
    case Genre::Breakbeat:
      s.kit = Kit(160, 50, 0.35f, 0.5f, 0.7f);
      s.kit.snareToneHz = 190;
      s.kit.snareNoiseDecay = 0.2f;
      s.kit.snareSnap = 0.5f;
      s.kick = "x.x.......x.....x.........x..x..";
      s.snare = "....x..o.o..x..o....x..o.o..x.o.";
      s.closedHat = "x.x.x.x.x.x.x.x.";
      s.openHat = "..............x.";
      s.shaker = "oxoooxoooxoooxoo";
      s.swing = 0.08f;
      s.bassLines = {"r-..r.5-..r.7-r.", "r-..r-..o-..r-5-", "r.r...r.5-..r..."};
      s.chordRhythms = {"x..x......x.....", "x-.x-.....x-...."};
      s.scales = {Scale::Minor, Scale::Mixolydian};
      s.progressions = {{0, 6, 5, 6}, {0, 3, 6, 0}, {0, 5, 6, 4}};
      // Two octaves above 800 Hz is 3200 Hz, so the filter opens wide at the start of a note.
      s.bass = SawBass(800, 0.4f, 2.0f);
      s.bass.drive = 0.6f;
      // A decay of 0.3 s gives 0.18 s of release and filter decay, with three voices spread in
      // stereo.
      s.chords = Stab(3000, 0.3f, 3, 20);
      s.pad = Pad(2000, 4, 16);
      s.lead = SawLead(3000);
      s.leadDensity = 0.38f;
      s.duckDepth = 0.25f;
      s.snareRoll = true;
      s.bassGain = 0.35f;
      s.chordGain = 0.5f;
      break;
    case Genre::Synthwave:
      s.kit = Kit(130, 48, 0.45f, 0.35f, 0.4f);
      s.kit.snareToneHz = 180;
      s.kit.snareBody = 0.6f;
      // The longest snare noise of the genres: 0.32 s makes the rendered hit about 0.47 s long.
      s.kit.snareNoiseDecay = 0.32f;
      s.kit.closedHatDecay = 0.04f;
      // Gives toms near 95, 126 and 169 Hz, and the 0.5 s decay below makes each one 0.55 s long.
      s.kit.tomHz = 95;
      s.kit.tomDecay = 0.5f;
      s.kick = "x.......x.......x.......x.x.....";
      s.snare = "....x.......x...";
      s.clap = "....x.......x...";
      s.closedHat = "x.x.x.x.x.x.x.x.";
      s.openHat = "..............x.";
      s.bassLines = {"rrrrrrrrrrrrrrrr", "r.r.r.r.r.r.r.r.", "rrorrrorrrorrror"};
      s.chordRhythms = {"x---------------", "x-------x-------"};
      s.scales = {Scale::Minor};
      s.progressions = {{0, 5, 2, 6}, {0, 5, 6, 4}, {5, 6, 0, 0}};
      s.bass = SawBass(650, 0.2f, 1.5f);
      s.bass.decay = 0.12f;
      s.bass.sustain = 0.4f;
      s.chords = Pad(2200, 4, 14);
      s.chords.attack = 0.08f;
      s.pad = Pad(1600, 4, 16);
      s.lead = SawLead(2600);
      s.leadDensity = 0.3f;
      s.leadMaxSteps = 6;
      s.duckDepth = 0.22f;
      s.drumReverb = 0.4f;
      s.leadDelay = 0.35f;
      s.reverbSize = 0.8f;
      s.tomFill = true;
      break;
    case Genre::Garage:
      s.kit = Kit(160, 50, 0.3f, 0.4f, 0.6f);
      s.kit.snareToneHz = 230;
      s.kit.snareNoiseDecay = 0.15f;
      s.kit.closedHatDecay = 0.03f;
      s.kit.openHatDecay = 0.15f;
      s.kit.hatHz = 9500;
      s.kick = "x.........x.....x......x..x.....";
      s.snare = "....x.......x...";
      s.clap = "....x.......x...";
      s.closedHat = "..xo..x...xo..x.";
      s.rim = "...x..x....x....";
      s.shaker = "o.oo.oo.oo.oo.o.";
      s.swing = 0.32f;
      s.bassLines = {"r-.....r-..r.5-.", "r-....r-..o-..5.", "r--...r-.r..5-.."};
      s.chordRhythms = {"x..x..x...x..x..", "...x..x....x..x."};
      s.scales = {Scale::Minor, Scale::Dorian};
      s.progressions = {{0, 3, 5, 4}, {0, 5, 3, 4}, {0, 3, 0, 6}};
      s.sevenths = true;
      s.bass = SubBass();
      // The saw replaces SubBass's triangle as the second oscillator. It is richer in overtones,
      // and the 600 Hz cutoff below takes most of them off again.
      s.bass.wave2 = Wave::Saw;
      s.bass.osc2Level = 0.3f;
      s.bass.cutoff = 600;
      s.bass.drive = 0.6f;
      s.chords = Organ();
      s.pad = Pad(1800, 4, 12);
      s.lead = VocalChop(0);
      s.leadDensity = 0.34f;
      s.leadMaxSteps = 2;
      s.duckDepth = 0.3f;
      s.leadGain = 0.3f;
      break;
    case Genre::Jungle:
      s.kit = Kit(150, 50, 0.3f, 0.5f, 0.6f);
      s.kit.snareToneHz = 220;
      s.kit.snareNoiseDecay = 0.18f;
      s.kit.snareSnap = 0.6f;
      s.kit.closedHatDecay = 0.03f;
      // Kick and snare have 32 steps while the hat and ride have 16, so the break varies over a
      // steady pulse.
      s.kick = "x.x.......x.....x.x.......xx....";
      s.snare = "....x..o.o..x..o....x..o.ox...x.";
      s.closedHat = "x.x.x.x.x.x.x.x.";
      s.ride = "x.x.x.x.x.x.x.x.";
      s.bassLines = {"r-------..r-o-5-", "r-----r-..r-5---", "r---r---5---3---"};
      s.chordRhythms = {"x---------------"};
      s.scales = {Scale::Minor, Scale::Dorian};
      s.progressions = {{0, 5, 6, 0}, {0, 3, 0, 5}, {0, 5, 2, 6}};
      s.barsPerChord = 2;
      s.sevenths = true;
      s.bass = SubBass();
      s.chords = Pad(2000, 4, 16);
      s.pad = Pad(1500, 4, 18);
      s.lead = Hoover();
      s.leadDensity = 0.24f;
      s.duckDepth = 0.25f;
      s.chordGain = 0.24f;
      s.leadDelay = 0.3f;
      s.snareRoll = true;
      // The same delay setting as drum and bass; no other genre changes it.
      s.delaySteps = 6;
      s.bassGain = 0.4f;
      s.leadGain = 0.4f;
      break;
  }
  return s;
}

}  // namespace demo_packs
