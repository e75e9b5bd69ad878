#pragma once
// Analogue-style drum synthesis: each hit of a kit is rendered once (mono) and then mixed in as a
// sample wherever a pattern asks for it.
#include <array>
#include <cstdint>
#include <vector>

namespace demo_packs {

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Ride, Crash, Rim, TomLow, TomMid, TomHigh, Shaker, Count };

// Frequencies in Hz, times in seconds, amounts 0..1.
struct DrumKit {
  float kickStartHz = 180.0f, kickEndHz = 48.0f, kickPitchDecay = 0.035f, kickDecay = 0.45f;
  float kickClick = 0.4f, kickDrive = 0.6f;
  float snareToneHz = 190.0f, snareBody = 0.5f, snareNoiseDecay = 0.18f, snareNoiseHz = 1800.0f, snareSnap = 0.4f;
  float clapHz = 1200.0f, clapDecay = 0.22f;
  float hatHz = 9000.0f, closedHatDecay = 0.05f, openHatDecay = 0.35f, hatMetal = 0.6f;
  float tomHz = 100.0f, tomDecay = 0.4f;
  float rimHz = 1700.0f;
};

class DrumMachine {
 public:
  DrumMachine(const DrumKit& kit, uint64_t seed);
  const std::vector<float>& Hit(Drum drum) const { return hits_[static_cast<int>(drum)]; }
  static std::vector<float> Render(Drum drum, const DrumKit& kit, uint64_t seed);

 private:
  std::array<std::vector<float>, static_cast<int>(Drum::Count)> hits_;
};

}  // namespace demo_packs
