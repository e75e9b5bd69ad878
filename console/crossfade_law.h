#pragma once
// The crossfade law, the one place both the crossfader and the volume sliders take it from: a
// deck's voice volume from the crossfader's value x (0 all left, 1 all right) and the deck's fader
// level (its volume slider; 0 while muted). Linear: at x = 0.5 each deck plays at half its level.
#include <cmath>

namespace console {

inline float CrossfadeVolume(bool leftDeck, float x, float faderLevel) { return (leftDeck ? 1 - x : x) * faderLevel; }

// The crossfader's published state: floor(x * 10), 0 ... 10.
inline int CrossfadeState(float x) { return static_cast<int>(std::floor(x * 10)); }

}  // namespace console
