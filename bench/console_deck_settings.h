#pragma once
// The deck settings every audio benchmark measures: "Pitch" 1.37 with Flange 0.5, Echo 0.5,
// Distor 0.3 and EQ 1.5 / 0.5 / 1.2.
#include "engine/audio/mixer_group.h"

inline void ApplyBenchmarkDeckSettings(const engine::MixerGroup& deck) {
  deck.SetFloat("Pitch", 1.37f);
  deck.SetFloat("Flange", 0.5f);
  deck.SetFloat("Echo", 0.5f);
  deck.SetFloat("Distor", 0.3f);
  deck.SetFloat("Low", 1.5f);
  deck.SetFloat("Mid", 0.5f);
  deck.SetFloat("High", 1.2f);
}
